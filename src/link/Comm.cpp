#include "Comm.h"

#include "link/Logging.h"

#include <limits>

namespace bus {

Comm::Comm() : port_(platform::makeSerialPort()) {}

Comm::~Comm() = default;

int Comm::baudForIndex(qint32 speedIndex) {
    // Doubling 150 once for each index value from 0 up to the index (none for
    // a negative index); 0 once the rate no longer fits in 32 bits.
    qint64 baud = 150;
    for (qint32 i = 0; i <= speedIndex; ++i) {
        baud *= 2;
        if (baud > std::numeric_limits<qint32>::max()) return 0;
    }
    return int(baud);
}

bool Comm::OpenPort() {
    const int baud = baudForIndex(PortSpeed);
    if (port_->isOpen()) port_->close();
    appliedCom_ = ComPort + 1;
    if (baud > 0) appliedBaud_ = baud; // a rate that cannot be set is never applied
    if (ComPort < 0 || baud <= 0) {
        qCWarning(lcPort, "port setting not usable: port index %d, speed index %d", ComPort, PortSpeed);
        PortOpened = false;
        portChanged();
        return false;
    }
    if (!port_->open(appliedCom_, appliedBaud_)) { // the port says why, with its device path
        PortOpened = false;
        portChanged();
        return false;
    }
    port_->clearInput();
    PortOpened = true;
    portChanged();
    return true;
}

bool Comm::ClosePort() {
    if (!port_->isOpen()) return false;
    port_->close();
    PortOpened = false;
    portChanged();
    return true;
}

void Comm::keepAppliedPair() {
    appliedCom_ = ComPort + 1;
    const int baud = baudForIndex(PortSpeed);
    if (baud > 0) appliedBaud_ = baud;
    portChanged();
}

bool Comm::reopenDirect() {
    if (port_->isOpen()) port_->close();
    const bool opened = port_->open(appliedCom_, appliedBaud_);
    portChanged();
    return opened;
}

void Comm::portChanged() {
    if (changed_) changed_();
}

void Comm::SendString(const QByteArray& s) {
    if (s.isEmpty() || !port_->isOpen()) return;
    port_->write(s);
    if (!log_) return;
    if (s.at(0) == '\x02') log_->clearSendLog();
    log_->appendSendLog(s);
}

} // namespace bus
