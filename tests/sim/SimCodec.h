#pragma once

#include <QByteArray>

namespace sim {

// The byte-level rules of the controller bus, written independently of the
// station so the bus can judge what the station sends.
class SimCodec {
public:
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;

    // Two upper-case hex digits of the low byte of `value`.
    static QByteArray hex2(int value);
    // -1 when `twoChars` are not two hex digits.
    static int parseHex2(const QByteArray& twoChars);

    // The check digits of a CmdFrame: 256 - (S mod 256), S the sum of the 13
    // bytes after STX; "00" when S is a multiple of 256.
    static QByteArray cmdCheck(const QByteArray& body13);
    // True when the sum of the 13 bytes plus the value of the check digits is a multiple of 256.
    static bool cmdCheckOk(const QByteArray& body13, const QByteArray& check2);
    // A whole CmdFrame; `data` is left-padded with "0" to 9 bytes, a longer one keeps its last 9.
    static QByteArray cmdFrame(int addr, const QByteArray& code, const QByteArray& data);
    static QByteArray pad9(const QByteArray& data);

    // The check digits of a BoardFrame: the low byte of the sum of every byte before them.
    static QByteArray boardCheck(const QByteArray& bytesBeforeCheck);
    // A whole BoardFrame from the station ("FFFF") to `dest` with the header "AD".
    static QByteArray boardFrame(const QByteArray& dest4, const QByteArray& data);
    // A keypad text frame.
    static QByteArray textFrame(int addr, const QByteArray& text);
};

} // namespace sim
