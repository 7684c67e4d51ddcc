/*
 * Drives a SimBus with random keypad presses on a timer that starts as soon as the object is
 * built. `watch` sees every frame on the bus and records the number last called at each of
 * counters 1 to 4; `step` runs on each timeout and either presses a ticket key or picks a live
 * counter and acts on it. Finishing or transferring a number removes it from that record, so the
 * counter goes back to pressing "next".
 */
#include "BusDemo.h"

#include "SimBus.h"

#include <QRandomGenerator>

namespace sim {

BusDemo::BusDemo(SimBus& bus, int intervalMs, QObject* parent) : QObject(parent), bus_(bus) {
    connect(&bus_, &SimBus::frameReceived, this, &BusDemo::watch);
    connect(&timer_, &QTimer::timeout, this, &BusDemo::step);
    timer_.start(intervalMs);
}

void BusDemo::watch(const SimFrame& f) {
    const int a = f.addrValue();
    // Only "E5" command frames to counters 1 to 4 are taken as calls.
    if (f.kind == SimFrame::Kind::Cmd && f.code == "E5" && a >= 1 && a <= 4) {
        // The number is the last four data bytes, with F padding turned into 0: "F123" becomes
        // "0123".
        QByteArray n = f.data.right(4);
        n.replace('F', '0');
        called_[a] = n;
    }
}

// Picks one of the counters 1 to 4 that the bus does not keep silent, each with the same chance;
// returns 0 when all of them are silent.
int BusDemo::randomCounter() const {
    QList<int> live;
    for (int c = 1; c <= 4; ++c)
        if (!bus_.isSilent(quint8(c))) live.append(c);
    if (live.isEmpty()) return 0;
    return live[QRandomGenerator::global()->bounded(int(live.size()))];
}

void BusDemo::step() {
    auto* rnd = QRandomGenerator::global();
    // One roll decides both the ticket chance (under 35) and the counter action below. If a ticket
    // is skipped, a roll under 35 falls through and, on a counter with a called number, always
    // means finish.
    const int roll = rnd->bounded(100);
    if (roll < 35) {
        const quint8 keypad = rnd->bounded(2) ? SimBus::KeypadFF : SimBus::KeypadAA;
        const double now = SimBus::steadySeconds();
        // lastTicket_ starts at -TicketGapSec, so the first ticket press is allowed at once.
        if (bus_.pendingAnswers(keypad) == 0 && now - lastTicket_ >= TicketGapSec) {
            lastTicket_ = now;
            // The key mask is bit 0 or bit 1, that is 1 or 2.
            bus_.pressTicketKeys(keypad, quint16(1u << rnd->bounded(2)));
            return;
        }
    }
    const int c = randomCounter();
    // A keypad whose last press is still unfetched is left alone this step.
    if (c == 0 || bus_.pendingAnswers(quint8(c)) > 0) return;
    if (!called_.contains(c)) {
        // Nothing called here: mostly "next", now and then the idle report.
        if (roll < 90)
            bus_.pressNext(c);
        else
            bus_.keypadIdle(c);
        return;
    }
    const QByteArray num = called_.value(c);
    // With a called number: finish under 70, transfer 70 to 81, recall 82 to 93, report with "CA"
    // 94 to 99.
    if (roll < 70) {
        bus_.pressFinish(c, called_.take(c));
    } else if (roll < 82) {
        // To another counter, which then calls it at its next "next".
        int target = 1 + rnd->bounded(3);
        // Draws from the three other counters: for c = 2, a draw of 2 is bumped to 3, so the
        // target never equals c.
        if (target >= c) ++target;
        // The target is sent as two uppercase hex digits, for example "03".
        bus_.pressTransfer(c, QByteArray::number(target, 16).rightJustified(2, '0').toUpper(),
                           called_.take(c));
    } else if (roll < 94) {
        bus_.pressRecall(c, num);
    } else {
        bus_.reportNumber(c, "CA", num);
    }
}

} // namespace sim
