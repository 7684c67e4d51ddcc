/*
 * Runs the bus polling loop and the two-second count tick. RunMain paces each cycle, polls ticket
 * keypads FF and AA with the status of one key, rotating k, then polls one counter keypad and
 * moves PollAddr on to the next. tmrACK_Timer recounts the queues into KeyWaiting and KeyDone,
 * which the following keypad polls send, and shows the counts on the view when there is one.
 */
#include "Poller.h"

#include "MainView.h"
#include "link/Comm.h"
#include "link/Frames.h"
#include "link/Link.h"
#include "link/LinkEvents.h"
#include "queue/Installation.h"
#include "queue/Queues.h"

#include "platform/Clock.h"

namespace station {

using namespace bus;
using queue::CounterCount;
using queue::KeyCount;

Poller::Poller(Link& link, queue::Queues& queues, const bool& running)
    : link_(link), queues_(queues), running_(running) {}

QByteArray Poller::KeyStatus(int k) const {
    return bus::KeyStatus(k, KeyDone[k], KeyWaiting[k]);
}

void Poller::pace() {
    // The pacing wait shares AckDeadline with the answer waits: a reply sent
    // by a handler inside it moves its end to 0.25 s after that reply.
    link_.AckDeadline = platform::clock().seconds() + 0.1;
    // The deadline is read again on each check, so a later reply that moves AckDeadline also moves
    // the end of this wait; the second condition never ends it early.
    platform::clock().waitUntil([this] { return link_.AckDeadline; }, [] { return false; });
}

void Poller::RunMain() {
    LinkEvents* ev = link_.events();
    auto& rx = link_.rx;
    rx.PollAddr = 1;
    int k = 1;
    while (running_ && !platform::clock().ending()) {
        pace();
        if (platform::clock().ending()) break;
        if (SendLog* log = link_.comm().sendLog()) log->clearSendLog();
        rx.clearLog();
        // After the last counter, the cycle starts again at counter 1.
        if (rx.PollAddr > CounterCount) rx.PollAddr = 1;
        const int c = rx.PollAddr;
        const QByteArray status = KeyStatus(k);

        // PollAddr names the device being asked during each poll; c is put back afterwards.
        rx.PollAddr = KeypadAddr1;
        if (ev) ev->setKeypadLamp(0, false);
        link_.AskCPU(KeypadAddr1, status);

        rx.PollAddr = KeypadAddr2;
        if (ev) ev->setKeypadLamp(1, false);
        link_.AskCPU(KeypadAddr2, status);

        // With KeyCount 2, k runs 1, 2, 1, 2 over successive cycles.
        k = k % KeyCount + 1;

        rx.PollAddr = quint8(c);
        if (ev) ev->setCounterLamp(c, false);
        auto& missed = link_.NoAnswer[c];
        // Each cycle counts a poll against counter c: 0 becomes 1 and it is polled, 1 becomes 2
        // and it is polled, then the count is held at 2 and the counter is skipped.
        missed = quint8(missed + 1);
        if (missed > 2)
            missed = 2; // skipped until the 50-second reset
        else
            link_.AskCPU(quint8(c), "0000");
        rx.PollAddr = quint8(c + 1);
    }
}

void Poller::tmrACK_Timer() {
    int total = 0;
    for (int k = 1; k <= KeyCount; ++k) {
        const auto& q = queues_.KeyQueue[k];
        int waiting = 0, done = 0;
        // Slots run from 1, so index 0 is never counted.
        for (int s = 1; s <= queue::SlotCount; ++s) {
            if (q.Status[s] == queue::StatusWaiting) ++waiting;
            if (q.Status[s] == queue::StatusDone) ++done;
        }
        KeyWaiting[k] = qint16(waiting);
        KeyDone[k] = qint16(done);
        if (view_) view_->showKeyWaiting(k, waiting);
    }
    for (int c = 1; c <= CounterCount; ++c) {
        const auto& q = queues_.CounterQueue[c];
        int finished = 0;
        for (int s = 1; s <= queue::SlotCount; ++s)
            if (q.Status[s] == queue::StatusDone) ++finished;
        // The total counts only finished numbers at the counters, not the key queues.
        total += finished;
        if (view_) view_->showCounterDone(c, finished);
    }
    if (view_) view_->showTotal(total);
}

} // namespace station
