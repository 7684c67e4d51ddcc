#pragma once

#include <QByteArray>
#include <QList>

namespace tickets {

// The statistics printout of one row of the served-number list:
//
//   "| Table <row> : <count>" CR LF
//   "| " then each item followed by ";", with CR LF "| " after every sixth
//   " |" CR LF
//   GS V 66 5 (feed 5 past the cutter and cut partially), CR LF
QByteArray StatSlip(int row, const QList<QByteArray>& items);

} // namespace tickets
