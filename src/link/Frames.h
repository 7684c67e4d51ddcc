#pragma once

#include <QByteArray>

namespace bus {

// Frame delimiters on the controller bus.
constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// Bus addresses of the controller bus (counter keypads are 1 to 4).
constexpr quint8 KeypadAddr1 = 0xFF;   // ticket keypad 1
constexpr quint8 KeypadAddr2 = 0xAA;   // ticket keypad 2
constexpr quint8 PrinterAddr1 = 0xFE;  // printer board of ticket keypad 1
constexpr quint8 PrinterAddr2 = 0xFD;  // printer board of ticket keypad 2
constexpr quint8 MainBoardAddr = 0xFC; // main board

// Length of a command frame, STX to ETX.
constexpr int CmdFrameLength = 17;

// Upper-case hex of v, at least 2 digits, of a longer text its last 2 ("00" + hex, right 2).
QByteArray hex2(unsigned v);
// The last n bytes of pad repeated n times followed by s (left padding, keeping the right end).
QByteArray padLeft(const QByteArray& s, int n, char pad);
// Reads s as a hexadecimal number (either case); false when s is empty or holds a non-hex byte.
bool readHex(const QByteArray& s, unsigned& value);

// The 17-byte command frame: STX, Addr (2 hex), Code, Data (9, zero-padded, last 9 kept),
// Check (2 hex: 256 - sum mod 256, "00" when the sum is a multiple of 256), ETX.
QByteArray BuildFrame(quint8 addr, const QByteArray& code, const QByteArray& data);

// The keypad display text frame: STX, "5A", Addr (2 hex), the text as it is, ETX.
QByteArray TextFrameBytes(quint8 addr, const QByteArray& text);

// The body of a board frame: hdr, the length of data as 2 hex digits, data.
QByteArray LongBody(const QByteArray& hdr, const QByteArray& data);

// The board frame around body: STX, longType, "0", FrameLen (2 hex: body's length field + 12),
// longDest and longSrc left-padded with "0" to 4, body, Check (2 hex: low byte of the sum of
// every byte before it, STX included), ETX. A body whose length field is not hex counts as 0.
QByteArray BuildLongFrame(const QByteArray& body, const QByteArray& longType, const QByteArray& longDest,
                          const QByteArray& longSrc);

// The 7 data characters of a poll: data filled on the right with "0" to 7, or cut to its first 7.
QByteArray AskCpuData(const QByteArray& data);

// The first 6 characters of the key status sent to the ticket keypads for key k:
// done in decimal ("F"-padded to 3, last 3 digits), k as one hex digit,
// waiting in decimal ("F"-padded to 2, last 2 digits). The poll adds the seventh "0".
QByteArray KeyStatus(int k, int done, int waiting);

} // namespace bus
