/*
 * Keeps one ring of slots. blank resets it, and append writes through takeSlot, which hands out
 * Next and advances it.
 */
#include "queue/NumQueue.h"

namespace queue {

void NumQueue::blank() {
    for (int s = 1; s <= SlotCount; ++s) {
        Num[s] = "";
        Status[s] = StatusEmpty;
    }
    Next = 1;
}

int NumQueue::takeSlot() {
    // A Next outside 1..999 is treated as 1.
    const int slot = (Next >= 1 && Next <= SlotCount) ? Next : 1;
    Next = qint16(slot >= SlotCount ? 1 : slot + 1);
    return slot;
}

int NumQueue::append(const QByteArray& num, quint8 status) {
    const int slot = takeSlot();
    Num[slot] = num;
    Status[slot] = status;
    return slot;
}

} // namespace queue
