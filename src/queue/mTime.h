#pragma once

#include "queue/TimeSettings.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace queue::mTime {

// A time of day typed as text: the one reader of every time box, the print
// time and the time of a time stamp. Valid forms are h:m and h:m:s (one or two
// digits per part, spaces around ignored; hour 0..23, minute and second
// 0..59); anything else, the empty text included, is no time. The settings
// compare only hour and minute (minutes()).
struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int minutes() const { return hour * 60 + minute; }
};
std::optional<ClockTime> parseTime(const QString& text);

// a <= b in minutes of the day; false when either text is no time.
bool TimeNotAfter(const QString& a, const QString& b);
// from <= t <= upto in minutes of the day (no wrap over midnight); false when any text is no time.
bool InTimeRange(const QString& t, const QString& from, const QString& upto);

// Whether now, to the minute, is working time: outside the spare time
// (begin and end included) and On Time < now <= Off Time.
bool IsWorkTime(const TimeSettings& settings);

// One check of a timed-sound slot: a played slot stays played; a slot whose
// time is empty, no time or 00:00 never plays; otherwise the slot's sound is
// started (play(slot)) when its minute is now's, or lies between fromMinute
// (a minute of today that went by since the last check) and now. A negative
// fromMinute counts now's minute alone. Returns the new played flag.
bool CheckTimeSound(const QString& time, const QString& soundPath, bool played, int slot,
                    const std::function<void(int)>& play, int fromMinute = -1);

// Played flags of the four timed-sound slots, kept by the clock tick; cleared
// at start-up and by the day reset.
using TimeSoundFlags = std::array<bool, TimeSettings::Slots>;

// The clock tick's timed-sound step: the slots in the order 0, 2, 3, 1, each
// with its time (spare begin, On Time, Off Time, spare end) and its path.
void CheckTimeSounds(const TimeSettings& settings, TimeSoundFlags& flags,
                     const std::function<void(int)>& play, int fromMinute = -1);

// Starts path on the player when it names an existing file; does nothing otherwise.
void playSoundFile(const QString& path, TimedSoundPlayer* player);

// "hh:mm:ss    DD/MM/YY" of now, always 20 characters.
QByteArray GetTimeStamp();

// Seconds from the time of day in stamp (its first 8 characters, hh:mm:ss; the
// date is not used) to now, as the last 4 characters of "0000" and the decimal
// number: 65 gives "0065", 12345 "2345", -5 "00-5". nullopt when the stamp is
// blank or holds no time, or when the seconds do not fit a signed 16-bit number.
std::optional<QByteArray> GetElapsedSec(const QByteArray& stamp);

} // namespace queue::mTime
