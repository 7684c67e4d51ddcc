/*
 * Resets the day's key and counter queues and applies a starting ticket number. That step moves
 * each key's write slot past slots still holding a number or a status.
 */
#include "queue/Queues.h"

namespace queue {

void Queues::InitDefault() {
    TicketCount = 1;
    for (int k = 1; k <= KeyCount; ++k)
        KeyQueue[k].blank();
    for (int c = 1; c <= CounterCount; ++c)
        CounterQueue[c].blank();
}

void Queues::resetDay() {
    for (int c = 1; c <= CounterCount; ++c)
        CounterQueue[c].blank();
    for (int k = 1; k <= KeyCount; ++k)
        KeyQueue[k].blank();
    TicketCount = 1;
}

void Queues::applyStartingNumber(int n) {
    TicketCount = qint16(n);
    for (int k = 1; k <= KeyCount; ++k) {
        NumQueue& q = KeyQueue[k];
        auto used = [&q](int s) {
            return q.Status[s] != StatusEmpty || !(q.Num[s].isEmpty() || q.Num[s] == "    ");
        };
        int next = n;
        // There are at most 999 tries, so when every slot is used, next has gone all the way round
        // and ends back at n.
        for (int tried = 0; tried < SlotCount && used(next); ++tried)
            next = next >= SlotCount ? 1 : next + 1;
        q.Next = qint16(next);
    }
}

} // namespace queue
