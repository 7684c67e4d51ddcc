#pragma once

#include <QValidator>

namespace queue {

// For boxes whose text is stored between double quotes in one-byte text: a
// double quote, a line end or a character beyond one byte is refused as it
// is typed or pasted, since the file could not hold it.
class QuoteFreeValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace queue
