/*
 * Keeps the bytes a test feeds in input_ and announces them with received(), either at once inside
 * feed() or from a zero-interval single-shot timer, so that several feeds before the event loop
 * runs give one signal. readByte() and clearInput() stop that timer once input_ is empty, so bytes
 * a reader has already taken are never announced. announce() tracks nesting so that feeds from
 * inside a received() handler can stay quiet. Each write is logged with its clock time, and
 * installFactory() routes the platform's port creation here.
 */
#include "FakeSerialPort.h"

#include "platform/Clock.h"

#include <QTimer>

#include <limits>

FakeSerialPort::FakeSerialPort(QObject* parent) : platform::SerialPort(parent), deliver_(new QTimer(this)) {
    deliver_->setSingleShot(true);
    deliver_->setInterval(0);
    // Announces only if bytes are still queued when the pending pass of the event loop comes.
    connect(deliver_, &QTimer::timeout, this, [this] {
        if (!input_.isEmpty()) announce();
    });
}

FakeSerialPort::~FakeSerialPort() = default;

bool FakeSerialPort::open(int comNumber, int baud) {
    // Reopening goes through close(), so the unread input of the earlier session is dropped.
    if (open_) close();
    // After a failed open the port is closed, and com_, baud_ and the open count keep their
    // earlier values.
    if (vanished_ || !coms_.contains(comNumber) || baud <= 0) return false;
    open_ = true;
    com_ = comNumber;
    baud_ = baud;
    ++opens_;
    return true;
}

void FakeSerialPort::close() {
    open_ = false;
    clearInput();
}

void FakeSerialPort::write(const QByteArray& bytes) {
    // Writes are logged whether or not the port is open.
    writes_.append({bytes, platform::clock().seconds()});
    if (onWrite) onWrite(bytes);
}

int FakeSerialPort::readByte() {
    if (input_.isEmpty()) return -1;
    // The cast to unsigned char makes bytes 0x80 to 0xFF come back as 128 to 255, so -1 only ever
    // means there was no input.
    const auto c = static_cast<unsigned char>(input_.at(0));
    input_.remove(0, 1);
    if (input_.isEmpty()) deliver_->stop(); // nothing left to announce
    return c;
}

void FakeSerialPort::clearInput() {
    input_.clear();
    deliver_->stop();
}

void FakeSerialPort::vanish() {
    vanished_ = true;
    if (!open_) return;
    close();
    emit lost();
}

void FakeSerialPort::feed(const QByteArray& bytes) {
    if (!open_ || bytes.isEmpty()) return;
    input_ += bytes;
    // While a received() handler runs in quiet mode, the bytes just wait in input_ for the reader.
    if (announcing_ && quietWhileReceiving_) return;
    // While the timer is pending, later feeds join the same single announcement.
    if (delivery_ == Delivery::Immediate)
        announce();
    else if (!deliver_->isActive())
        deliver_->start();
}

void FakeSerialPort::announce() {
    // Only the outermost call clears the flag, so a nested announce() leaves it set until the
    // outer handler returns.
    const bool outer = !announcing_;
    announcing_ = true;
    emit received();
    if (outer) announcing_ = false;
}

QByteArray FakeSerialPort::written() const {
    QByteArray out;
    for (const Write& w : writes_)
        out += w.bytes;
    return out;
}

double FakeSerialPort::writtenAt(qsizetype index) const {
    for (const Write& w : writes_) {
        // Walks the writes, subtracting each one's size. For writes "ab" at 1.0 and "cde" at 2.0,
        // index 3 skips the first (3 - 2 = 1), and 1 < 3 gives 2.0.
        if (index < w.bytes.size()) return w.at;
        index -= w.bytes.size();
    }
    return std::numeric_limits<double>::quiet_NaN(); // never written: compares unequal to any time
}

void FakeSerialPort::installFactory(std::function<void(FakeSerialPort*)> made) {
    // The lambda holds its own copy of `made`, so the factory outlives this call.
    platform::setSerialPortFactory([made]() -> std::unique_ptr<platform::SerialPort> {
        auto port = std::make_unique<FakeSerialPort>();
        if (made) made(port.get());
        return port;
    });
}

void FakeSerialPort::removeFactory() {
    platform::setSerialPortFactory({});
}
