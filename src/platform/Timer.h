#pragma once

#include <QObject>

class QTimer;

namespace platform {

// A window timer on the station's clock. Like the timers of the original
// windows it has an interval and an enabled state: it ticks while it is
// enabled and its interval is above 0.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setSingleShot(bool one) { singleShot_ = one; }
    bool isActive() const { return enabled_ && interval_ > 0; }

    void start() { setEnabled(true); }
    void start(int ms) {
        setInterval(ms);
        setEnabled(true);
    }
    void stop() { setEnabled(false); }

    // Called by the clock when the timer is due.
    void fire();

signals:
    void timeout();

private:
    friend class SystemClock;
    int interval_ = 0;
    bool enabled_ = false;
    bool singleShot_ = false;
    QTimer* qt_ = nullptr; // real-time backing, created on demand
};

} // namespace platform
