#pragma once

#include "queue/Queues.h"
#include "tickets/StatSlipPrinter.h"

#include <QByteArray>
#include <QList>

namespace tickets {

// Prints the statistics printout of each row, titled by its row number 1..4,
// on printer board 1, one row after the other.
void PrintNumber(const QList<QList<QByteArray>>& rows, StatSlipPrinter& printer);

// The daily printout: the lists of counters 1..4 as the queues hold them now.
void runDailyPrintout(const queue::Queues& queues, StatSlipPrinter& printer);

} // namespace tickets
