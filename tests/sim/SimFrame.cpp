/*
 * Gives SimFrame its numeric address and a one-line readable form for test output.
 */
#include "SimFrame.h"

#include "SimCodec.h"

namespace sim {

int SimFrame::addrValue() const {
    return SimCodec::parseHex2(addr);
}

static QString readable(const QByteArray& bytes) {
    QString s;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so every \x in the output starts an escape; e.g. ETX shows
        // as \x03.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            s += QChar(c);
        else
            s += QStringLiteral("\\x%1")
                     .arg(c, 2, 16, QChar(u'0'))
                     .toUpper()
                     .replace(QStringLiteral("\\X"), QStringLiteral("\\x"));
    }
    return s;
}

QString SimFrame::describe() const {
    const QString check = checksumOk ? QStringLiteral("ok") : QStringLiteral("BAD CHECK");
    switch (kind) {
    case Kind::Cmd:
        return QStringLiteral("cmd   to %1 code %2 data %3  %4")
            .arg(QString::fromLatin1(addr), readable(code), readable(data), check);
    // Text frames show no check result since they carry none.
    case Kind::Text:
        return QStringLiteral("text  to %1 \"%2\"").arg(QString::fromLatin1(addr), readable(data));
    case Kind::Board:
        return QStringLiteral("board to %1 hdr %2 \"%3\"  %4")
            .arg(QString::fromLatin1(dest), readable(code), readable(data), check);
    }
    return {};
}

} // namespace sim
