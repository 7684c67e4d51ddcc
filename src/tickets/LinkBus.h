#pragma once

#include "queue/TicketIssue.h"
#include "tickets/TicketText.h"

namespace bus {
class Link;
}

namespace tickets {

// The controller link as ticket issue and the printing see it.
class LinkBus : public queue::TicketLink, public PrinterBus {
public:
    explicit LinkBus(bus::Link& link) : link_(link) {}

    QByteArray RxBuf() const override;
    quint8 FrameAddr() const override;
    void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                 const std::function<void()>& sent) override;
    void Delay(double seconds) override;
    void SetReplyFlag() override;

private:
    bus::Link& link_;
};

} // namespace tickets
