/*
 * Encodes and checks the three frame kinds of the controller bus: two-digit hex fields, the
 * 17-byte command frame with its complement check, the board frame with its sum check, and the
 * text frame, which has none. The builders serve the simulated devices' answers, and the check
 * helpers let FrameParser judge the station's frames.
 */
#include "SimCodec.h"

namespace sim {

QByteArray SimCodec::hex2(int value) {
    // Masks first, so any int gives two digits; e.g. 256 gives "00" and 10 gives "0A".
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

int SimCodec::parseHex2(const QByteArray& twoChars) {
    if (twoChars.size() != 2) return -1;
    int v = 0;
    for (char c : twoChars) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return -1;
        // Either case is accepted; "ff" and "FF" both give 255.
        v = v * 16 + d;
    }
    return v;
}

static int byteSum(const QByteArray& bytes) {
    int s = 0;
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return s;
}

QByteArray SimCodec::cmdCheck(const QByteArray& body13) {
    return hex2(256 - byteSum(body13) % 256);
}

bool SimCodec::cmdCheckOk(const QByteArray& body13, const QByteArray& check2) {
    const int c = parseHex2(check2);
    // e.g. a body summing to 0x301 needs check "FF", since 0x301 + 0xFF = 0x400.
    return c >= 0 && (byteSum(body13) + c) % 256 == 0;
}

QByteArray SimCodec::pad9(const QByteArray& data) {
    // e.g. "12" gives "000000012" and "1234567890" gives "234567890".
    return data.size() >= 9 ? data.right(9) : data.rightJustified(9, '0');
}

QByteArray SimCodec::cmdFrame(int addr, const QByteArray& code, const QByteArray& data) {
    const QByteArray body = hex2(addr) + code + pad9(data);
    return STX + body + cmdCheck(body) + ETX;
}

QByteArray SimCodec::boardCheck(const QByteArray& bytesBeforeCheck) {
    return hex2(byteSum(bytesBeforeCheck));
}

QByteArray SimCodec::boardFrame(const QByteArray& dest4, const QByteArray& data) {
    // The length field is the data size plus 12, written modulo 256 by hex2().
    const QByteArray head = QByteArray(1, STX) + "00" + hex2(int(data.size()) + 12) + dest4 + "FFFF" + "AD" +
                            hex2(int(data.size()));
    const QByteArray body = head + data;
    return body + boardCheck(body) + ETX;
}

QByteArray SimCodec::textFrame(int addr, const QByteArray& text) {
    return STX + QByteArray("5A") + hex2(addr) + text + ETX;
}

} // namespace sim
