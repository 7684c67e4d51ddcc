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
    for (int k = 1; k <= KeyCount; ++k)
        KeyQueue[k].Next = qint16(n);
}

} // namespace queue
