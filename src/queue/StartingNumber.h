#pragma once

#include <QString>

#include <optional>

namespace queue {

// The starting number typed in the reset dialog: leading and trailing spaces
// are ignored; the rest must be ASCII digits only with a value of 1..999.
// Anything else gives no number.
std::optional<int> parseStartingNumber(const QString& text);

} // namespace queue
