#pragma once

#include "queue/TicketIssue.h"

namespace platform {
class LinePrinter;
}

namespace tickets {

class PrinterBus;
class TitleReader;

// The ticket routes over the real pieces: the title settings, the printer on
// "LPT1" and the printer boards behind the controller. Times come from the station's clock.
class TicketPrinter : public queue::TicketPrinting {
public:
    TicketPrinter(TitleReader& titles, platform::LinePrinter& lpt, PrinterBus& bus);

    bool chkLPT() override;
    bool chkPrint() override;
    bool printOnLpt(const QByteArray& num, const std::function<void()>& beforeLast) override;
    void printThroughBoard(const QByteArray& num, quint8 requester,
                           const std::function<void()>& beforeLast) override;
    void printOutOfHours(quint8 requester) override;

private:
    TitleReader& titles_;
    platform::LinePrinter& lpt_;
    PrinterBus& bus_;
};

} // namespace tickets
