/*
 * Implements the queue's ticket printing over the title settings, the parallel-port printer and
 * the printer boards. Every ticket takes the current titles and the clock's wall time at the
 * moment of the call.
 */
#include "tickets/TicketPrinter.h"

#include "tickets/TicketText.h"
#include "tickets/TitleReader.h"

#include "platform/Clock.h"

namespace tickets {

TicketPrinter::TicketPrinter(TitleReader& titles, platform::LinePrinter& lpt, PrinterBus& bus)
    : titles_(titles), lpt_(lpt), bus_(bus) {}

// Whether each route is used comes from the title settings.
bool TicketPrinter::chkLPT() {
    return titles_.chkLPT();
}

bool TicketPrinter::chkPrint() {
    return titles_.chkPrint();
}

bool TicketPrinter::printOnLpt(const QByteArray& num, const std::function<void()>& beforeLast) {
    return Print_Char(lpt_, num, titles_.titles(), platform::clock().wallNow(), beforeLast);
}

void TicketPrinter::printThroughBoard(const QByteArray& num, quint8 requester,
                                      const std::function<void()>& beforeLast) {
    PrintDirect(bus_, requester, Build_Print_Char(num, titles_.titles(), platform::clock().wallNow()),
                beforeLast);
}

void TicketPrinter::printOutOfHours(quint8 requester) {
    // The notice carries no titles, only the time.
    PrintDirect(bus_, requester, Print_OutTime(platform::clock().wallNow()));
}

} // namespace tickets
