#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <functional>

namespace platform {
class LinePrinter;
}

namespace tickets {

// Printer command bytes (ESC/POS) the tickets use.
namespace esc {
inline const QByteArray CRLF("\r\n");
inline const QByteArray LptStart("\x1b\x4b\xb4", 3); // ESC K 180
inline const QByteArray ColourBlack48("\x1b\x72\x30", 3);
inline const QByteArray ColourBlack("\x1b\x72\x00", 3);
inline const QByteArray ColourRed("\x1b\x72\x01", 3);
inline const QByteArray SizeNormal("\x1b\x21\x00", 3);
inline const QByteArray SizeDouble("\x1b\x21\x30", 3);
inline const QByteArray NoticeSize("\x1b\x21\x1e", 3);
inline const QByteArray NoticeEnd("\x1b\x21\x46", 3);
inline const QByteArray Centre("\x1b\x61\x01", 3);
inline const QByteArray Centre49("\x1b\x61\x31", 3);
inline const QByteArray CutTicket("\x1d\x56\x42\x05", 4); // feed 5, partial cut
inline const QByteArray CutNotice("\x1d\x56\x42\x50", 4); // feed 80, partial cut
// Box corners (code page 437: single horizontal, double vertical line).
constexpr char TopLeft = char(0xD6), TopRight = char(0xB7), BottomLeft = char(0xD3), BottomRight = char(0xBD);
} // namespace esc

// The four title lines of a ticket, as the printer's 8-bit (TCVN3) bytes.
struct TicketTitles {
    QByteArray Header, Header2, bottom1, bottom2;
};

// Width inside the bars of the controller ticket's frame, and of the LPT ticket's frame.
constexpr int BoardFrameInner = 38;
constexpr int LptFrameInner = 30;

// `str` centred between two bars in `inner` columns: the spare columns are
// split with the left half rounded to the nearest whole number, halves to the
// even one. A text as wide as `inner` or wider gets no spaces.
QByteArray AlignStr(const QByteArray& str, int inner = BoardFrameInner);

// The ticket for the printer on the parallel port: a 32-column frame, the
// title lines centred in its 30 inner columns.
QByteArray lptTicketText(const QByteArray& num, const TicketTitles& titles, const QDateTime& now);

// Writes the parallel-port ticket to `lpt`; false when the port cannot be opened or written.
// `beforeLast` runs just before the ticket's last byte is written.
bool Print_Char(platform::LinePrinter& lpt, const QByteArray& num, const TicketTitles& titles,
                const QDateTime& now, const std::function<void()>& beforeLast = {});

// The ticket sent through the controller to a printer board: a 40-column frame.
QByteArray Build_Print_Char(const QByteArray& num, const TicketTitles& titles, const QDateTime& now);

// The out-of-hours notice, with the time as hh:mm and the date as dd/MM/yyyy.
QByteArray Print_OutTime(const QDateTime& now);

// The 9 data characters of each "F2" frame that carries `text`: "8" and 8
// characters per full chunk; a last, shorter chunk carries its length as one
// digit, its characters and spaces to 8. A text shorter than 24 characters
// gives no chunks at all.
QList<QByteArray> PrintChunks(const QByteArray& text);

// What PrintDirect needs of the controller link.
class PrinterBus {
public:
    virtual ~PrinterBus() = default;
    // Sends one command frame (its answer is waited for but not used); `beforeWrite`,
    // when given, runs just before the frame goes out (not when it cannot be sent).
    virtual void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                         const std::function<void()>& beforeWrite) = 0;
    // Waits `seconds`, processing events.
    virtual void Delay(double seconds) = 0;
};

// Pause after each "F2" chunk.
constexpr double ChunkPause = 0.02;

// Sends `text` in "F2" chunks to the printer board of keypad `requester`, each
// followed by a pause. Nothing is sent for another address or a short text.
// `beforeLast` runs just before the last chunk goes out.
void PrintDirect(PrinterBus& bus, quint8 requester, const QByteArray& text,
                 const std::function<void()>& beforeLast = {});

} // namespace tickets
