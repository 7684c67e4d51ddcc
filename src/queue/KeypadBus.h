#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace queue {

// What the counter keypad handlers need of the controller link: the frame
// being dispatched and its sender, the senders (each waits for its answer and
// processes events meanwhile, so other frames may be handled inside it), the
// display boards' call lines and the answer-wait flag.
class KeypadBus {
public:
    virtual ~KeypadBus() = default;

    // The accepted frame (RxBuf), STX to ETX, 17 characters. A send empties
    // it, so a handler reads its fields first.
    virtual QByteArray frame() const = 0;
    // The sender's bus address (FrameAddr).
    virtual quint8 frameAddr() const = 0;

    // A command frame to addr; data is padded on the left with "0" to 9 characters.
    virtual void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data) = 0;
    // The four-character display text of a keypad; code is not transmitted.
    virtual void SendText(quint8 addr, const QByteArray& code, const QByteArray& text) = 0;
    // Puts a call text first in the boards' three lines (the others move down).
    virtual void PushMsg(const QByteArray& text) = 0;
    // Sends the lines to the display boards.
    virtual void SendBoardLines(int nLines) = 0;
    // Sets ReplyFlag, which ends the answer wait of the poll that fetched the frame.
    virtual void setReplyFlag() = 0;
};

} // namespace queue
