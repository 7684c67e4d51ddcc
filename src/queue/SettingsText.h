#pragma once

#include "platform/TextLines.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reading and writing the settings files of the setup windows: plain text,
// one value per line ending in CR LF, texts between double quotes, list heads
// bare. Characters are stored one byte each (Latin-1), so fixed widths stay
// fixed and bytes written by earlier versions come back unchanged.
namespace queue {

// Longest part of a line that is kept, and the most bytes read from a file;
// anything beyond is passed over, so a damaged file costs neither memory nor time.
constexpr qsizetype MaxSettingsLine = 8 * 1024;
constexpr qint64 MaxSettingsFileBytes = 4 * 1024 * 1024;

// The lines of a settings file within `limits`. The file is opened without
// blocking and only when it is a regular file. Nothing when the file does not
// exist, or when it cannot be read: that is logged with the file and why.
std::optional<platform::TextLines> readSettingsFile(const QString& path, const platform::LineLimits& limits);

// The first `maxLines` lines of the file; CR LF, a lone CR and a lone LF each
// end a line. Nothing when the file does not exist or cannot be read.
std::optional<QList<QByteArray>> readSettingsLines(const QString& path, int maxLines);

// The text a line holds: what stands between its opening quote and the next;
// without a closing quote the rest of the line; without an opening quote the
// line (trimmed) up to any quote.
QString textValue(const QByteArray& line);
// The bare whole number of a line (optional sign, surrounding spaces), or nothing.
std::optional<int> bareNumber(const QByteArray& line);

// One line holding `text` between quotes. A quote, CR or LF (which the format
// cannot hold) and a character beyond one byte are written as '?'.
QByteArray quotedLine(const QString& text);
QByteArray bareLine(int number);

// Replaces the program folder's file `name` with `bytes` in one step. A file
// that cannot be written is logged and reported to the operator in one
// message naming it; the answer is false then.
bool saveSettingsFile(const QString& name, const QByteArray& bytes);

} // namespace queue
