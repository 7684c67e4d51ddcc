/*
 * Picks the station's clock and implements its two kinds. `clock()` returns the clock installed by
 * `setClock`, or else a static SystemClock, so every wait, timer and `delaySeconds` call goes
 * through whichever is current. SystemClock counts seconds from its construction on the steady
 * clock, sleeps in Qt's event dispatcher until a per-depth wake-up timer fires, and backs each
 * platform Timer with a precise QTimer. VirtualClock keeps its own `now_`, a map of active timers
 * to due times and a time-ordered list of one-shot calls; waits and advances run the earliest
 * item, jump time to it and process events between items.
 */
#include "Clock.h"

#include "MessageBox.h"
#include "Timer.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <memory>

namespace platform {

namespace {
Clock* g_override = nullptr;

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

Clock& clock() {
    static SystemClock systemClock;
    return g_override ? *g_override : systemClock;
}

void setClock(Clock* c) {
    g_override = c;
}

void delaySeconds(double sec) {
    if (sec <= 0) return;
    Clock& c = clock();
    // The deadline is fixed here and done() is never true, so only reaching it or the program
    // ending returns: 2 seconds asked at seconds() 10 returns at 12.
    const double end = c.seconds() + sec;
    c.waitUntil([end] { return end; }, [] { return false; });
}

// ---------------------------------------------------------------- SystemClock

SystemClock::SystemClock() : originNs_(steadyNs()) {}

SystemClock::~SystemClock() = default;

QDateTime SystemClock::wallNow() const {
    return QDateTime::currentDateTime();
}

double SystemClock::seconds() const {
    return double(steadyNs() - originNs_) / 1e9;
}

void SystemClock::waitUntil(const std::function<double()>& deadline, const std::function<bool()>& done) {
    // One wake-up timer at the deadline; between events the thread sleeps in
    // the event dispatcher, so a wait costs no CPU. Waits nest (a handler
    // waits inside the wait that received its frame); each depth keeps its
    // timer, so the many short waits of polling make none.
    if (size_t(depth_) == wakeTimers_.size()) {
        auto t = std::make_unique<QTimer>();
        t->setTimerType(Qt::PreciseTimer);
        t->setSingleShot(true);
        wakeTimers_.push_back(std::move(t));
    }
    // A nested wait takes the next depth's timer, so an outer wait's pending wake-up is not
    // restarted by the inner one.
    QTimer& wake = *wakeTimers_[size_t(depth_)];
    ++depth_;
    // Runs on every way out of the loop, so the depth count and the stopped timer stay right for
    // the next wait at this depth.
    struct Leave {
        int& depth;
        QTimer& wake;
        ~Leave() {
            wake.stop();
            --depth;
        }
    } leave{depth_, wake};
    ServingEvents serving;
    while (!ending() && !done()) {
        const double d = deadline();
        if (std::isfinite(d)) {
            const double rem = d - seconds();
            if (rem <= 0) break;
            // Rounded up, not down: 0.4 ms left would give a 0 ms timer that fires at once and
            // spins until the deadline; with ceil the wake-up lands at or after it.
            const double ms = std::ceil(rem * 1000.0);
            wake.start(ms > INT_MAX ? INT_MAX : int(ms));
        } else {
            // An endless deadline sets no wake-up; only events or done() end the wait.
            wake.stop();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void SystemClock::timerChanged(Timer* t) {
    if (!t->qt_) {
        t->qt_ = new QTimer(t);
        // A coarse timer may fire up to 5 % early, which would move the
        // 5-second start and the 15-second countdown.
        t->qt_->setTimerType(Qt::PreciseTimer);
        QObject::connect(t->qt_, &QTimer::timeout, t, &Timer::fire);
    }
    if (t->isActive())
        t->qt_->start(t->interval());
    else
        t->qt_->stop();
}

// --------------------------------------------------------------- VirtualClock

VirtualClock::VirtualClock(const QDateTime& wallStart) : wallAtZero_(wallStart) {}

QDateTime VirtualClock::wallNow() const {
    // The wall time is its start plus the virtual seconds in whole milliseconds, for example
    // 1.2345 s gives 1235 ms.
    return wallAtZero_.addMSecs(qint64(std::llround(now_ * 1000.0)));
}

void VirtualClock::setWall(const QDateTime& wall) {
    // The inverse of wallNow(): right after this call wallNow() returns `wall`.
    wallAtZero_ = wall.addMSecs(-qint64(std::llround(now_ * 1000.0)));
}

void VirtualClock::timerChanged(Timer* t) {
    if (t->isActive())
        timers_[t] = now_ + t->interval() / 1000.0;
    else
        timers_.erase(t);
}

void VirtualClock::timerGone(Timer* t) {
    timers_.erase(t);
    firing_.erase(t);
}

void VirtualClock::schedule(double delaySec, std::function<void()> fn) {
    // A negative delay runs at the current time; calls due at the same time run in the order they
    // were scheduled.
    calls_.emplace(now_ + std::max(0.0, delaySec), std::move(fn));
}

double VirtualClock::nextDue() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& [t, due] : timers_)
        next = std::min(next, due);
    if (!calls_.empty()) next = std::min(next, calls_.begin()->first);
    return next;
}

bool VirtualClock::runOneDue(double limit) {
    Timer* timer = nullptr;
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [t, d] : timers_)
        if (d < due) {
            due = d;
            timer = t;
        }
    // On a tie the scheduled call runs before the timer.
    const bool callFirst = !calls_.empty() && calls_.begin()->first <= due;
    if (callFirst) due = calls_.begin()->first;
    if (due > limit) return false;
    // Time never moves back, even for an item already overdue.
    now_ = std::max(now_, due);
    if (callFirst) {
        auto fn = std::move(calls_.begin()->second);
        calls_.erase(calls_.begin());
        fn();
    } else {
        // Reschedule before firing: the tick may stop or restart its own timer.
        timers_[timer] = now_ + timer->interval() / 1000.0;
        // As with Qt's timers, a timer whose handler is still running (waiting
        // inside it) does not fire again: that tick is missed.
        if (firing_.count(timer)) return true;
        firing_.insert(timer);
        struct Fired {
            std::set<Timer*>& firing;
            Timer* timer;
            ~Fired() { firing.erase(timer); }
        } fired{firing_, timer};
        timer->fire();
    }
    return true;
}

void VirtualClock::advanceTo(double t) {
    // Events posted by each item are handled before the next item runs.
    QCoreApplication::processEvents();
    while (!ending() && runOneDue(t))
        QCoreApplication::processEvents();
    now_ = std::max(now_, t);
    QCoreApplication::processEvents();
}

void VirtualClock::advance(double sec) {
    advanceTo(now_ + sec);
}

void VirtualClock::waitUntil(const std::function<double()>& deadline, const std::function<bool()>& done) {
    ServingEvents serving;
    for (;;) {
        QCoreApplication::processEvents();
        if (ending() || done()) return;
        const double d = deadline();
        if (now_ >= d) return;
        const double next = nextDue();
        // Nothing is due before the deadline, so time jumps straight to it; the next pass then
        // returns.
        if (next > d) {
            if (!std::isfinite(d)) {
                qWarning("VirtualClock: endless wait with nothing scheduled");
                return;
            }
            now_ = d;
            continue;
        }
        // Runs exactly one item, the earliest, then handles events again before choosing the next.
        runOneDue(next);
    }
}

} // namespace platform
