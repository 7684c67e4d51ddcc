#pragma once

#include "support/FakeSerialPort.h"

#include "platform/Clock.h"

#include <QList>

#include <functional>

namespace sim {

class SimBus;

// A serial port wired to a SimBus in virtual time. Both directions travel at
// the line rate (10 bits per byte at the opened baud): what the station writes
// reaches the bus once its last byte has crossed the line (writes queue one
// behind the other); the bus's answers come back byte by byte after the bus's
// latency, each byte fed to the port by a call scheduled on the VirtualClock.
class FakePort : public FakeSerialPort {
    Q_OBJECT
public:
    FakePort(SimBus& bus, platform::VirtualClock& clock, QObject* parent = nullptr);
    ~FakePort() override;

    bool open(int comNumber, int baud) override;
    void close() override;
    void write(const QByteArray& bytes) override;

    // Makes the answers travel at `baud` whatever the port was opened with (0: the opened baud).
    void setLineBaud(int baud) { lineBaud_ = baud; }
    // Seconds one byte takes on the line.
    double byteTime() const {
        const int b = lineBaud_ > 0 ? lineBaud_ : openedBaud();
        return b > 0 ? 10.0 / b : 0.0;
    }

    // Makes every port the station creates a FakePort on `bus`; `made` sees each new one
    // (and may, for example, call setLineBaud on it).
    static void installFactory(SimBus& bus, platform::VirtualClock& clock, const QList<int>& comNumbers,
                               std::function<void(FakePort*)> made = {});

private:
    void transmit(const QByteArray& bytes, double delaySec, int id);

    SimBus& bus_;
    platform::VirtualClock& clock_;
    int lineBaud_ = 0;
    quint64 generation_ = 0; // bumped at each close: bytes still on their way are dropped
    double lineFreeAt_ = 0;  // the line carries one answer at a time
    double outFreeAt_ = 0;   // and one frame of the station's at a time
};

} // namespace sim
