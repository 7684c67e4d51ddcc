/*
 * Reads and writes the ticket title file: six quoted lines holding the four titles, then the print
 * flag and the LPT flag as 0 or 1. parseTitleFile only overwrites the fields it finds, so missing
 * lines and bad flags keep the values already in the settings.
 */
#include "tickets/TitleFile.h"

#include "platform/RegularFile.h"
#include "platform/TextLines.h"

#include <QList>

namespace tickets {

namespace {

constexpr int LineCount = 6;
// A line holds a quoted title; anything longer is damage.
constexpr qsizetype MaxLineRead = MaxTitleLength + 2;

void readCheck(const QByteArray& value, int& field) {
    const QByteArray v = value.trimmed();
    // Any value other than 0 or 1 after trimming leaves the field as it was.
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
    const QList<QByteArray> lines =
        platform::splitTextLines(bytes, {.maxLines = LineCount, .maxKept = MaxLineRead}).lines;
    for (int i = 0; i < 4 && i < lines.size(); ++i)
        s.txtTitle[size_t(i)] = platform::quotedValue(lines[i]).left(MaxTitleLength);
    if (lines.size() > 4) readCheck(platform::quotedValue(lines[4]), s.chkPrint);
    if (lines.size() > 5) readCheck(platform::quotedValue(lines[5]), s.chkLPT);
}

bool loadTitleFile(const QString& path, TitleSettings& s, QString* error) {
    // Six lines of at most MaxLineRead bytes each are all the format can hold.
    const platform::FileBytes file = platform::readRegularFile(path, LineCount * (MaxLineRead + 2));
    if (!file.read()) {
        // The message is copied only when the file reports itself unreadable; other read failures
        // leave *error alone.
        if (error && file.unreadable()) *error = file.error;
        return false;
    }
    parseTitleFile(file.bytes, s);
    return true;
}

} // namespace tickets
