#pragma once

#include "Receiver.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <functional>

namespace bus {

class BoardText;
class Comm;
class LinkEvents;
class MessageHandlers;

// The controller link at run time: sends frames character by character through
// the port, waits for each answer, receives characters from the port and
// dispatches accepted frames to the queue engine's handlers. Every wait runs
// on the station's clock and processes events, so reception and the handlers
// (which send and wait in turn) run nested inside it.
class Link : public QObject {
    Q_OBJECT
public:
    Link(Comm& comm, BoardText& board, QObject* parent = nullptr);
    ~Link() override;

    // Board frame fields.
    QByteArray LongType = "0";
    QByteArray LongSrc = "FFFF";
    QByteArray LongDest = "0001";
    // An answer arrived since the sending of the current frame began.
    bool ReplyFlag = false;
    // Clock value (platform::clock().seconds()) at which the current wait ends.
    double AckDeadline = 0;
    // Missed polls of counter keypad n, n = 1 to 4 (index 0 unused).
    std::array<quint8, 5> NoAnswer{};
    // Receive state: RxBuf, RxBusy, FrameOK, FrameAddr, PollAddr and the receive log.
    Receiver rx;

    // Views and handlers; either may be null.
    void setEvents(LinkEvents* events) { events_ = events; }
    LinkEvents* events() const { return events_; }
    void setHandlers(MessageHandlers* handlers) { handlers_ = handlers; }

    Comm& comm() { return comm_; }
    BoardText& board() { return board_; }

    // Link state at start-up: board frame fields, RxBusy and FrameOK cleared.
    void InitLink();
    // Waits sec seconds processing events; returns at once for sec <= 0.
    void Delay(double sec);

    // The send-and-wait step: true when an answer arrived within the wait.
    bool SendFrame(const QByteArray& frame);
    bool SendFrameLong(const QByteArray& frame);

    // False without sending when the port is closed. `beforeWrite`, when given, runs
    // just before the frame goes out (ahead of any pause for a frame that is arriving),
    // and only when the port is open to take it.
    bool SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data,
                 const std::function<void()>& beforeWrite = {});
    // Keypad display text; code is not sent. False without sending when the port is closed.
    bool SendText(quint8 addr, const QByteArray& code, const QByteArray& text);
    // Board frame to LongDest. False without sending when the port is closed.
    bool SendLong(const QByteArray& hdr, const QByteArray& data);
    // Poll: code "EE", data filled or cut to 7 characters.
    bool AskCPU(quint8 addr, const QByteArray& data);
    // Sends BoardLines to boards 0002 and 0003 (nLines >= 2) and 0004 (nLines == 3).
    void SendBoardLines(int nLines);

    // Receive event of the port: reads the waiting bytes one at a time and handles each.
    void MSComm_OnComm();
    // Dispatch of an accepted frame: ReplyFlag set, then ProcessFrame.
    void RunFrame();
    // Lamps, missed-poll count and dispatch of the accepted frame in RxBuf.
    void ProcessFrame();

    // Most dispatches running inside one another; a frame accepted deeper than
    // this ends the answer wait but is not dispatched.
    static constexpr int MaxDispatchDepth = 16;

private:
    bool sendAndWait(const QByteArray& frame, const std::function<void()>& beforeWrite = {});
    void waitUntilDeadline(const std::function<double()>& deadline, const std::function<bool()>& done);
    void pumpInput();
    void dispatch(FrameHandler handler);

    Comm& comm_;
    BoardText& board_;
    LinkEvents* events_ = nullptr;
    MessageHandlers* handlers_ = nullptr;
    int dispatchDepth_ = 0; // ProcessFrame runs nested this deep
};

} // namespace bus
