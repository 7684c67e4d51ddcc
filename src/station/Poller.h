#pragma once

#include <QByteArray>

#include <array>
#include <functional>

namespace queue {
class Queues;
}

namespace station {

class Link;
class frmMain;

// The bus master's polling loop and the live counts it sends to the ticket
// keypads: each cycle polls ticket keypad FF and AA with the counts of one
// service key, then one counter keypad, skipping a counter keypad that has
// missed two polls until the 50-second reset clears its count.
class Poller {
public:
    Poller(Link& link, queue::Queues& queues);

    // The main window whose lamps and labels the loop and the count tick update (may be null).
    void setWindow(frmMain* window) { window_ = window; }
    // Whether the loop keeps cycling (the station's Running flag).
    std::function<bool()> running;

    // Numbers of key k waiting / taken by a counter at the last count tick, k = 1..2.
    std::array<qint16, 3> KeyWaiting{};
    std::array<qint16, 3> KeyDone{};

    // The six characters of a status poll for key k (the poll adds the seventh, "0").
    QByteArray KeyStatus(int k) const;

    // Polls until running() turns false (checked at the top of each cycle).
    void RunMain();
    // The 2-second count: waiting and taken per key, finished per counter, the total.
    void tmrACK_Timer();

private:
    void pace();

    Link& link_;
    queue::Queues& queues_;
    frmMain* window_ = nullptr;
};

} // namespace station
