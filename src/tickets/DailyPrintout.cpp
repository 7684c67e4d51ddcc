/*
 * Builds each counter's served list and prints one slip per counter on the statistics board.
 */
#include "tickets/DailyPrintout.h"

#include "tickets/Logging.h"
#include "tickets/ServedList.h"
#include "tickets/StatSlip.h"

namespace tickets {

void PrintNumber(const QList<QList<QByteArray>>& rows, StatSlipPrinter& printer) {
    // Index i prints as table i + 1; a counter with no served numbers still gets a slip with a
    // count of 0.
    for (qsizetype i = 0; i < rows.size(); ++i)
        printer.printOnBoard(StatPrinterBoard, StatSlip(int(i + 1), rows[i]));
}

void runDailyPrintout(const queue::Queues& queues, StatSlipPrinter& printer) {
    qCInfo(lcStats, "the daily statistics printout");
    QList<QList<QByteArray>> rows;
    for (int c = 1; c <= queue::CounterCount; ++c)
        rows.append(servedItems(queues.CounterQueue[c]));
    PrintNumber(rows, printer);
}

} // namespace tickets
