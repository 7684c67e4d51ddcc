#include "queue/ClockTick.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "queue/Logging.h"

namespace queue {

namespace {

int minuteOfDay(const QDateTime& t) {
    return t.time().hour() * 60 + t.time().minute();
}

// The first minute that still counts at `now`: the minute of the last look at
// the clock on the same day, else now's own minute.
int countsFrom(const QDateTime& lastLook, const QDateTime& now) {
    if (lastLook.isValid() && lastLook.date() == now.date() && lastLook <= now) return minuteOfDay(lastLook);
    return minuteOfDay(now);
}

} // namespace

bool dailyPrintDue(const QString& printTime, int fromMinute, int nowMinute, bool DayPrinted) {
    if (DayPrinted) return false;
    const auto t = mTime::parseTime(printTime);
    if (!t || t->minutes() == 0) return false;
    return fromMinute <= t->minutes() && t->minutes() <= nowMinute;
}

ClockTick::ClockTick(const Queues& queues, std::function<void()> dayChanged)
    : queues_(queues), dayChanged_(std::move(dayChanged)) {}

void ClockTick::tick() {
    // The tick runs unattended (at midnight, at the print time): nothing of it waits for a box.
    platform::NoWaitingBoxes noWait;
    try {
        checkDay();
        if (!jobs_) return;
        // The first tick of a day (or of the station) counts from its own start.
        const QDateTime start = platform::clock().wallNow();
        if (!printCheckedAt_.isValid()) printCheckedAt_ = start;
        if (!soundsCheckedAt_.isValid()) soundsCheckedAt_ = start;
        dailyPrintout();
        timedSounds();
    } catch (...) {
        qCWarning(lcClock, "a step of the clock tick failed; the next tick starts afresh");
    }
}

bool ClockTick::checkDay() {
    const QDate today = platform::clock().wallNow().date();
    if (queues_.Day == today) return false;
    qCInfo(lcClock, "the date is %s, the numbers in memory are of %s: day reset",
           qPrintable(today.toString(Qt::ISODate)), qPrintable(queues_.Day.toString(Qt::ISODate)));
    if (dayChanged_) dayChanged_();
    return true;
}

void ClockTick::clearDay() {
    DayPrinted = false;
    TimeSoundFlag.fill(false);
    printCheckedAt_ = QDateTime();
    soundsCheckedAt_ = QDateTime();
}

bool ClockTick::sameDay(const QDateTime& now) const {
    // Past midnight the day's work waits for the next tick, which resets the day first.
    return now.date() == queues_.Day;
}

void ClockTick::dailyPrintout() {
    const QString printTime = jobs_->printTime();
    const QDateTime now = platform::clock().wallNow();
    if (!sameDay(now)) return;
    const int from = countsFrom(printCheckedAt_, now);
    printCheckedAt_ = now;
    if (!mTime::parseTime(printTime)) {
        if (reportedPrintTime_ != printTime)
            qCWarning(lcClock, "the print time \"%s\" is no time of day: no daily printout",
                      qPrintable(platform::escapedText(printTime)));
        reportedPrintTime_ = printTime;
        return;
    }
    reportedPrintTime_.reset();
    if (!dailyPrintDue(printTime, from, minuteOfDay(now), DayPrinted)) return;
    qCInfo(lcClock, "daily statistics printout (print time %s)",
           qPrintable(platform::escapedText(printTime)));
    jobs_->printDailyStatistics();
    DayPrinted = true;
}

void ClockTick::timedSounds() {
    const TimeSettings& settings = jobs_->timeSettings();
    const QDateTime now = platform::clock().wallNow();
    if (!sameDay(now)) return;
    const int from = countsFrom(soundsCheckedAt_, now);
    soundsCheckedAt_ = now;
    mTime::CheckTimeSounds(
        settings, TimeSoundFlag, [this](int slot) { jobs_->playTimedSound(slot); }, from);
}

} // namespace queue
