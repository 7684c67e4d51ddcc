#pragma once

#include "FrameParser.h"
#include "SimFrame.h"
#include "SimPrinter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <deque>
#include <functional>

namespace sim {

// The devices of the controller bus as the station sees them: ticket keypads
// FF and AA with their printer boards FE and FD, counter keypads 01 to 04 and
// the display boards "0002", "0003", "0004". It takes the bytes the station
// writes, records every frame, and answers the way the devices do: a keypad
// answers a poll ("EE") with the frame scripted for it, else with its idle
// answer; other frames get the acknowledgement configured for their device.
// The bus knows no transport: a FakePort (virtual time) or a PtyBus (a
// pseudo-terminal, real time) carries its bytes.
class SimBus : public QObject {
    Q_OBJECT
public:
    static constexpr quint8 KeypadFF = 0xFF, KeypadAA = 0xAA, PrinterFE = 0xFE, PrinterFD = 0xFD;

    // How the transport sends bytes to the station: after `delaySec`, then at its own pace.
    // It reports the moment the last byte reached the station's side with noteDelivered(id, time).
    using Transmitter = std::function<void(const QByteArray& bytes, double delaySec, int id)>;

    explicit SimBus(QObject* parent = nullptr);

    // ---- transport side
    void setTransmitter(Transmitter t) { transmit_ = std::move(t); }
    // The clock that stamps frames and answers (default: steadySeconds()).
    void setTimeSource(std::function<double()> now) { now_ = std::move(now); }
    double now() const { return now_(); }
    // Bytes the station wrote.
    void receive(const QByteArray& bytes);
    void noteDelivered(int id, double time);
    // A monotonic real clock in seconds, shared by PtyBus and the tests that read its stamps.
    static double steadySeconds();

    // ---- configuration
    // Seconds between the end of a frame and the first byte of the answer (default 0.005).
    void setLatency(double sec) { latency_ = sec; }
    double latency() const { return latency_; }
    bool isKeypad(int addr) const;
    // What keypad `addr` answers to a poll when nothing is scripted (default "XC", "000000000").
    void setIdleAnswer(quint8 addr, const QByteArray& code, const QByteArray& data9);
    // What keypad or printer board `addr` answers to any frame but a poll; an empty
    // code keeps it silent (default: keypads "XC", printer boards silent).
    void setAck(quint8 addr, const QByteArray& code, const QByteArray& data9 = "000000000");
    // Raw bytes a display board sends back for each board frame (default: nothing).
    void setBoardAck(const QByteArray& dest4, const QByteArray& raw);
    // A silent device answers nothing at all, not even a scripted frame (kept for later).
    void setSilent(quint8 addr, bool silent);
    bool isSilent(quint8 addr) const { return silent_.contains(addr); }

    // ---- script: each call queues one answer for the next poll of that keypad
    // "0B": bit k-1 of `bitmap` is key k (keys 1..8 in the low byte, 9 and 10 in bits 8 and 9).
    void pressTicketKeys(quint8 addr, quint16 bitmap);
    void pressNext(int counter);                                                           // "02"
    void pressFinish(int counter, const QByteArray& num4);                                 // "04"
    void pressTransfer(int counter, const QByteArray& targetHex2, const QByteArray& num4); // "03"
    void pressRecall(int counter, const QByteArray& num4);                                 // "CA"
    void reportNumber(int counter, const QByteArray& tag2, const QByteArray& num4);        // "01"
    void keypadIdle(int counter);                                                          // "00"
    void queueAnswer(quint8 addr, const QByteArray& code, const QByteArray& data9);
    // Any bytes at all (noise, an overlong frame, several frames) as the next answer to a poll of `addr`.
    void queueRawAnswer(quint8 addr, const QByteArray& bytes);
    int pendingAnswers(quint8 addr) const;
    // The next answer to a poll of `addr` carries wrong check digits.
    void answerWithBadChecksum(quint8 addr);
    // The next answer to a poll of `polledAddr` carries `otherAddr` (with right check digits).
    void answerFromAddress(quint8 polledAddr, quint8 otherAddr);
    // Puts bytes on the line now, whatever the station is doing.
    void sendRaw(const QByteArray& bytes);

    // ---- record
    const QList<SimFrame>& frames() const { return frames_; }
    QList<SimFrame> polls() const;
    const QList<SimAnswer>& answers() const { return answers_; }
    // What the printer boards FE and FD printed, in order.
    const QList<PrintJob>& printed() const { return printed_; }
    int noiseBytes() const { return parser_.noiseBytes(); }
    void clearRecord();

    // The data of a keypad's answer frame.
    static QByteArray numberData(const QByteArray& num4);

signals:
    void frameReceived(const sim::SimFrame& frame);
    void answerDelivered(const sim::SimAnswer& answer);
    void ticketPrinted(const sim::PrintJob& job);

private:
    struct Scripted {
        QByteArray code, data, raw; // raw set: sent as it is
    };
    struct Ack {
        QByteArray code, data;
    };

    void handle(const SimFrame& f);
    void answerPoll(quint8 addr);
    void answerAck(quint8 addr);
    void print(quint8 board, const SimFrame& f);
    int send(const QByteArray& bytes, double delaySec, int polledAddr, bool acceptable);

    Transmitter transmit_;
    std::function<double()> now_;
    FrameParser parser_;
    double latency_ = 0.005;
    QHash<quint8, Ack> idle_;
    QHash<quint8, Ack> ack_;
    QHash<QByteArray, QByteArray> boardAck_;
    QSet<quint8> silent_;
    QHash<quint8, std::deque<Scripted>> script_;
    QSet<quint8> badCheckNext_;
    QHash<quint8, quint8> otherAddrNext_;
    QList<SimFrame> frames_;
    QList<SimAnswer> answers_;
    QHash<quint8, PrinterBoard> printers_;
    QList<PrintJob> printed_;
    int nextId_ = 1;
};

} // namespace sim
