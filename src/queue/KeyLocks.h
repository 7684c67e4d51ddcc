#pragma once

#include "queue/LockLine.h"

#include <QObject>

namespace queue {

// The ticket-key locks: for key k = 1..18 a check value (0 free, 1 locked,
// 2 grey), and "Set / Reset" (optLock, value 1 keeps the locks when the main
// window is activated again). The engine reads them here; the main window
// shows them and writes the operator's clicks back; the day file stores them.
class KeyLocks : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = LockLine::KeyLockCount;

    using QObject::QObject;

    // Value of key k's lock; 0 for a key outside 1..18.
    int value(int k) const;
    void setValue(int k, int v);

    int optLock() const { return line_.optLock; }
    void setOptLock(int v);

    // Every key lock free (the activation step), optLock untouched.
    void clearKeys();

    // The locks as the day file carries them.
    const LockLine& line() const { return line_; }
    void setLine(const LockLine& line);

signals:
    // Lock k changed; k = 0 for optLock.
    void changed(int k);

private:
    LockLine line_;
};

} // namespace queue
