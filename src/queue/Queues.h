#pragma once

#include "queue/Installation.h"
#include "queue/NumQueue.h"
#include "queue/OneBased.h"

#include <QDate>
#include <QtGlobal>

namespace queue {

// The numbers of the day: one queue per service key (filled by ticket issue;
// a key's Next is also its next ticket number), one per counter (filled by
// routing), and the running ticket count of the day.
struct Queues {
    OneBased<NumQueue, KeyCount> KeyQueue;         // indexed by key number 1..2
    OneBased<NumQueue, CounterCount> CounterQueue; // indexed by counter number 1..4
    // Signed 16-bit like every count the station keeps; only the day file reads it.
    qint16 TicketCount = 1;
    // The day these numbers belong to: set when the day is loaded or reset.
    // They are saved in that day's file only, and a clock date other than
    // this one means the day has changed.
    QDate Day;

    // Start-up state: TicketCount 1, then keys 1..2 and counters 1..4 blanked
    // (Num blank, Status empty, Next 1). Time and Dur stay as they are.
    void InitDefault();

    // The queue part of the day reset: counters 1..4 and keys 1..2 blanked,
    // TicketCount 1. Time and Dur stay as they are.
    void resetDay();

    // The starting number of the day (1..999, already checked): TicketCount
    // and both keys' Next take it. A number a key has issued since the day
    // reset (waiting, taken, or reserved while its ticket prints) is never
    // issued again: the key's Next moves on past such slots.
    void applyStartingNumber(int n);

    bool operator==(const Queues&) const = default;
};

} // namespace queue
