#include "Logging.h"

Q_LOGGING_CATEGORY(lcPort, "quintaro.platform.port", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "quintaro.platform.print", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "quintaro.platform.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "quintaro.platform.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "quintaro.platform.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMessageBox, "quintaro.platform.messagebox", QtInfoMsg)

namespace platform {

namespace {
void appendHex(QString& out, char32_t value, int digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += QLatin1Char(Hex[(value >> shift) & 0xf]);
}

// One character's escape: \xHH below U+0100 (the same as a byte of that value),
// \uHHHH in the rest of the first plane, \UHHHHHHHH beyond it.
void appendEscape(QString& out, char32_t value) {
    if (value < 0x100) {
        out += QLatin1String("\\x");
        appendHex(out, value, 2);
    } else if (value < 0x10000) {
        out += QLatin1String("\\u");
        appendHex(out, value, 4);
    } else {
        out += QLatin1String("\\U");
        appendHex(out, value, 8);
    }
}

bool printableAscii(char32_t value) {
    return value >= 0x20 && value < 0x7f;
}

// Walks the text by code points (a surrogate pair is one, a lone surrogate is
// escaped by itself); `keep` says which characters stay as they are.
template <typename Keep> QString escapedBy(const QString& text, Keep keep) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t value = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            value = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (value == '\\')
            out += QLatin1String("\\\\");
        else if (keep(value))
            out += QStringView(text).mid(i, units);
        else
            appendEscape(out, value);
        i += units - 1;
    }
    return out;
}
} // namespace

QString escaped(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\')
            out += QLatin1String("\\\\");
        else if (printableAscii(b))
            out += QLatin1Char(c);
        else
            appendEscape(out, b);
    }
    return out;
}

QString escapedText(const QString& text) {
    return escapedBy(text, printableAscii);
}

QString readableText(const QString& text) {
    return escapedBy(text, [](char32_t value) {
        return printableAscii(value) || (value > 0x7f && !QChar::isSpace(value) && QChar::isPrint(value));
    });
}

} // namespace platform
