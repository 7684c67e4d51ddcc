#pragma once

#include "queue/FixedText.h"
#include "queue/OneBased.h"

#include <QByteArray>
#include <QtGlobal>

namespace queue {

// States of a slot.
constexpr quint8 StatusEmpty = 0;   // slot free
constexpr quint8 StatusWaiting = 1; // key: ticket issued, not yet taken; counter: assigned, not yet called
constexpr quint8 StatusCalled = 3;  // counter: number called
constexpr quint8 StatusDone = 4;    // key: taken by a counter; counter: finished or transferred away

constexpr int SlotCount = 999;

// One queue: a ring of 999 slots numbered 1..999, each holding a number, its
// state, the time it was called and how many seconds it was served, and the
// write slot `Next` where the next appended number goes.
//
// `Time` and `Dur` are empty until first assigned; blanking a queue keeps them.
struct NumQueue {
    OneBased<quint8, SlotCount> Status;
    OneBased<FixedText<4>, SlotCount> Num;   // 4 digits ("0012"), 4 spaces when blank
    OneBased<FixedText<20>, SlotCount> Time; // "hh:mm:ss    DD/MM/YY"
    OneBased<FixedText<4>, SlotCount> Dur;   // service seconds as 4 digits
    qint16 Next = 1;                         // 1..999

    // Every slot's Num blank and Status empty, Next 1; Time and Dur stay.
    void blank();

    // Returns the write slot and moves Next on by one (999 wraps to 1).
    int takeSlot();

    // Puts `num` with `status` into the write slot, moves Next on and returns the slot used.
    // The slot is overwritten whatever it held.
    int append(const QByteArray& num, quint8 status);

    bool operator==(const NumQueue&) const = default;
};

} // namespace queue
