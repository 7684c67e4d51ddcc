#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace sim {

class SimBus;
struct SimFrame;

// Now and then presses something on the bus so a newcomer sees the station
// work: a ticket key on FF or AA; on a counter keypad with nothing called,
// "next" (or now and then the idle report); on one with a called number, its
// finish, its transfer to another counter, its recall, or its report with the
// recall tag. A keypad whose last press has not been fetched yet is left
// alone, and a ticket key is pressed at most every TicketGapSec: a ticket
// through a printer board that does not answer holds the polling for about
// 12 s, and the counters need the time between tickets.
class BusDemo : public QObject {
    Q_OBJECT
public:
    explicit BusDemo(SimBus& bus, int intervalMs = 3000, QObject* parent = nullptr);

private:
    void step();
    void watch(const SimFrame& f);
    int randomCounter() const;

    SimBus& bus_;
    QTimer timer_;
    QHash<int, QByteArray> called_; // counter -> number last called there ("E5")
    static constexpr double TicketGapSec = 25;
    double lastTicket_ = -TicketGapSec; // steady seconds of the last ticket press
};

} // namespace sim
