#pragma once

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>

#include <functional>

class QTimer;

// A serial port that tests drive. It opens the COM numbers it is told exist,
// logs every write (also writes to a closed port, so a test sees them), queues
// the bytes a test feeds it for reading, and says so with received() as the
// real port does: from the next pass of the event loop, once for everything
// fed until then, and not at all when a reader has taken it all meanwhile.
class FakeSerialPort : public platform::SerialPort {
    Q_OBJECT
public:
    enum class Delivery {
        EventLoop, // received() from a zero-time timer, like the real port
        Immediate, // received() inside feed()
    };
    struct Write {
        QByteArray bytes;
        double at; // platform::clock().seconds() at the write
    };

    explicit FakeSerialPort(QObject* parent = nullptr);
    ~FakeSerialPort() override;

    // Closes first when open; fails for a COM number that does not exist, a
    // baud of 0 or less, and while the device is gone.
    bool open(int comNumber, int baud) override;
    void close() override; // drops the unread input
    bool isOpen() const override { return open_; }
    void write(const QByteArray& bytes) override;
    int bytesAvailable() const override { return int(input_.size()); }
    int readByte() override;
    void clearInput() override;

    // COM numbers that open (default: 2 only).
    void setAvailableComs(const QList<int>& comNumbers) { coms_ = comNumbers; }
    // The device goes away: the port closes, lost() is emitted, and open()
    // fails until reappear().
    void vanish();
    void reappear() { vanished_ = false; }

    // Bytes arrive from the line (dropped while closed).
    void feed(const QByteArray& bytes);
    void setDelivery(Delivery delivery) { delivery_ = delivery; }
    // Like QSerialPort's readyRead: bytes fed while received() is still being
    // handled are queued but not announced (the reader must fetch them itself).
    void setQuietWhileReceiving(bool quiet) { quietWhileReceiving_ = quiet; }

    // Everything written so far, in one piece.
    QByteArray written() const;
    // Every write call, with its time.
    const QList<Write>& writes() const { return writes_; }
    // Time of the write that carried byte `index` of written().
    double writtenAt(qsizetype index) const;
    void clearWritten() { writes_.clear(); }
    // Called after each write has been logged.
    std::function<void(const QByteArray& bytes)> onWrite;

    // The last successful open's COM number and baud (kept after close), and
    // how many opens succeeded.
    int openedCom() const { return com_; }
    int openedBaud() const { return baud_; }
    int openCount() const { return opens_; }

    // Makes every port the code under test creates a FakeSerialPort; `made`
    // sees each new one (to keep it or set it up).
    static void installFactory(std::function<void(FakeSerialPort*)> made = {});
    // Back to the real serial port.
    static void removeFactory();

private:
    void announce();

    QList<int> coms_{2};
    bool open_ = false;
    bool vanished_ = false;
    int com_ = 0;
    int baud_ = 0;
    int opens_ = 0;
    QByteArray input_;
    QList<Write> writes_;
    Delivery delivery_ = Delivery::EventLoop;
    bool quietWhileReceiving_ = false;
    bool announcing_ = false;
    QTimer* deliver_;
};
