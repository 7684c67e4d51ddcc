#include "Rtf.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace platform::rtf {

namespace {

// Windows-1252 bytes 80h..9Fh; the five unassigned ones keep their own code.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bounds that keep any input linear and small.
constexpr int MaxDepth = 256;          // nesting kept; deeper groups are only counted
constexpr int MaxWordLength = 32;      // a longer control word is read over and ignored
constexpr int MaxParamDigits = 10;     // further digits are read over
constexpr int MaxFonts = 1024;         // font table entries kept
constexpr int MaxColours = 1024;       // colour table entries kept
constexpr int MaxFontNameLength = 256; // characters of a font name kept
constexpr int MaxUnicodeSkip = 16;     // \uc values above this are taken as this

// Where a group's characters go: into spans, nowhere, or into font or colour table parsing.
enum class Dest { Text, Skip, FontTable, ColourTable };

// One group's state; openGroup copies the enclosing group, so formatting is inherited and comes
// back at the closing brace.
struct Group {
    Dest dest = Dest::Text;
    int font = -1; // -1: the default font
    // An index into colours_; put treats 0 and any out-of-range index as Auto.
    int colour = 0;
    int uc = 1;
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSkippedDestination(const QByteArray& word) {
    static const char* const words[] = {
        "stylesheet",   "info",      "pict",      "object",     "header",
        "headerl",      "headerr",   "headerf",   "footer",     "footerl",
        "footerr",      "footerf",   "footnote",  "listtable",  "listoverridetable",
        "rsidtbl",      "generator", "xmlnstbl",  "themedata",  "colorschememapping",
        "latentstyles", "datastore", "fldinst",   "filetbl",    "revtbl",
        "pntext",       "pntxta",    "pntxtb",    "nonshppict", "shpinst",
        "falt",         "panose",    "bkmkstart", "bkmkend"};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

class Reader {
public:
    // closeGroup never pops the bottom group, so top() always has a group to return.
    explicit Reader(const QByteArray& in) : in_(in) { stack_.push_back(Group{}); }

    QList<Span> run() {
        while (pos_ < in_.size()) {
            const char c = in_.at(pos_++);
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
                break;
            case '\t':
                text(u'\t');
                break;
            default:
                // Bytes below 0x20 other than tab, CR and LF are dropped; higher bytes are read as
                // Windows-1252.
                if (static_cast<unsigned char>(c) >= 0x20) text(fromCp1252(static_cast<unsigned char>(c)));
                break;
            }
        }
        finish();
        return spans_;
    }

private:
    Group& top() { return stack_.back(); }

    void openGroup() {
        pendingSkip_ = 0;
        // Past MaxDepth a brace is only counted, and closeGroup absorbs the matching closing
        // braces first, so kept groups are not popped early.
        if (int(stack_.size()) >= MaxDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(top());
    }

    void closeGroup() {
        pendingSkip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 1) return; // an unbalanced brace
        // A font entry that has a name but no closing semicolon is still stored when its group
        // closes.
        if (top().dest == Dest::FontTable && fontName_.size() > 0) endFontEntry();
        stack_.pop_back();
    }

    void control() {
        // A backslash at the very end of the input is dropped.
        if (pos_ >= in_.size()) return;
        const char c = in_.at(pos_);
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\'': {
            // Example: "\'e9" gives hi 14 and lo 9, so byte 0xE9. When a digit is bad, pos_ stays
            // just after the quote and the following characters are read as plain text.
            const int hi = pos_ < in_.size() ? hexValue(in_.at(pos_)) : -1;
            const int lo = pos_ + 1 < in_.size() ? hexValue(in_.at(pos_ + 1)) : -1;
            if (hi < 0 || lo < 0) return; // a broken escape stands for nothing
            pos_ += 2;
            text(fromCp1252(static_cast<unsigned char>(hi * 16 + lo)));
            break;
        }
        case '\\':
        case '{':
        case '}':
            text(QChar(QLatin1Char(c)));
            break;
        case '~':
            text(QChar(0x00A0));
            break;
        case '_':
            text(QChar(0x2011));
            break;
        case '*':
            // The group's dest becomes Skip; a fonttbl, colortbl or listed destination word later
            // in the same group still sets its own dest.
            top().dest = Dest::Skip;
            break;
        case '\r':
        case '\n':
            text(u'\n');
            break;
        default: // \- and unknown symbols
            break;
        }
    }

    void controlWord() {
        // Reads the letters, then a minus only when a digit follows it, then digits, then one
        // delimiting space; for example "\li-360 x" gives word li and parameter -360, and x comes
        // next.
        const qsizetype start = pos_;
        while (pos_ < in_.size() && isLetter(in_.at(pos_)))
            ++pos_;
        const qsizetype length = pos_ - start;
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_.at(pos_) == '-' && pos_ + 1 < in_.size() && isDigit(in_.at(pos_ + 1))) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && isDigit(in_.at(pos_))) {
            // Digits past MaxParamDigits are consumed but not added, so the value stays within
            // qint64 before the clamp to 32 bits.
            if (digits++ < MaxParamDigits) param = param * 10 + (in_.at(pos_) - '0');
            hasParam = true;
            ++pos_;
        }
        if (pos_ < in_.size() && in_.at(pos_) == ' ') ++pos_;
        // An overlong word still consumes its parameter and delimiter but has no effect.
        if (length > MaxWordLength) return;
        param = std::clamp<qint64>(negative ? -param : param, INT32_MIN, INT32_MAX);
        word(QByteArray::fromRawData(in_.constData() + start, length), hasParam, int(param));
    }

    void word(const QByteArray& w, bool hasParam, int param) {
        Group& g = top();
        if (w == "bin") {
            // Binary data: its bytes are read over, whatever they hold.
            pos_ += std::min<qint64>(std::max(param, 0), in_.size() - pos_);
            return;
        }
        if (w == "u") {
            if (!hasParam) return;
            pendingSkip_ = 0; // a stand-in left out before this character
            // A value outside 16 bits stands for nothing; its stand-in is still skipped.
            if (param >= -32768 && param <= 65535) text(QChar(char16_t(param < 0 ? param + 65536 : param)));
            pendingSkip_ = g.uc;
            return;
        }
        pendingSkip_ = 0;
        if (w == "fonttbl") {
            g.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            g.dest = Dest::ColourTable;
            // With colourSet_ cleared, an entry that has no \red, \green or \blue is stored as
            // Auto.
            colourSet_ = false;
        } else if (isSkippedDestination(w)) {
            g.dest = Dest::Skip;
        } else if (g.dest == Dest::FontTable) {
            // In the font table only \f changes state; other words are ignored, and text() gathers
            // the name.
            if (w == "f" && hasParam) {
                fontNumber_ = param;
                fontName_.clear();
            }
        } else if (g.dest == Dest::ColourTable) {
            // Components are clamped to 0..255, and a missing parameter counts as 0.
            const int v = std::clamp(hasParam ? param : 0, 0, 255);
            if (w == "red")
                r_ = v, colourSet_ = true;
            else if (w == "green")
                g_ = v, colourSet_ = true;
            else if (w == "blue")
                b_ = v, colourSet_ = true;
        } else if (w == "deff" && hasParam) {
            defaultFont_ = param;
        } else if (w == "f" && hasParam) {
            g.font = param;
        } else if (w == "cf") {
            // \cf without a parameter resets to index 0, which put treats as Auto.
            g.colour = hasParam ? param : 0;
        } else if (w == "plain") {
            g.font = -1;
            g.colour = 0;
        } else if (w == "uc") {
            // Bounded to 0..MaxUnicodeSkip; without a parameter it is 1.
            g.uc = std::clamp(hasParam ? param : 1, 0, MaxUnicodeSkip);
        } else if (w == "par" || w == "line") {
            text(u'\n');
        } else if (w == "tab") {
            text(u'\t');
        } else if (w == "lquote") {
            text(QChar(0x2018));
        } else if (w == "rquote") {
            text(QChar(0x2019));
        } else if (w == "ldblquote") {
            text(QChar(0x201C));
        } else if (w == "rdblquote") {
            text(QChar(0x201D));
        } else if (w == "bullet") {
            text(QChar(0x2022));
        } else if (w == "endash") {
            text(QChar(0x2013));
        } else if (w == "emdash") {
            text(QChar(0x2014));
        }
    }

    void text(QChar ch) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        const Group& g = top();
        switch (g.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            // A semicolon ends a font entry; the name is trimmed when it is stored.
            if (ch == u';')
                endFontEntry();
            else if (fontName_.size() < MaxFontNameLength)
                fontName_ += ch;
            return;
        case Dest::ColourTable:
            // Only semicolons matter here, each closing one entry; a table that starts with ";"
            // thus gets an Auto entry at index 0.
            if (ch == u';') endColourEntry();
            return;
        case Dest::Text:
            break;
        }
        take(ch);
    }

    // Surrogate pairs are kept whole; a half without its partner becomes U+FFFD.
    // Control characters other than tab and line end have no place in the text.
    void take(QChar ch) {
        // A held high surrogate is written with a following low one; otherwise U+FFFD stands for
        // it, and the current character is then handled on its own.
        if (pendingHigh_) {
            const QChar high = *pendingHigh_;
            pendingHigh_.reset();
            if (ch.isLowSurrogate()) {
                put(high);
                put(ch);
                return;
            }
            put(QChar::ReplacementCharacter);
        }
        if (ch.isHighSurrogate()) {
            pendingHigh_ = ch;
            return;
        }
        if (ch.isLowSurrogate()) ch = QChar::ReplacementCharacter;
        if (ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n') return;
        put(ch);
    }

    void put(QChar ch) {
        const Group& g = top();
        // A font of -1 uses defaultFont_; a number missing from the table gives an empty name.
        const QString font = fonts_.value(g.font >= 0 ? g.font : defaultFont_);
        const qint32 colour = g.colour > 0 && g.colour < colours_.size() ? colours_.at(g.colour) : Auto;
        // Consecutive characters with the same font name and colour share one span.
        if (spans_.isEmpty() || spans_.last().font != font || spans_.last().colour != colour)
            spans_.append(Span{QString(), font, colour});
        spans_.last().text += ch;
    }

    void endFontEntry() {
        // Once MaxFonts entries are kept, only numbers already present may be replaced.
        if (fonts_.size() < MaxFonts || fonts_.contains(fontNumber_))
            fonts_.insert(fontNumber_, fontName_.trimmed());
        fontName_.clear();
    }

    void endColourEntry() {
        // Packed as red + 256*green + 65536*blue; for example red 255, green 128, blue 0 gives
        // 33023. write() unpacks it with the same layout.
        if (colours_.size() < MaxColours) colours_.append(colourSet_ ? r_ + 256 * g_ + 65536 * b_ : Auto);
        r_ = g_ = b_ = 0;
        colourSet_ = false;
    }

    void finish() {
        // A high surrogate left at the end of the input becomes U+FFFD.
        if (pendingHigh_) {
            pendingHigh_.reset();
            put(QChar::ReplacementCharacter);
        }
        // The last paragraph mark ends the document and adds no empty line.
        if (!spans_.isEmpty() && spans_.last().text.endsWith(u'\n')) {
            // Only one trailing newline is removed, and a span left empty by that is dropped.
            spans_.last().text.chop(1);
            if (spans_.last().text.isEmpty()) spans_.removeLast();
        }
    }

    const QByteArray& in_;
    qsizetype pos_ = 0;
    std::vector<Group> stack_;
    int overflow_ = 0;
    int pendingSkip_ = 0;
    int defaultFont_ = 0;
    QHash<int, QString> fonts_;
    int fontNumber_ = 0;
    QString fontName_;
    QList<qint32> colours_;
    int r_ = 0, g_ = 0, b_ = 0;
    bool colourSet_ = false;
    std::optional<QChar> pendingHigh_;
    QList<Span> spans_;
};

void appendEscaped(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\par\r\n";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // other control characters have no place in the text
        } else if (u < 0x80) {
            out += char(u);
        } else if (const int b = toCp1252(ch); b >= 0) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

} // namespace

QChar fromCp1252(unsigned char byte) {
    // Only 80h..9Fh go through the table; every other byte maps to the code point of the same
    // value.
    if (byte >= 0x80 && byte < 0xA0) return QChar(Cp1252High[byte - 0x80]);
    return QChar(byte);
}

int toCp1252(QChar ch) {
    const char16_t u = ch.unicode();
    // ASCII and A0..FF map to themselves; other characters are looked up in the table, and -1
    // means no single byte stands for them.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == u) return 0x80 + i;
    return -1;
}

QList<Span> read(const QByteArray& rtf) {
    return Reader(rtf).run();
}

QByteArray write(const QList<Span>& spans, const WriteOptions& options) {
    // Font 0 is always options.defaultFont, used by spans with an empty font name; other names
    // take indices in order of first appearance.
    QStringList fonts{options.defaultFont};
    // The written table starts with an empty entry, so a colour's index is its position plus one
    // and \cf0 is Auto.
    QList<qint32> colours;
    for (const Span& s : spans) {
        if (!s.font.isEmpty() && !fonts.contains(s.font)) fonts.append(s.font);
        if (s.colour != Auto && !colours.contains(s.colour)) colours.append(s.colour);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        // Semicolons are removed from font names, since the reader ends an entry at a semicolon.
        appendEscaped(out, QString(fonts.at(i)).remove(u';'));
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (qint32 c : colours)
        out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) +
               "\\blue" + QByteArray::number((c >> 16) & 0xFF) + ';';
    out += "}\r\n\\viewkind4\\uc1\\pard";
    if (options.bold) out += "\\b";
    if (options.halfPoints > 0) out += "\\fs" + QByteArray::number(options.halfPoints);
    out += ' ';
    for (const Span& s : spans) {
        // Each span restates both \f and \cf, so it does not depend on the span before it.
        const qsizetype font = s.font.isEmpty() ? 0 : fonts.indexOf(s.font);
        const qsizetype colour = s.colour == Auto ? 0 : colours.indexOf(s.colour) + 1;
        out += "\\f" + QByteArray::number(font) + "\\cf" + QByteArray::number(colour) + ' ';
        appendEscaped(out, s.text);
    }
    // The reader's finish() removes the newline that this closing \par produces.
    out += "\\par\r\n}\r\n";
    return out;
}

} // namespace platform::rtf
