#include "tickets/LinkBus.h"

#include "link/Link.h"

namespace tickets {

QByteArray LinkBus::RxBuf() const {
    return link_.rx.RxBuf;
}

quint8 LinkBus::FrameAddr() const {
    return link_.rx.FrameAddr;
}

void LinkBus::SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                      const std::function<void()>& sent) {
    link_.SendCmd(addr, code, data9, sent);
}

void LinkBus::Delay(double seconds) {
    link_.Delay(seconds);
}

void LinkBus::SetReplyFlag() {
    link_.ReplyFlag = true;
}

} // namespace tickets
