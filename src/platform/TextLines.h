#pragma once

#include <QByteArray>
#include <QList>

#include <limits>

class QIODevice;

namespace platform {

class RegularFile;

// How far a loader reads a text file: so many lines, so many bytes kept of a
// line (the rest of a longer line is skipped), so many bytes in all. A damaged
// or endless file then costs no more than the format needs.
struct LineLimits {
    int maxLines = std::numeric_limits<int>::max();
    qsizetype maxKept = std::numeric_limits<qsizetype>::max();
    qint64 maxBytes = std::numeric_limits<qint64>::max();
};

// Lines as a loader reads them. Lines end at CR LF, CR or LF; the last line
// may lack its end.
struct TextLines {
    QList<QByteArray> lines;
    // cut[i]: line i was longer than maxKept and only its start is kept.
    QList<bool> cut;
    // Reading stopped at maxBytes.
    bool byteLimitReached = false;
    // The last line had no line end (at the end of the file, or where reading stopped).
    bool lastUnterminated = false;
    // A read failed (an I/O error); the lines hold what came before it.
    bool readFailed = false;
};

TextLines readTextLines(QIODevice& device, const LineLimits& limits);
TextLines readTextLines(RegularFile& file, const LineLimits& limits);
TextLines splitTextLines(const QByteArray& bytes, const LineLimits& limits);

// The value a settings line holds: what stands between its first two double
// quotes; without quotes the whole line. A line with a single quote has lost
// one of its two: a quote that ends the line closed the value, which then runs
// from the line's start; any other quote opened it, and the value is the rest
// of the line.
QByteArray quotedValue(const QByteArray& line);

} // namespace platform
