#pragma once

#include <QByteArray>
#include <QString>

namespace platform::vni {

// Vietnamese text in the VNI encoding, as typed under the VNI fonts: a letter
// with marks is its base letter followed by one mark byte ("e" + E4h is the
// letter e with circumflex and dot below); d with stroke, o and u with horn and
// the marked i are single bytes. ASCII stands for itself.

// The VNI bytes of one character; empty when it has no VNI form (ASCII gives itself).
QByteArray encodeChar(QChar ch);
// True when every character of text has a VNI form.
bool canEncode(const QString& text);
// The VNI bytes of text; a character without a VNI form becomes "?".
QByteArray encode(const QString& text);

// Decodes the character that starts at bytes[pos] (pos < bytes.size()) into
// `out` and returns how many bytes it took (1 or 2). A byte that starts no
// VNI letter is read as the Latin-1 character of that byte.
int decodeChar(const QByteArray& bytes, qsizetype pos, QChar& out);
QString decode(const QByteArray& bytes);

} // namespace platform::vni
