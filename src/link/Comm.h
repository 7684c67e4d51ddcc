#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace bus {

// Echo of sent characters (the main window's send log).
class SendLog {
public:
    virtual ~SendLog() = default;
    virtual void clearSendLog() = 0;
    virtual void appendSendLog(const QByteArray& text) = 0;
};

// The station's serial link to the controller bus: the port, its number and
// speed indexes, and the three operations OpenPort, ClosePort and SendString.
class Comm {
public:
    Comm();
    ~Comm();

    // Index of the port in the port list; the COM number is ComPort + 1.
    qint32 ComPort = 1;
    // Index into the speed list 0..7; baud = 150 * 2^(PortSpeed + 1).
    qint32 PortSpeed = 1;
    // The port is open as far as OpenPort and ClosePort know (only the port dialog reads it).
    bool PortOpened = false;

    // 150 doubled once per index value 0..speedIndex (150 for a negative index);
    // 0 for an index whose rate does not fit in 32 bits, which OpenPort refuses.
    static int baudForIndex(qint32 speedIndex);

    // Configures and opens the port with ComPort and PortSpeed (closing it first when open).
    bool OpenPort();
    // Closes the port when it is open (true); false and nothing changes when it is closed.
    bool ClosePort();
    // Writes s when the port is open and echoes it into the send log; nothing when closed.
    void SendString(const QByteArray& s);

    // Start closes and reopens the port directly, with the settings OpenPort last applied.
    bool reopenDirect();
    // Makes ComPort and PortSpeed the settings Start reopens with, without
    // opening anything (after a failed apply has put the previous pair back).
    void keepAppliedPair();
    // Called after every open and close by the operations above, and after
    // keepAppliedPair (the main window's caption follows). May be empty.
    void setPortChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    bool isOpen() const { return port_ && port_->isOpen(); }
    // Seconds `bytes` characters take on the line at the speed the port was
    // last opened with: 10 bits each (start, 8 data, stop).
    double lineSeconds(qsizetype bytes) const {
        return appliedBaud_ > 0 ? double(bytes) * 10.0 / appliedBaud_ : 0.0;
    }
    platform::SerialPort& port() { return *port_; }

    // Echo of sent characters: cleared at each STX, then appended. May be null.
    void setSendLog(SendLog* log) { log_ = log; }
    SendLog* sendLog() const { return log_; }

private:
    void portChanged();

    std::unique_ptr<platform::SerialPort> port_;
    SendLog* log_ = nullptr;
    std::function<void()> changed_;
    int appliedCom_ = 2;
    int appliedBaud_ = 600;
};

} // namespace bus
