#pragma once

#include "queue/Queues.h"
#include "queue/TimeSettings.h"
#include "queue/mTime.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace queue {

// What the clock tick reaches outside the engine: the daily print time and
// the statistics printout, the timed-sound settings and their player. A call
// that throws has failed: the tick's work ends at that step.
class ClockTickJobs {
public:
    virtual ~ClockTickJobs() = default;
    // The daily print time "hh:mm"; "00:00" means no automatic printout.
    virtual QString printTime() = 0;
    // The daily statistics printout.
    virtual void printDailyStatistics() = 0;
    // The time boxes and sound paths of the four timed sounds, as they stand now.
    virtual const TimeSettings& timeSettings() = 0;
    // Starts the sound of timed-sound slot 0..3.
    virtual void playTimedSound(int slot) = 0;
};

// The daily printout rule: not printed yet today, a print time that is a time
// of day other than 00:00, and its minute within fromMinute..nowMinute
// (minutes of the day, both included).
bool dailyPrintDue(const QString& printTime, int fromMinute, int nowMinute, bool DayPrinted);

// The work of the station's clock tick, in this order:
//  1. the day change: when the clock's date is no longer the day the queues
//     belong to, the station's day reset runs (whatever held the tick up: a
//     long printout, a modal window, a suspended PC);
//  2. the daily statistics printout, once a day;
//  3. the four timed sounds, each once a day, whatever the print time.
// A minute that went by while the tick was held up still counts when the tick
// comes, as long as it is the same day: a bell or the printout due in it runs
// then. Minutes before the station started are never caught up.
class ClockTick {
public:
    // dayChanged: the station's day reset; afterwards the queues belong to
    // the clock's date and clearDay() has run.
    ClockTick(const Queues& queues, std::function<void()> dayChanged);

    void setJobs(ClockTickJobs* jobs) { jobs_ = jobs; }

    // The daily printout has run today.
    bool DayPrinted = false;
    // Per timed-sound slot: its sound has been started today.
    mTime::TimeSoundFlags TimeSoundFlag{};

    // One tick. A step that fails ends the tick's work; the next tick starts afresh.
    void tick();
    // Step 1 alone: runs the day reset when the date has changed. True when it ran.
    bool checkDay();
    // A new day for the tick: the flags cleared, nothing to catch up.
    void clearDay();

private:
    void dailyPrintout();
    void timedSounds();
    bool sameDay(const QDateTime& now) const;

    const Queues& queues_;
    std::function<void()> dayChanged_;
    ClockTickJobs* jobs_ = nullptr;
    // When each step last looked at the clock: the minutes since then still count.
    QDateTime printCheckedAt_, soundsCheckedAt_;
    std::optional<QString> reportedPrintTime_; // a print time that is no time, logged once
};

} // namespace queue
