#include "Logging.h"

Q_LOGGING_CATEGORY(lcPort, "quintaro.platform.port", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "quintaro.platform.print", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "quintaro.platform.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "quintaro.platform.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "quintaro.platform.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMessageBox, "quintaro.platform.messagebox", QtInfoMsg)

namespace platform {

namespace {
void appendHex(QString& out, unsigned b) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += QLatin1String("\\x");
    out += QLatin1Char(Hex[(b >> 4) & 0xf]);
    out += QLatin1Char(Hex[b & 0xf]);
}
} // namespace

QString escaped(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\')
            out += QLatin1String("\\\\");
        else if (b >= 0x20 && b < 0x7f)
            out += QLatin1Char(c);
        else
            appendHex(out, b);
    }
    return out;
}

QString escapedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            appendHex(out, c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace platform
