/*
 * Parses clock texts into hour, minute and second, and builds the time checks on them: range
 * tests, the working-time test, the timed-sound checks, and the stamp and elapsed-second texts.
 * Each check that needs now reads the wall clock through platform::clock() on every call. Settings
 * come from TimeSettings on each call. The played flags belong to the caller and are updated in
 * place.
 */
#include "queue/mTime.h"

#include "platform/Clock.h"
#include "queue/Logging.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace queue::mTime {

namespace {

// One to two decimal digits, nothing else.
std::optional<int> smallNumber(const QString& part) {
    // Allowing at most two characters also keeps each part at 99 or below before the range checks.
    if (part.isEmpty() || part.size() > 2) return std::nullopt;
    int v = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

int nowMinutes() {
    const QTime now = platform::clock().wallNow().time();
    return now.hour() * 60 + now.minute();
}

QString nowText() {
    return platform::clock().wallNow().time().toString(QStringLiteral("HH:mm"));
}

} // namespace

std::optional<ClockTime> parseTime(const QString& text) {
    // trimmed() removes only the outer whitespace, so a space inside a part fails smallNumber: "9:
    // 30" splits into "9" and " 30", which has three characters.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto h = smallNumber(parts[0]);
    const auto m = smallNumber(parts[1]);
    // A missing seconds part counts as 0, so "8:05" and "8:05:00" parse alike.
    const auto s = parts.size() == 3 ? smallNumber(parts[2]) : std::optional<int>(0);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    return ClockTime{*h, *m, *s};
}

bool TimeNotAfter(const QString& a, const QString& b) {
    const auto ta = parseTime(a);
    const auto tb = parseTime(b);
    return ta && tb && ta->minutes() <= tb->minutes();
}

bool InTimeRange(const QString& t, const QString& from, const QString& upto) {
    const auto tt = parseTime(t);
    const auto tf = parseTime(from);
    const auto tu = parseTime(upto);
    return tt && tf && tu && tf->minutes() <= tt->minutes() && tt->minutes() <= tu->minutes();
}

bool IsWorkTime(const TimeSettings& settings) {
    const QString now = nowText();
    // The spare time is tested first and overrides everything else. An unreadable spare begin or
    // end makes InTimeRange false, which ignores the spare window.
    if (InTimeRange(now, settings.beginTime(0), settings.endTime(0))) return false;
    const QString onTime = settings.beginTime(1);
    const QString offTime = settings.beginTime(2);
    // With On Time 08:00 and Off Time 17:00, work time runs from 08:01 through 17:00. An
    // unreadable Off Time gives false. An unreadable On Time makes the second test true, so there
    // is no lower bound.
    return TimeNotAfter(now, offTime) && !TimeNotAfter(now, onTime);
}

bool CheckTimeSound(const QString& time, const QString& soundPath, bool played, int slot,
                    const std::function<void(int)>& play, int fromMinute) {
    (void)soundPath; // the slot's player reads its own path
    if (played) return true;
    const auto t = parseTime(time);
    // 00:00 counts the same as no time, so a slot set to midnight never plays.
    if (!t || t->minutes() == 0) return false;
    const int now = nowMinutes();
    // from is never later than now. At 10:05 with fromMinute 602 (10:02), any time from 10:02 to
    // 10:05 plays. With -1, only 10:05 plays. A fromMinute past now is cut back to now.
    const int from = fromMinute < 0 ? now : std::min(fromMinute, now);
    if (t->minutes() < from || t->minutes() > now) return false;
    if (play) {
        // If the player throws, the error is logged and the slot still counts as played, so the
        // next tick does not try it again.
        try {
            play(slot);
        } catch (...) {
            qCWarning(lcTime) << "timed sound of slot" << slot << "failed to start";
        }
    }
    return true;
}

void CheckTimeSounds(const TimeSettings& settings, TimeSoundFlags& flags,
                     const std::function<void(int)>& play, int fromMinute) {
    struct Check {
        int slot;
        QString time;
    };
    // Each flag is read and written at its own slot index. The order only decides which sounds
    // start first within one call.
    const Check order[] = {
        {0, settings.beginTime(0)},
        {2, settings.beginTime(1)},
        {3, settings.beginTime(2)},
        {1, settings.endTime(0)},
    };
    for (const Check& c : order)
        flags[c.slot] =
            CheckTimeSound(c.time, settings.soundPath(c.slot), flags[c.slot], c.slot, play, fromMinute);
}

void playSoundFile(const QString& path, TimedSoundPlayer* player) {
    if (path.isEmpty() || !player) return;
    // isFile() is false for a folder as well as for a missing path.
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcTime).noquote() << "timed sound file not found:"
                                    << ('"' + platform::escapedText(path) + '"');
        return;
    }
    player->playFile(path);
}

QByteArray GetTimeStamp() {
    const QDateTime now = platform::clock().wallNow();
    return now.toString(QStringLiteral("HH:mm:ss    dd/MM/yy")).toLatin1();
}

std::optional<QByteArray> GetElapsedSec(const QByteArray& stamp) {
    if (stamp.trimmed().isEmpty()) return std::nullopt;
    const auto t = parseTime(QString::fromLatin1(stamp.left(8)));
    if (!t) return std::nullopt;
    const QTime now = platform::clock().wallNow().time();
    // Only the time of day is compared. A stamp of 23:59:50 checked at 00:00:10 gives -82800 -
    // 3540 - 40 = -86380, which is out of range.
    const int d =
        (now.hour() - t->hour) * 3600 + (now.minute() - t->minute) * 60 + (now.second() - t->second);
    // Ten hours (36000 seconds) already falls outside this signed 16-bit range.
    if (d < -32768 || d > 32767) return std::nullopt;
    return (QByteArray("0000") + QByteArray::number(d)).right(4);
}

} // namespace queue::mTime
