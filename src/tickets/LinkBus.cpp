/*
 * Adapts one bus::Link to the ticket, printer and keypad interfaces by forwarding each call to it.
 * The frame, the sender and the reply flag all live in that link, which must outlive this object.
 */
#include "tickets/LinkBus.h"

#include "link/BoardText.h"
#include "link/Link.h"

namespace tickets {

QByteArray LinkBus::RxBuf() const {
    return link_.rx.RxBuf;
}

quint8 LinkBus::FrameAddr() const {
    return link_.rx.FrameAddr;
}

void LinkBus::SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                      const std::function<void()>& beforeWrite) {
    link_.SendCmd(addr, code, data9, beforeWrite);
}

void LinkBus::Delay(double seconds) {
    link_.Delay(seconds);
}

void LinkBus::SetReplyFlag() {
    // Only ever sets the flag; nothing here clears it.
    link_.ReplyFlag = true;
}

void LinkBus::SendText(quint8 addr, const QByteArray& code, const QByteArray& text) {
    link_.SendText(addr, code, text);
}

void LinkBus::PushMsg(const QByteArray& text) {
    link_.board().PushMsg(text);
}

void LinkBus::SendBoardLines(int nLines) {
    link_.SendBoardLines(nLines);
}

} // namespace tickets
