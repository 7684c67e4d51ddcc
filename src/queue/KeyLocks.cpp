/*
 * Keeps the ticket-key locks and optLock. Each setter emits changed only when the stored value
 * really differs, so clearKeys and setLine signal just the locks they alter.
 */
#include "queue/KeyLocks.h"

namespace queue {

int KeyLocks::value(int k) const {
    return k >= 1 && k <= Count ? line_.chkLock[k] : 0;
}

void KeyLocks::setValue(int k, int v) {
    if (k < 1 || k > Count || line_.chkLock[k] == v) return;
    line_.chkLock[k] = v;
    emit changed(k);
}

void KeyLocks::setOptLock(int v) {
    if (line_.optLock == v) return;
    line_.optLock = v;
    emit changed(0);
}

void KeyLocks::clearKeys() {
    for (int k = 1; k <= Count; ++k)
        setValue(k, 0);
}

// Keys 1..18 go first, then optLock, each through its setter, so changed(0) comes last.
void KeyLocks::setLine(const LockLine& line) {
    for (int k = 1; k <= Count; ++k)
        setValue(k, line.chkLock[k]);
    setOptLock(line.optLock);
}

} // namespace queue
