#pragma once

#include "queue/Installation.h"

#include <QByteArray>

#include <array>

namespace queue {
class Queues;
}

namespace bus {
class Link;
}

namespace station {

class MainView;

// The bus master's polling loop and the live counts it sends to the ticket
// keypads: each cycle polls ticket keypad FF and AA with the counts of one
// service key, then one counter keypad, skipping a counter keypad that has
// missed two polls until the 50-second reset clears its count.
class Poller {
public:
    // `running`: whether the loop keeps cycling (the station's Running flag).
    Poller(bus::Link& link, queue::Queues& queues, const bool& running);

    // The main window whose labels the count tick updates (may be null).
    void setView(MainView* view) { view_ = view; }

    // Numbers of key k waiting / taken by a counter at the last count tick, k = 1..2.
    std::array<qint16, queue::KeyCount + 1> KeyWaiting{};
    std::array<qint16, queue::KeyCount + 1> KeyDone{};

    // The six characters of a status poll for key k (the poll adds the seventh, "0").
    QByteArray KeyStatus(int k) const;

    // Polls until running() turns false (checked at the top of each cycle).
    void RunMain();
    // The 2-second count: waiting and taken per key, finished per counter, the total.
    void tmrACK_Timer();

private:
    void pace();

    bus::Link& link_;
    queue::Queues& queues_;
    const bool& running_;
    MainView* view_ = nullptr;
};

} // namespace station
