/*
 * Builds the controller bus frames as byte strings. The hex and padding helpers feed BuildFrame
 * for 17-byte command frames, TextFrameBytes for keypad text, and LongBody with BuildLongFrame for
 * board frames. BuildLongFrame reads its length field back out of the body. No state is kept
 * between calls.
 */
#include "Frames.h"

namespace bus {

QByteArray padLeft(const QByteArray& s, int n, char pad) {
    const QByteArray padded = QByteArray(n, pad) + s;
    // padLeft("7", 2, '0') gives "07", but padLeft("ABC", 2, '0') gives "BC", so a longer s loses
    // its front.
    return padded.right(n);
}

QByteArray hex2(unsigned v) {
    return padLeft(QByteArray::number(v, 16).toUpper(), 2, '0');
}

bool readHex(const QByteArray& s, unsigned& value) {
    if (s.isEmpty()) return false;
    unsigned v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        v = v * 16 + unsigned(d);
    }
    // value is written only after every byte has passed, so a failed read leaves it unchanged.
    value = v;
    return true;
}

namespace {
unsigned byteSum(const QByteArray& bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}
} // namespace

QByteArray BuildFrame(quint8 addr, const QByteArray& code, const QByteArray& data) {
    const QByteArray inner = hex2(addr) + code + padLeft(data, 9, '0');
    // 256 - 0 is 100h, whose last two digits are "00".
    const QByteArray check = hex2(256 - byteSum(inner) % 256);
    return STX + inner + check + ETX;
}

QByteArray TextFrameBytes(quint8 addr, const QByteArray& text) {
    return STX + QByteArray("5A") + hex2(addr) + text + ETX;
}

QByteArray LongBody(const QByteArray& hdr, const QByteArray& data) {
    return hdr + hex2(unsigned(data.size())) + data;
}

QByteArray BuildLongFrame(const QByteArray& body, const QByteArray& longType, const QByteArray& longDest,
                          const QByteArray& longSrc) {
    unsigned dataLen = 0;
    // Bytes 2 and 3 are the length that LongBody wrote after a 2-byte hdr. With hdr "AD" and 5
    // data bytes, they read "05" and FrameLen becomes hex2(17), "11".
    if (!readHex(body.mid(2, 2), dataLen)) dataLen = 0;
    QByteArray frame;
    frame += STX;
    frame += longType;
    frame += '0';
    frame += hex2(dataLen + 12);
    frame += padLeft(longDest, 4, '0');
    frame += padLeft(longSrc, 4, '0');
    frame += body;
    // Unlike BuildFrame, this is the plain low byte of the sum, STX included, not its complement.
    frame += hex2(byteSum(frame) % 256);
    frame += ETX;
    return frame;
}

QByteArray AskCpuData(const QByteArray& data) {
    return (data + "0000000").left(7);
}

QByteArray KeyStatus(int k, int done, int waiting) {
    return padLeft(QByteArray::number(done), 3, 'F') + QByteArray::number(k, 16).toUpper().right(1) +
           padLeft(QByteArray::number(waiting), 2, 'F');
}

} // namespace bus
