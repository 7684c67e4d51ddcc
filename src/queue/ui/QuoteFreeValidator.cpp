/*
 * Refuses any text that holds a double quote, CR, LF or a character above 0xFF, and accepts
 * everything else.
 */
#include "queue/ui/QuoteFreeValidator.h"

namespace queue {

QValidator::State QuoteFreeValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (c == u'"' || c == u'\r' || c == u'\n' || c.unicode() > 0xFF) return Invalid;
    return Acceptable;
}

} // namespace queue
