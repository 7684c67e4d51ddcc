#pragma once

#include "queue/KeypadBus.h"
#include "queue/TicketIssue.h"
#include "tickets/TicketText.h"

namespace bus {
class Link;
}

namespace tickets {

// The controller link as ticket issue, the printing and the counter keypad handlers see it.
class LinkBus : public queue::TicketLink, public PrinterBus, public queue::KeypadBus {
public:
    explicit LinkBus(bus::Link& link) : link_(link) {}

    QByteArray RxBuf() const override;
    quint8 FrameAddr() const override;
    void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                 const std::function<void()>& beforeWrite) override;
    void Delay(double seconds) override;
    void SetReplyFlag() override;

    // The same frame, sender and reply flag under the counter handlers' names.
    QByteArray frame() const override { return RxBuf(); }
    quint8 frameAddr() const override { return FrameAddr(); }
    void setReplyFlag() override { SetReplyFlag(); }
    void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data) override {
        SendCmd(addr, code, data, {});
    }
    void SendText(quint8 addr, const QByteArray& code, const QByteArray& text) override;
    void PushMsg(const QByteArray& text) override;
    void SendBoardLines(int nLines) override;

private:
    bus::Link& link_;
};

} // namespace tickets
