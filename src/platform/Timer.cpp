#include "Timer.h"

#include "Clock.h"
#include "MessageBox.h"

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent) {}

Timer::~Timer() {
    clock().timerGone(this);
}

void Timer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    clock().timerChanged(this); // a new interval restarts the count
}

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    clock().timerChanged(this);
}

void Timer::fire() {
    if (!isActive()) return;
    if (singleShot_) setEnabled(false);
    // Nobody may be there to close a box a timer brings up.
    NoWaitingBoxes noWait;
    emit timeout();
}

} // namespace platform
