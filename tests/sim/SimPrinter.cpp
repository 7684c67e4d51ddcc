/*
 * Models one printer board that turns the command frames sent to it into print jobs. take()
 * handles four codes: F5 and F0 store a number and a date, F1 prints a template job from them, and
 * F2 appends up to eight text bytes to a buffer that becomes a job once a complete cut command is
 * in it. A text that stops arriving for longer than IdleEnd is flushed out of the buffer when the
 * next chunk comes. renderPrint() turns raw print bytes into readable text, with bracketed tags
 * for printer commands.
 */
#include "SimPrinter.h"

#include "platform/Tcvn3.h"

namespace sim {

namespace {

// A text that stops arriving for this long is printed as it stands.
constexpr double IdleEnd = 2.0;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Index just past the cut command (GS V 66 n) and the line ends after it, or -1.
qsizetype endOfJob(const QByteArray& t) {
    const qsizetype cut = t.indexOf("\x1d\x56\x42");
    // The cut needs its parameter byte too, so a cut whose last byte has not arrived waits for the
    // next chunk.
    if (cut < 0 || cut + 4 > t.size()) return -1;
    qsizetype end = cut + 4;
    while (end < t.size() && isLineEnd(t[end]))
        ++end;
    return end;
}

QString commandTag(char cmd, unsigned char n) {
    switch (cmd) {
    case 'r':
        // Both the byte 1 and the digit '1' select the alternative.
        return n == 1 || n == '1' ? QStringLiteral("[red]") : QStringLiteral("[black]");
    case '!':
        if (n == 0) return QStringLiteral("[normal]");
        if (n == 0x30) return QStringLiteral("[big]");
        return QStringLiteral("[size %1]").arg(n, 2, 16, QChar('0'));
    case 'a':
        return n == 1 || n == '1' ? QStringLiteral("[centre]") : QStringLiteral("[left]");
    case 'K':
        return QStringLiteral("[K %1]").arg(n);
    default:
        return QStringLiteral("[ESC %1 %2]").arg(QChar(cmd)).arg(n);
    }
}

bool isCorner(unsigned char c) {
    return c == 0xD6 || c == 0xB7 || c == 0xD3 || c == 0xBD;
}

} // namespace

std::optional<PrintJob> PrinterBoard::take(const QByteArray& code, const QByteArray& data9, double time) {
    if (code == "F5") {
        // Only the last four characters are kept; e.g. "000001234" stores "1234".
        number_ = data9.right(4);
        return std::nullopt;
    }
    if (code == "F0") {
        date_ = data9.right(6);
        return std::nullopt;
    }
    if (code == "F1") {
        PrintJob job;
        job.board = board_;
        job.fromTemplate = true;
        job.time = time;
        const QByteArray d = date_, t = data9.right(6);
        job.bytes = number_ + ' ' + d + ' ' + t;
        job.text = QStringLiteral("[template] STT: %1   %2/%3/%4 %5:%6:%7")
                       .arg(QString::fromLatin1(number_), QString::fromLatin1(d.mid(0, 2)),
                            QString::fromLatin1(d.mid(2, 2)), QString::fromLatin1(d.mid(4, 2)),
                            QString::fromLatin1(t.mid(0, 2)), QString::fromLatin1(t.mid(2, 2)),
                            QString::fromLatin1(t.mid(4, 2)));
        // Cleared after use, so an F1 with no fresh F5 and F0 prints empty fields.
        number_.clear();
        date_.clear();
        return job;
    }
    if (code != "F2" || data9.size() != 9) return std::nullopt;
    // The first data byte is a digit counting the text bytes after it; e.g. "3ABC00000" adds
    // "ABC".
    const int n = data9[0] - '0';
    if (n < 1 || n > 8) return std::nullopt;
    std::optional<PrintJob> earlier;
    // The gap is measured from the previous chunk, and the flushed text is dated at that chunk.
    if (!text_.isEmpty() && time - lastChunk_ > IdleEnd) earlier = flush(lastChunk_);
    lastChunk_ = time;
    QByteArray part = data9.mid(1, n);
    // Line ends left over from the last job's cut belong to no new text.
    if (text_.isEmpty())
        while (!part.isEmpty() && isLineEnd(part[0]))
            part.remove(0, 1);
    text_ += part;
    const qsizetype end = endOfJob(text_);
    // With no cut yet, only the flushed earlier text, if any, comes back.
    if (end < 0) return earlier;
    PrintJob job;
    job.board = board_;
    job.bytes = text_.left(end);
    job.text = renderPrint(job.bytes);
    job.time = time;
    // Bytes after the cut and its line ends stay buffered as the start of the next job.
    text_.remove(0, end);
    return job;
}

std::optional<PrintJob> PrinterBoard::flush(double time) {
    if (text_.isEmpty()) return std::nullopt;
    PrintJob job;
    job.board = board_;
    job.bytes = text_;
    job.text = renderPrint(text_);
    job.time = time;
    text_.clear();
    return job;
}

QString renderPrint(const QByteArray& b) {
    QString out;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        // ESC takes the next two bytes as command and parameter; an ESC too near the end falls
        // through to the control-byte branch and shows as [1b].
        if (c == 0x1b && i + 2 < b.size()) {
            out += commandTag(b[i + 1], static_cast<unsigned char>(b[i + 2]));
            i += 2;
        } else if (c == 0x1d && i + 3 < b.size() && b[i + 1] == 'V') {
            out += QStringLiteral("[cut]");
            i += 3;
        } else if (c == '\r') {
            // Every CR is dropped; only LF breaks lines.
            if (i + 1 < b.size() && b[i + 1] == '\n') continue;
        } else if (c == '\n') {
            out += u'\n';
        } else if (isCorner(c) && ((i + 1 < b.size() && b[i + 1] == '=') || (i > 0 && b[i - 1] == '='))) {
            out += u'+';
        } else if (c < 0x20) {
            out += QStringLiteral("[%1]").arg(c, 2, 16, QChar('0'));
        } else {
            // Other bytes are decoded one at a time through platform::tcvn3::decode.
            out += platform::tcvn3::decode(QByteArray(1, char(c)));
        }
    }
    return out;
}

} // namespace sim
