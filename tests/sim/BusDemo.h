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
// alone, so presses do not pile up while the station prints a ticket.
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
};

} // namespace sim
