#include "tickets/TitleFile.h"

#include <QFile>
#include <QList>

namespace tickets {

namespace {

constexpr int LineCount = 6;
// A line holds a quoted title and its line end; anything longer is damage.
constexpr qsizetype MaxLineRead = 4096;

QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray current;
    bool inLine = false;
    for (qsizetype i = 0; i < bytes.size() && lines.size() < LineCount; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(current);
            current.clear();
            inLine = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        inLine = true;
        if (current.size() < MaxLineRead) current.append(c);
    }
    if (inLine && lines.size() < LineCount) lines.append(current);
    return lines;
}

// What stands between the first two quotes; without a closing quote everything
// after the first; without quotes the whole line.
QByteArray valueOf(const QByteArray& line) {
    const qsizetype open = line.indexOf('"');
    if (open < 0) return line;
    const qsizetype close = line.indexOf('"', open + 1);
    if (close < 0) return line.mid(open + 1);
    return line.mid(open + 1, close - open - 1);
}

void readCheck(const QByteArray& value, int& field) {
    const QByteArray v = value.trimmed();
    if (v == "0" || v == "1") field = v[0] - '0';
}

void writeValue(QByteArray& out, const QByteArray& value) {
    out += '"';
    out += value;
    out += "\"\r\n";
}

} // namespace

QByteArray buildTitleFile(const TitleSettings& s) {
    QByteArray out;
    for (const QByteArray& t : s.txtTitle)
        writeValue(out, t);
    writeValue(out, QByteArray::number(s.chkPrint));
    writeValue(out, QByteArray::number(s.chkLPT));
    return out;
}

void parseTitleFile(const QByteArray& bytes, TitleSettings& s) {
    const QList<QByteArray> lines = splitLines(bytes);
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        s.txtTitle[size_t(i)] = valueOf(lines[i]).left(MaxTitleLength);
    if (lines.size() > 4) readCheck(valueOf(lines[4]), s.chkPrint);
    if (lines.size() > 5) readCheck(valueOf(lines[5]), s.chkLPT);
}

bool loadTitleFile(const QString& path, TitleSettings& s) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Six lines of at most MaxLineRead bytes each are all the format can hold.
    parseTitleFile(file.read(LineCount * (MaxLineRead + 2)), s);
    return true;
}

} // namespace tickets
