#pragma once

#include <QByteArray>

#include <functional>

namespace bus {

// What an accepted frame's code is dispatched to.
enum class FrameHandler {
    None, // code outside the table: the receive state is reset
    OnKeypadReady,
    OnNumberReport,
    OnNextKey,
    OnTransferKey,
    OnFinishKey,
    OnTicketKeys,
    OnIgnoredCode,
    OnRecallKey,
    OnAckXC,
};

// The handler of a 2-character message code, looked up in the order of the code table.
FrameHandler handlerForCode(const QByteArray& code);

// The receive state machine: collects characters into a frame, keeps the
// receive log whose length takes part in the framing, and checks a frame as
// its ETX arrives. No I/O; the link feeds it one character at a time.
class Receiver {
public:
    // Characters collected since the last reset (STX first while a frame is assembled).
    QByteArray RxBuf;
    // An STX has arrived and its frame has not ended.
    bool RxBusy = false;
    // A frame passed CheckFrame and waits for RunFrame.
    bool FrameOK = false;
    // Address of the frame being dispatched.
    quint8 FrameAddr = 0;
    // Address of the station being polled; only its frames are accepted.
    quint8 PollAddr = 0;

    // The receive log (every received character since the last STX or clearing).
    const QByteArray& log() const { return log_; }
    // Empties the receive log (the polling loop does so at each cycle).
    void clearLog();
    // Told the new log text whenever the log changes.
    std::function<void(const QByteArray&)> logChanged;

    // RxBusy and FrameOK cleared, RxBuf emptied.
    void ResetRx();
    // The acceptance test on RxBuf as ETX arrives (ETX not yet appended): the sum of
    // characters 2 to n-2 plus the last two read as hex is a multiple of 256 and
    // characters 2-3 read as hex equal PollAddr. Never throws; bad input gives false.
    bool CheckFrame() const;

    // Handles one received character. Returns true when it completed an accepted
    // frame: FrameOK is then set and ETX appended to RxBuf, and RunFrame is due.
    bool handleChar(char c);

private:
    void setLog(const QByteArray& text);
    void appendLog(char c);

    QByteArray log_;
};

} // namespace bus
