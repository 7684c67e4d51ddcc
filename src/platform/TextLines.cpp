/*
 * Splits a byte stream into lines ending at CR LF, CR or LF, within LineLimits. Splitter is fed
 * blocks in order and holds the open line and a pending CR between blocks; finish() must follow
 * the last block to close a line that has no end. readLines pulls blocks from a reader until a
 * limit or the end, while splitTextLines feeds one buffer at once. quotedValue stands apart and
 * only takes the value out of a single line.
 */
#include "TextLines.h"

#include "RegularFile.h"

#include <QIODevice>

namespace platform {

namespace {

class Splitter {
public:
    explicit Splitter(const LineLimits& limits) : limits_(limits) {}

    bool full() const { return out.lines.size() >= limits_.maxLines; }

    // Takes bytes until the line limit is reached.
    void feed(const char* data, qint64 n) {
        for (qint64 i = 0; i < n && !full(); ++i) {
            const char c = data[i];
            // A pending CR carries across feed calls, so a CR LF split between two blocks still
            // ends only one line: "a\r" then "\nb" gives "a", then "b".
            if (afterCR_ && c == '\n') {
                afterCR_ = false;
                continue;
            }
            afterCR_ = (c == '\r');
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            inLine_ = true;
            // Bytes past maxKept are dropped, but the line still runs to its real end and is
            // marked cut.
            if (current_.size() < limits_.maxKept)
                current_.append(c);
            else
                cut_ = true;
        }
    }

    void finish() {
        // An empty final piece adds nothing: "a\n" yields one line, not two.
        if (inLine_ && !full()) {
            endLine();
            out.lastUnterminated = true;
        }
    }

    TextLines out;

private:
    void endLine() {
        out.lines.append(current_);
        out.cut.append(cut_);
        current_.clear();
        inLine_ = cut_ = false;
    }

    const LineLimits& limits_;
    QByteArray current_;
    bool inLine_ = false;
    bool cut_ = false;
    bool afterCR_ = false;
};

// Reads blocks through `read` (bytes, 0 at the end, -1 on an error) up to the limits.
template <typename Read> TextLines readLines(Read read, const LineLimits& limits) {
    Splitter s(limits);
    qint64 total = 0;
    char buf[64 * 1024];
    while (!s.full() && total < limits.maxBytes) {
        const qint64 n = read(buf, qMin<qint64>(sizeof buf, limits.maxBytes - total));
        if (n < 0) s.out.readFailed = true;
        if (n <= 0) break;
        total += n;
        s.feed(buf, n);
    }
    // Also set when the data is exactly maxBytes long, since no read past that point is tried.
    s.out.byteLimitReached = total >= limits.maxBytes;
    s.finish();
    return std::move(s.out);
}

} // namespace

TextLines readTextLines(QIODevice& device, const LineLimits& limits) {
    return readLines([&](char* data, qint64 max) { return device.read(data, max); }, limits);
}

TextLines readTextLines(RegularFile& file, const LineLimits& limits) {
    return readLines([&](char* data, qint64 max) { return file.read(data, max); }, limits);
}

TextLines splitTextLines(const QByteArray& bytes, const LineLimits& limits) {
    Splitter s(limits);
    const qint64 n = qMin<qint64>(bytes.size(), limits.maxBytes);
    s.feed(bytes.constData(), n);
    s.out.byteLimitReached = n < bytes.size();
    s.finish();
    return std::move(s.out);
}

QByteArray quotedValue(const QByteArray& line) {
    const qsizetype open = line.indexOf('"');
    if (open < 0) return line;
    const qsizetype close = line.indexOf('"', open + 1);
    if (close >= 0) return line.mid(open + 1, close - open - 1);
    if (open == line.size() - 1) return line.left(open);
    return line.mid(open + 1);
}

} // namespace platform
