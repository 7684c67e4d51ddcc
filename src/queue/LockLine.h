#pragma once

#include "queue/OneBased.h"

namespace queue {

// The ticket-key locks the day file carries: the main window's check boxes
// chkLock(1..18) (1 = key locked, 0 = free) and optLock (1 = keep the locks
// when the main window is activated again).
struct LockLine {
    static constexpr int KeyLockCount = 18;

    OneBased<int, KeyLockCount> chkLock;
    int optLock = 0;

    bool operator==(const LockLine&) const = default;
};

} // namespace queue
