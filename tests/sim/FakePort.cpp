/*
 * Carries bytes between the station's serial port and a SimBus in virtual time. `open` points the
 * bus's time source at the VirtualClock and routes the bus's answers to `transmit`. `write` hands
 * each frame to the bus once its last byte would have crossed the line, and `transmit` feeds
 * answer bytes one by one. Every delivery is a call scheduled on the clock; it does nothing once
 * the port is gone (QPointer) or has been closed or destroyed since it was scheduled
 * (generation_).
 */
#include "FakePort.h"

#include "SimBus.h"

#include <QPointer>

#include <algorithm>

namespace sim {

FakePort::FakePort(SimBus& bus, platform::VirtualClock& clock, QObject* parent)
    : FakeSerialPort(parent), bus_(bus), clock_(clock) {}

FakePort::~FakePort() {
    ++generation_;
}

// The line-free times restart at the present, so a busy line from an earlier session does not
// delay the new one.
bool FakePort::open(int comNumber, int baud) {
    if (!FakeSerialPort::open(comNumber, baud)) return false;
    lineFreeAt_ = clock_.seconds();
    outFreeAt_ = clock_.seconds();
    platform::VirtualClock* clock = &clock_;
    bus_.setTimeSource([clock] { return clock->seconds(); });
    QPointer<FakePort> self(this);
    bus_.setTransmitter([self](const QByteArray& bytes, double delaySec, int id) {
        if (self) self->transmit(bytes, delaySec, id);
    });
    return true;
}

void FakePort::close() {
    // A close without an open port leaves pending deliveries alone.
    if (isOpen()) ++generation_;
    FakeSerialPort::close();
}

void FakePort::write(const QByteArray& bytes) {
    FakeSerialPort::write(bytes);
    if (!isOpen() || bytes.isEmpty()) return;
    const double now = clock_.seconds();
    // 10 bits per byte: at 9600 baud one byte takes about 1.04 ms, so a 10-byte frame takes about
    // 10.4 ms.
    const double step = 10.0 / openedBaud(); // the station's side always runs at the opened speed
    // A write that comes while an earlier one is still on the line starts after it.
    outFreeAt_ = std::max(now, outFreeAt_) + step * double(bytes.size());
    QPointer<FakePort> self(this);
    const quint64 gen = generation_;
    // The bus gets the whole frame at once, at the time its last byte arrives.
    clock_.schedule(outFreeAt_ - now, [self, gen, bytes] {
        if (self && self->generation_ == gen) self->bus_.receive(bytes);
    });
}

void FakePort::transmit(const QByteArray& bytes, double delaySec, int id) {
    if (!isOpen() || bytes.isEmpty()) return;
    const double now = clock_.seconds();
    // The answer starts after the bus's delay (a negative delay counts as 0), but never before the
    // previous answer has finished.
    const double start = std::max(now + std::max(0.0, delaySec), lineFreeAt_);
    const double step = byteTime();
    lineFreeAt_ = start + step * double(bytes.size());
    QPointer<FakePort> self(this);
    const quint64 gen = generation_;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool last = i == bytes.size() - 1;
        // Byte i arrives once fully sent, at start + (i + 1) * step.
        const double at = start + step * double(i + 1);
        clock_.schedule(at - now, [self, gen, c, last, id] {
            if (!self || self->generation_ != gen) return;
            self->feed(QByteArray(1, c));
            // The bus learns at what time its answer `id` was fully delivered.
            if (last) self->bus_.noteDelivered(id, self->clock_.seconds());
        });
    }
}

void FakePort::installFactory(SimBus& bus, platform::VirtualClock& clock, const QList<int>& comNumbers,
                              std::function<void(FakePort*)> made) {
    SimBus* b = &bus;
    platform::VirtualClock* c = &clock;
    // The factory keeps raw pointers to the bus and clock, so both must outlive every port it
    // makes. Each port offers exactly `comNumbers`, and `made` runs before the port is handed out.
    platform::setSerialPortFactory([b, c, comNumbers, made]() -> std::unique_ptr<platform::SerialPort> {
        auto port = std::make_unique<FakePort>(*b, *c);
        port->setAvailableComs(comNumbers);
        if (made) made(port.get());
        return port;
    });
}

} // namespace sim
