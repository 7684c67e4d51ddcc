#pragma once

#include "link/Frames.h"

#include <QByteArray>
#include <QtGlobal>

namespace tickets {

// The statistics printouts go to printer board 1 (that of ticket keypad 1).
constexpr quint8 StatPrinterBoard = bus::PrinterAddr1;

// Sends a text to a printer board of the controller, in "F2" frames with the
// pacing the boards need; the ticket printing provides it.
class StatSlipPrinter {
public:
    virtual ~StatSlipPrinter() = default;
    virtual void printOnBoard(quint8 board, const QByteArray& bytes) = 0;
};

} // namespace tickets
