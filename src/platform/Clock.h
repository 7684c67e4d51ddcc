#pragma once

#include <QDateTime>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QTimer;

namespace platform {

class Timer;

// The station's one clock: wall time for the time of day and the date, and a
// monotonic count of seconds for every wait. Timers and waits take their time
// from it, so tests can drive the whole station in virtual time.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime wallNow() const = 0;
    // Seconds since an arbitrary origin; never jumps back (not at midnight either).
    virtual double seconds() const = 0;

    // Blocks, processing pending events, until done() is true or seconds()
    // reaches deadline(). Both are re-read after every batch of events, so a
    // nested send that moves the deadline lengthens the wait. Returns at once
    // once the program is ending.
    virtual void waitUntil(const std::function<double()>& deadline, const std::function<bool()>& done) = 0;

    // Timer plumbing, used by platform::Timer only.
    virtual void timerChanged(Timer* timer) = 0;
    virtual void timerGone(Timer* timer) = 0;

    // Once set, every wait returns at once (the program is shutting down).
    void requestEnd() { ending_ = true; }
    bool ending() const { return ending_; }
    void clearEnd() { ending_ = false; }

private:
    bool ending_ = false;
};

// Real time: QDateTime for the wall, a steady clock for waits, QTimer for timers.
class SystemClock : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    QDateTime wallNow() const override;
    double seconds() const override;
    void waitUntil(const std::function<double()>& deadline, const std::function<bool()>& done) override;
    void timerChanged(Timer* timer) override;
    void timerGone(Timer*) override {}

private:
    qint64 originNs_;
    int depth_ = 0;                                   // waits running inside one another
    std::vector<std::unique_ptr<QTimer>> wakeTimers_; // the wake-up timer of each depth
};

// Virtual time for tests: nothing moves until a wait or advance() moves it.
// A wait jumps straight to the next timer or scheduled call, so a 50-second
// save or a 15-second countdown costs no real time.
// As with Qt's timers, a timer whose handler is still running misses the ticks
// that fall meanwhile.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(const QDateTime& wallStart = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));

    QDateTime wallNow() const override;
    double seconds() const override { return now_; }
    void waitUntil(const std::function<double()>& deadline, const std::function<bool()>& done) override;
    void timerChanged(Timer* timer) override;
    void timerGone(Timer* timer) override;

    // Runs everything due within the next `sec` seconds, in time order.
    void advance(double sec);
    // Moves time to the absolute value `t` (no-op when already past it).
    void advanceTo(double t);
    // Sets the wall time that corresponds to the current monotonic time.
    void setWall(const QDateTime& wall);
    // Calls fn once, `delaySec` from now (used by simulated devices).
    void schedule(double delaySec, std::function<void()> fn);
    // Time of the next timer or scheduled call; infinity when there is none.
    double nextDue() const;

private:
    bool runOneDue(double limit);

    double now_ = 0;
    QDateTime wallAtZero_;
    std::map<Timer*, double> timers_; // active timer -> due time
    std::set<Timer*> firing_;         // timers whose handler is running
    std::multimap<double, std::function<void()>> calls_;
};

// The clock the station uses; a SystemClock unless a test installs another.
Clock& clock();
void setClock(Clock* clock); // nullptr restores the system clock

// Convenience: wait `sec` seconds, processing events (returns at once for sec <= 0).
void delaySeconds(double sec);

} // namespace platform
