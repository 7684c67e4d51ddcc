#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QSerialPort;
class QTimer;

namespace platform {

// The one serial port of the station: no parity, 8 data bits, 1 stop bit, no
// flow control, DTR and RTS raised while open. received() says, from the
// event loop, that bytes came in (it is not emitted when a reader has taken
// them all meanwhile); each readByte() takes one of them.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    // Opens "COM comNumber" at `baud`; false when there is no such port or it is in use.
    virtual bool open(int comNumber, int baud) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual int bytesAvailable() const = 0;
    // One received byte (0..255), or -1 when none waits.
    virtual int readByte() = 0;
    // Empties the input buffer.
    virtual void clearInput() = 0;

signals:
    void received();
    // The port went away under us (device unplugged, pseudo-terminal closed).
    void lost();
};

// QSerialPort behind the interface; "COM n" maps through the settings store.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject* parent = nullptr);
    ~QtSerialPort() override;
    bool open(int comNumber, int baud) override;
    void close() override;
    bool isOpen() const override;
    void write(const QByteArray& bytes) override;
    int bytesAvailable() const override;
    int readByte() override;
    void clearInput() override;

private:
    QSerialPort* port_;
    QTimer* deliver_;
    QString path_; // the device path as opened (QSerialPort's port name drops its folder)
};

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;
// The station makes its port through this; tests install a fake.
std::unique_ptr<SerialPort> makeSerialPort();
void setSerialPortFactory(SerialPortFactory factory); // empty restores QtSerialPort

} // namespace platform
