#include "BoardText.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"

#include <QTextBlock>
#include <QTextDocument>

#include <array>

namespace bus {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// The single colour of VniToBoard and TextToBoard: 1 to 3 as given, anything else red.
quint8 singleColour(quint8 colour) {
    return colour >= 1 && colour <= 3 ? colour : 1;
}

// Colour digit of a colour value: 1 red, 2 green, 3 yellow, 0 anything else.
quint8 colourDigit(qint32 value) {
    for (qint32 j = 0; j < 3; ++j)
        if (BoardText::VniColor(j) == value) return quint8(j + 1);
    return 0;
}

bool isPlainAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 125;
}

qint32 colourValue(const QTextCharFormat& format) {
    if (format.foreground().style() == Qt::NoBrush) return 0;
    const QColor c = format.foreground().color();
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// One box character as a byte: U+0000..U+00FF are the VNI bytes themselves.
char boxByte(QChar ch) {
    return ch.unicode() <= 0xFF ? char(ch.unicode()) : '?';
}

} // namespace

void BoardText::PushMsg(const QByteArray& text) {
    BoardLines[2] = BoardLines[1];
    BoardLines[1] = BoardLines[0];
    BoardLines[0] = text;
}

void BoardText::clearLines() {
    for (QByteArray& line : BoardLines)
        line.clear();
}

bool BoardText::LoadVniCode(QString* error) {
    return LoadVniCode(platform::programFile(QStringLiteral("VNICode.mdx")), error);
}

bool BoardText::LoadVniCode(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    platform::RegularFile file(path);
    if (file.missing()) {
        if (!platform::writeFileAtomically(path, QByteArray()))
            return fail(QStringLiteral("cannot create it"));
        return true; // created empty: every entry stays empty
    }
    if (!file.isOpen()) return fail(file.errorString());
    // Read in blocks and stop at the first byte of a line that has no entry to
    // fill, or once the file is larger than any table can be: a huge file costs
    // neither memory nor time. An entry longer than two bytes never matches a
    // lookup, so only its first MaxKeptEntry bytes are kept.
    std::array<QByteArray, LastVniCode + 1> table;
    int k = FirstVniCode;
    QByteArray line;
    bool inLine = false; // bytes of the current line seen (it counts even if they are all dropped)
    bool afterCR = false;
    qint64 total = 0;
    char buf[4096];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) return fail(file.errorString());
        if (n == 0) break;
        total += n;
        if (total > MaxVniFileBytes) return fail(QStringLiteral("larger than any table"));
        for (qint64 i = 0; i < n; ++i) {
            const char c = buf[i];
            if (afterCR) {
                afterCR = false;
                if (c == LF) continue; // the LF of a CR LF line end
            }
            if (c == CR) {
                if (k > LastVniCode) return fail(QStringLiteral("more than 228 lines")); // a 229th line
                table[k++] = line;
                line.clear();
                inLine = false;
                afterCR = true;
                continue;
            }
            if (k > LastVniCode) return fail(QStringLiteral("more than 228 lines")); // a 229th line begins
            inLine = true;
            if (line.size() < MaxKeptEntry) line += c;
        }
    }
    if (inLine) table[k++] = line; // a last line without an end
    for (int i = FirstVniCode; i < k; ++i)
        VniCode[i] = table[i];
    return true;
}

bool BoardText::VniLookup(const QByteArray& t, quint8& code, int& length) const {
    if (t.size() >= 2 && isPlainAscii(t.at(0)) && isPlainAscii(t.at(1))) {
        code = quint8(t.at(0));
        length = 1;
        return true;
    }
    const QByteArray pair = t.left(2);
    if (!pair.isEmpty()) {
        for (int k = FirstVniCode; k <= LastVniCode; ++k) {
            if (!VniCode[k].isEmpty() && VniCode[k] == pair) {
                code = quint8(k);
                length = 2; // also when t held one character only
                return true;
            }
        }
        const QByteArray first = t.left(1);
        for (int k = FirstVniCode; k <= LastVniCode; ++k) {
            if (!VniCode[k].isEmpty() && VniCode[k] == first) {
                code = quint8(k);
                length = 1;
                return true;
            }
        }
    }
    return false;
}

qint32 BoardText::VniColor(qint32 index) {
    switch (index) {
    case 0:
        return 255;
    case 1:
        return 65280;
    case 2:
        return 65535;
    default:
        return 0;
    }
}

std::optional<QList<BoardText::Entry>> BoardText::lookupEntries(const QByteArray& text,
                                                                const QList<qint32>* colours,
                                                                quint8 colourDigitAll, int limit) const {
    QList<Entry> entries;
    const qsizetype n = text.size();
    qsizetype i = 0; // 0-based position of the character being taken
    while (i < n) {
        // The colour is the one of the character the step starts at (a line break included).
        const quint8 digit = colours ? colourDigit(colours->value(i)) : colourDigitAll;
        if (text.at(i) == CR) {
            entries.append({quint8(CR), 0, true});
            entries.append({quint8(LF), 0, true});
            ++i;
        }
        quint8 code = 32;
        int length = 1;
        if (!VniLookup(text.mid(i), code, length)) {
            code = 32;
            length = 1;
        }
        i += length;
        entries.append({code, digit, false});
        if (entries.size() > limit) return std::nullopt;
    }
    return entries;
}

QByteArray BoardText::streamOf(const QList<Entry>& entries) {
    QByteArray out;
    out.reserve(entries.size() * 3);
    for (const Entry& e : entries) {
        if (e.lineBreak) {
            out += char(e.code);
        } else {
            out += '2';
            out += char('0' + e.colourDigit);
            out += char(e.code);
        }
    }
    return out;
}

std::optional<QByteArray> BoardText::colouredToBoard(const QByteArray& text,
                                                     const QList<qint32>& colours) const {
    const std::optional<QList<Entry>> entries = lookupEntries(text, &colours, 0, RtfListSize);
    if (!entries) return std::nullopt;
    return streamOf(*entries) + QByteArray(3, '\0');
}

std::optional<QByteArray> BoardText::RtfToBoard(const QTextDocument& document) const {
    // The box's text as bytes, paragraphs joined by CR LF, with the colour of each
    // character; both bytes of a line break carry the colour of the break itself.
    QByteArray text;
    QList<qint32> colours;
    const QTextDocument* doc = &document;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const qint32 colour = colourValue(fragment.charFormat());
            for (QChar ch : fragment.text()) {
                if (ch == QChar::LineSeparator) {
                    text += "\r\n";
                    colours << colour << colour;
                } else {
                    text += boxByte(ch);
                    colours << colour;
                }
            }
        }
        const QTextBlock next = block.next();
        if (next.isValid()) {
            // The paragraph separator's own format is the next block's character format.
            const qint32 colour = colourValue(next.charFormat());
            text += "\r\n";
            colours << colour << colour;
        }
    }
    return colouredToBoard(text, colours);
}

std::optional<QByteArray> BoardText::VniToBoard(const QByteArray& text, quint8 colour) const {
    const std::optional<QList<Entry>> entries =
        lookupEntries(text, nullptr, singleColour(colour), TextListSize);
    if (!entries) return std::nullopt;
    return streamOf(*entries);
}

std::optional<QByteArray> BoardText::TextToBoard(const QByteArray& text, quint8 colour) {
    if (text.size() > TextListSize) return std::nullopt;
    QList<Entry> entries;
    entries.reserve(text.size());
    const quint8 digit = singleColour(colour);
    for (char c : text)
        entries.append({quint8(c), digit, c == CR || c == LF});
    return streamOf(entries);
}

std::optional<QByteArray> BoardText::LineToBoard(const QByteArray& line) const {
    static const QByteArray vniWord("LA\xC0U");
    const qsizetype p = line.indexOf(vniWord);
    if (p < 0) return TextToBoard(line, 0);
    const std::optional<QByteArray> head = TextToBoard(line.left(p), 1);
    const std::optional<QByteArray> tail = VniToBoard(line.mid(p), 1);
    if (!head || !tail) return std::nullopt;
    return *head + *tail;
}

} // namespace bus
