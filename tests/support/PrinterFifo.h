#pragma once

#include <QString>

// "LPT1" on a FIFO at `path` (set in the settings store), a printer that takes
// nothing. Without a reader nobody opens the FIFO; with one, the FIFO is open
// for reading and its one page of room is full, so the reader takes nothing
// more until the test reads from readEnd(). The read end closes when it goes.
class PrinterFifo {
public:
    PrinterFifo(const QString& path, bool reader);
    ~PrinterFifo();
    PrinterFifo(const PrinterFifo&) = delete;
    PrinterFifo& operator=(const PrinterFifo&) = delete;

    // Empty when the FIFO stands as described, else what failed.
    QString error() const { return error_; }
    int readEnd() const { return readEnd_; }

private:
    int readEnd_ = -1;
    QString error_;
};
