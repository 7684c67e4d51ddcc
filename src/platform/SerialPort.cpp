#include "SerialPort.h"

#include "Logging.h"
#include "SettingsStore.h"

#include <QSerialPort>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {
SerialPortFactory& factory() {
    static SerialPortFactory f;
    return f;
}
} // namespace

std::unique_ptr<SerialPort> makeSerialPort() {
    if (factory()) return factory()();
    return std::make_unique<QtSerialPort>();
}

void setSerialPortFactory(SerialPortFactory f) {
    factory() = std::move(f);
}

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent), port_(new QSerialPort(this)) {
    // Deferred to the next pass of the event loop: QSerialPort emits no new
    // readyRead while a readyRead slot is still running, and the station's
    // handlers wait (and receive) inside theirs. A zero-time timer defers like
    // a queued call, but costs no wake-up of the loop (a posted event writes
    // to the dispatcher's wake-up descriptor for every answer on the line).
    deliver_ = new QTimer(this);
    deliver_->setSingleShot(true);
    deliver_->setInterval(0);
    connect(deliver_, &QTimer::timeout, this, &SerialPort::received);
    connect(port_, &QSerialPort::readyRead, deliver_, [this] {
        if (!deliver_->isActive()) deliver_->start();
    });
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A device that vanishes (or a pseudo-terminal whose master closed)
        // reports a resource error: close our side and say so.
        if (e == QSerialPort::ResourceError && port_->isOpen()) {
            qCWarning(lcPort, "port %s lost: %s", qPrintable(escapedText(path_)),
                      qPrintable(port_->errorString()));
            port_->close();
            emit lost();
        }
    });
}

QtSerialPort::~QtSerialPort() = default;

bool QtSerialPort::open(int comNumber, int baud) {
    if (port_->isOpen()) port_->close();
    path_ = comDevicePath(comNumber);
    port_->setPortName(path_);
    port_->setBaudRate(baud);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        qCWarning(lcPort, "cannot open COM%d (%s) at %d baud: %s", comNumber, qPrintable(escapedText(path_)),
                  baud, qPrintable(port_->errorString()));
        return false;
    }
    // Pseudo-terminals refuse the modem lines; the link works without them.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clearError();
    port_->clear(QSerialPort::AllDirections);
    qCInfo(lcPort, "COM%d (%s) opened at %d baud", comNumber, qPrintable(escapedText(path_)), baud);
    return true;
}

void QtSerialPort::close() {
    if (port_->isOpen()) qCInfo(lcPort, "port %s closed", qPrintable(escapedText(path_)));
    if (port_->isOpen()) port_->close();
}

bool QtSerialPort::isOpen() const {
    return port_->isOpen();
}

void QtSerialPort::write(const QByteArray& bytes) {
    if (!port_->isOpen()) return;
    // Straight to the device while nothing waits before it: QSerialPort's own
    // write switches its write notifier on and off, which wakes the event loop
    // twice for every frame. What the device does not take at once (or an
    // error) goes through QSerialPort, which queues the rest or reports it.
    qsizetype done = 0;
    if (port_->bytesToWrite() == 0) {
        const int fd = int(port_->handle());
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    if (done == bytes.size()) return;
    port_->write(bytes.constData() + done, bytes.size() - done);
    port_->flush();
}

int QtSerialPort::bytesAvailable() const {
    return port_->isOpen() ? int(port_->bytesAvailable()) : 0;
}

int QtSerialPort::readByte() {
    char c;
    if (!port_->isOpen() || !port_->getChar(&c)) return -1;
    // Everything read already: the pending delivery has nothing left to say.
    if (port_->bytesAvailable() == 0) deliver_->stop();
    return static_cast<unsigned char>(c);
}

void QtSerialPort::clearInput() {
    if (port_->isOpen()) port_->clear(QSerialPort::Input);
}

} // namespace platform
