#pragma once

#include "link/Frames.h"

#include <QtGlobal>

#include <array>

namespace queue {

// The installation the station drives: four counter keypads (bus addresses
// 1 to 4) and two service keys with a queue each. Everything that counts
// counters or keys takes its number from here.
constexpr int CounterCount = 4;
constexpr int KeyCount = 2;

// Each ticket keypad prints through its own printer board.
struct KeypadAndBoard {
    quint8 keypad;
    quint8 printerBoard;
};
constexpr std::array<KeypadAndBoard, 2> TicketKeypads{{
    {bus::KeypadAddr1, bus::PrinterAddr1}, // FF prints through FE
    {bus::KeypadAddr2, bus::PrinterAddr2}, // AA through FD
}};

// The printer board of a ticket keypad, or 0 for any other address.
constexpr quint8 printerBoardOf(quint8 keypad) {
    for (const KeypadAndBoard& t : TicketKeypads)
        if (t.keypad == keypad) return t.printerBoard;
    return 0;
}

// The ticket keypad a printer board prints for, or 0 for any other address.
constexpr quint8 ticketKeypadOf(quint8 printerBoard) {
    for (const KeypadAndBoard& t : TicketKeypads)
        if (t.printerBoard == printerBoard) return t.keypad;
    return 0;
}

} // namespace queue
