#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace sim {

// A ticket or notice a printer board printed.
struct PrintJob {
    int board = 0;             // 0xFE or 0xFD
    bool fromTemplate = false; // the board's own template ("F5", "F0", "F1")
    QByteArray bytes;          // "F2" text as the board put it together; template: number, date, time
    QString text;              // readable form
    double time = 0;           // when it was complete
};

// One printer board: puts the "F2" chunks back together and knows a text is
// complete when its cut command has arrived; keeps the template's number and
// date until its time arrives.
class PrinterBoard {
public:
    explicit PrinterBoard(int board = 0) : board_(board) {}

    // A command frame to this board; returns a job when it completed one.
    std::optional<PrintJob> take(const QByteArray& code, const QByteArray& data9, double time);
    // Whatever text has arrived without its cut (a printout that has none).
    std::optional<PrintJob> flush(double time);

private:
    int board_;
    QByteArray text_;
    double lastChunk_ = 0;
    QByteArray number_, date_;
};

// The printer's bytes as readable text: TCVN3 letters decoded, box corners as
// '+', printer commands as short tags ("[red]", "[big]", "[cut]"), CR LF as new lines.
QString renderPrint(const QByteArray& bytes);

} // namespace sim
