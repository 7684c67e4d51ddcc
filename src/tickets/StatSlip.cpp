/*
 * Formats one table's served items as printer text: a header with the count, six items per line,
 * and a closing cut command.
 */
#include "tickets/StatSlip.h"

namespace tickets {

QByteArray StatSlip(int row, const QList<QByteArray>& items) {
    QByteArray out;
    out.reserve(32 + items.size() * 36);
    out += "| Table ";
    out += QByteArray::number(row);
    out += " : ";
    out += QByteArray::number(items.size());
    out += "\r\n| ";
    for (qsizetype k = 1; k <= items.size(); ++k) {
        out += items[k - 1];
        out += ';';
        // Exactly six items therefore leave an empty line before the closing bar.
        if (k % 6 == 0) out += "\r\n| ";
    }
    out += " |\r\n";
    out += QByteArray("\x1D\x56\x42\x05\r\n", 6);
    return out;
}

} // namespace tickets
