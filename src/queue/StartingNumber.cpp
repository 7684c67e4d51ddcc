/*
 * Trims spaces by index, then reads the digits one at a time. It refuses the text at the first
 * non-digit, or once the value passes 999.
 */
#include "queue/StartingNumber.h"

namespace queue {

std::optional<int> parseStartingNumber(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    if (first == last) return std::nullopt;

    int value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > 999) return std::nullopt; // stops before any overflow
    }
    // A zero value, such as "0" or "000", gets through the digit loop and is refused here.
    if (value < 1) return std::nullopt;
    return value;
}

} // namespace queue
