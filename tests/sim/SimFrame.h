#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace sim {

// One frame the station put on the bus, as a device on the bus saw it.
struct SimFrame {
    enum class Kind {
        Cmd,  // 17 bytes: STX, address, code, 9 data bytes, 2 check digits, ETX
        Text, // STX, "5A", address, text, ETX (keypad display)
        Board // STX, "00", length, Dest, Src, Hdr, DataLen, data, 2 check digits, ETX
    };

    Kind kind = Kind::Cmd;
    double startTime = 0;   // when its STX arrived (seconds of the bus's time source)
    double endTime = 0;     // when its last byte arrived
    QByteArray addr;        // Cmd and Text: the 2 address characters ("FF", "01")
    QByteArray dest;        // Board: the 4 Dest characters ("0002")
    QByteArray code;        // Cmd: the 2 code characters; Board: the Hdr characters
    QByteArray data;        // Cmd: the 9 data bytes; Text: the text; Board: the board data
    QByteArray raw;         // every byte from STX to ETX
    bool checksumOk = true; // Text frames carry no check and count as right

    // The address as a number, or -1 when it is not two hex digits.
    int addrValue() const;
    bool isPoll() const { return kind == Kind::Cmd && code == "EE"; }
    bool isPollOf(int address) const { return isPoll() && addrValue() == address; }
    // One readable line: kind, address, code, data (bytes outside printable ASCII as \xNN), check.
    QString describe() const;
};

// A frame the bus put on the line for the station.
struct SimAnswer {
    int id = 0;
    QByteArray bytes;
    int polledAddr = -1;       // the keypad whose poll it answers; -1 for acks and raw bytes
    bool acceptable = false;   // a well-formed CmdFrame from the polled address with a right check
    double queuedTime = 0;     // when the bus decided to send it
    double deliveredTime = -1; // when its last byte reached the station's side; -1 until then
};

} // namespace sim

Q_DECLARE_METATYPE(sim::SimFrame)
