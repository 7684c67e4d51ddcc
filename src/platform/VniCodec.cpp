/*
 * Converts between text and VNI bytes, where a Vietnamese letter is either a base byte followed by
 * a mark byte or a single byte of its own. Tables are built once, on first use, and hold both
 * directions; each add() also derives the capital. encode writes ASCII as it is and every other
 * character from the table, or '?' when it is absent. decode reads greedily, trying two bytes
 * before one, and keeps any byte it cannot match as the Latin-1 character of that value.
 */
#include "VniCodec.h"

#include <QHash>

namespace platform::vni {

namespace {

// Lower-case mark bytes; the capital forms are these less 20h.
constexpr char Acute = char(0xF9), Grave = char(0xF8), Hook = char(0xFB), Tilde = char(0xF5),
               Dot = char(0xEF);
constexpr char Circumflex = char(0xE2), CircAcute = char(0xE1), CircGrave = char(0xE0), CircHook = char(0xE5),
               CircTilde = char(0xE3), CircDot = char(0xE4);
constexpr char Breve = char(0xEA), BreveAcute = char(0xE9), BreveGrave = char(0xE8), BreveHook = char(0xFA),
               BreveTilde = char(0xFC), BreveDot = char(0xEB);
// The y with a dot below is one byte of its own (capital CE), not y and a mark.
constexpr char DotY = char(0xEE);

// Capital marks lie 20h below the lower-case ones: Acute F9h becomes D9h.
char upperMark(char mark) {
    return char(static_cast<unsigned char>(mark) - 0x20);
}

struct Tables {
    QHash<char16_t, QByteArray> encode; // character -> bytes
    QHash<QByteArray, QChar> decode;    // bytes -> character (1 or 2 bytes)

    // One lower-case letter; its capital is added beside it.
    void add(const QString& letter, const QByteArray& lower) {
        const QChar lc = letter.at(0);
        encode.insert(lc.unicode(), lower);
        decode.insert(lower, lc);
        QByteArray upper = lower;
        if (upper.size() == 2) {
            // The base byte is upper-cased as a Latin-1 character: 'a' becomes 'A', and the ơ base
            // F4h becomes D4h.
            upper[0] = char(QChar::toUpper(uint(static_cast<unsigned char>(upper[0]))));
            upper[1] = upperMark(upper[1]);
        } else {
            upper[0] = upperMark(upper[0]);
        }
        const QChar uc = lc.toUpper();
        encode.insert(uc.unicode(), upper);
        decode.insert(upper, uc);
        // Read a mark of the other case too: the base letter gives the case.
        if (lower.size() == 2) {
            // So 'a' followed by the capital acute D9h still reads as á, and 'A' followed by F9h
            // reads as Á.
            decode.insert(QByteArray() + lower[0] + upper[1], lc);
            decode.insert(QByteArray() + upper[0] + lower[1], uc);
        }
    }
    // A base letter with its five tones (acute, grave, hook, tilde, dot below).
    void tones(char base, const QString& letters, const char marks[5]) {
        for (int t = 0; t < 5; ++t)
            add(letters.mid(t, 1), QByteArray() + base + marks[t]);
    }

    Tables() {
        static const char plainTones[5] = {Acute, Grave, Hook, Tilde, Dot};
        static const char circTones[5] = {CircAcute, CircGrave, CircHook, CircTilde, CircDot};
        static const char breveTones[5] = {BreveAcute, BreveGrave, BreveHook, BreveTilde, BreveDot};

        tones('a', QStringLiteral("áàảãạ"), plainTones);
        add(QStringLiteral("â"), QByteArray("a") + Circumflex);
        tones('a', QStringLiteral("ấầẩẫậ"), circTones);
        add(QStringLiteral("ă"), QByteArray("a") + Breve);
        tones('a', QStringLiteral("ắằẳẵặ"), breveTones);

        tones('e', QStringLiteral("éèẻẽẹ"), plainTones);
        add(QStringLiteral("ê"), QByteArray("e") + Circumflex);
        tones('e', QStringLiteral("ếềểễệ"), circTones);

        tones('o', QStringLiteral("óòỏõọ"), plainTones);
        add(QStringLiteral("ô"), QByteArray("o") + Circumflex);
        tones('o', QStringLiteral("ốồổỗộ"), circTones);
        add(QStringLiteral("ơ"), QByteArray(1, char(0xF4)));
        tones(char(0xF4), QStringLiteral("ớờởỡợ"), plainTones);

        tones('u', QStringLiteral("úùủũụ"), plainTones);
        add(QStringLiteral("ư"), QByteArray(1, char(0xF6)));
        tones(char(0xF6), QStringLiteral("ứừửữự"), plainTones);

        // Only four y tones are pairs; the y with a dot below is the single byte DotY.
        static const char yTones[4] = {Acute, Grave, Hook, Tilde};
        for (int t = 0; t < 4; ++t)
            add(QStringLiteral("ýỳỷỹ").mid(t, 1), QByteArray("y") + yTones[t]);
        add(QStringLiteral("ỵ"), QByteArray(1, DotY));
        // A y followed by the common dot-below mark is read as the same letter.
        decode.insert(QByteArray("y") + Dot, QStringLiteral("ỵ").at(0));
        decode.insert(QByteArray("Y") + upperMark(Dot), QStringLiteral("Ỵ").at(0));

        add(QStringLiteral("í"), QByteArray(1, char(0xED)));
        add(QStringLiteral("ì"), QByteArray(1, char(0xEC)));
        add(QStringLiteral("ỉ"), QByteArray(1, char(0xE6)));
        add(QStringLiteral("ĩ"), QByteArray(1, char(0xF3)));
        add(QStringLiteral("ị"), QByteArray(1, char(0xF2)));
        add(QStringLiteral("đ"), QByteArray(1, char(0xF1)));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

QByteArray encodeChar(QChar ch) {
    if (ch.unicode() < 0x80) return QByteArray(1, char(ch.unicode()));
    // A character missing from the table yields an empty array, which canEncode and encode treat
    // as not encodable.
    return tables().encode.value(ch.unicode());
}

bool canEncode(const QString& text) {
    for (QChar ch : text)
        if (encodeChar(ch).isEmpty()) return false;
    return true;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        const QByteArray b = encodeChar(ch);
        // Each unmappable character becomes one '?', so encode never fails; canEncode tells
        // beforehand whether any character would be replaced.
        out += b.isEmpty() ? QByteArray("?") : b;
    }
    return out;
}

// Returns how many bytes at pos make one character, 2 or 1; pos must lie inside bytes. For "o"
// followed by F9h it sets ó and returns 2.
int decodeChar(const QByteArray& bytes, qsizetype pos, QChar& out) {
    const auto& d = tables().decode;
    // A pair is tried only when two bytes remain, and it is tried before the single byte, so "a"
    // followed by E2h is read as â, not as 'a' and a separate mark.
    if (pos + 1 < bytes.size()) {
        const auto it = d.constFind(bytes.mid(pos, 2));
        if (it != d.constEnd()) {
            out = *it;
            return 2;
        }
    }
    const auto it = d.constFind(bytes.mid(pos, 1));
    // An unmatched byte becomes the character with its own value: 80h gives U+0080.
    out = it != d.constEnd() ? *it : QChar(static_cast<unsigned char>(bytes.at(pos)));
    return 1;
}

QString decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        QChar ch;
        i += decodeChar(bytes, i, ch);
        out += ch;
    }
    return out;
}

} // namespace platform::vni
