#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

namespace platform::tcvn3 {

// The TCVN3 (VN3) code page of the ticket title lines: ASCII below 128, the
// Vietnamese letters and the five combining tone marks above it.
//
// Decoding never fails: a byte above 127 that names no Vietnamese character
// becomes a private-use character (U+F700 + byte), which encodes back to the
// same byte, so any byte string survives decode and encode unchanged.

QString decode(const QByteArray& bytes);

// The bytes of `text`, or nothing when a character has no TCVN3 byte.
std::optional<QByteArray> encode(const QString& text);

// True when `c` has a TCVN3 byte.
bool canEncode(QChar c);

// The byte of `c`, or -1.
int byteOf(QChar c);

} // namespace platform::tcvn3
