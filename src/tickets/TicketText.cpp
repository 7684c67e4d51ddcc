/*
 * Builds ticket and notice texts from printer command bytes and sends them. The parallel-port
 * ticket goes whole to the line printer. Board tickets and notices are split by PrintChunks into
 * 9-character "F2" frames and paced by PrintDirect. Both tickets share the framed head and foot
 * lines and the number block; they differ in frame width and in the line ends around the cut.
 */
#include "tickets/TicketText.h"

#include "platform/LinePrinter.h"
#include "queue/Installation.h"
#include "queue/TicketIssue.h"
#include "tickets/Logging.h"

#include <algorithm>

namespace tickets {

using namespace esc;

namespace {

QByteArray spaces(int n) {
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}

// Blank: nothing but spaces. A tab or a line-end byte is printed.
bool isBlank(const QByteArray& s) {
    // An empty text counts as blank too, so an empty optional title line is left out.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// STT block: centred and doubled; neither is undone inside it.
QByteArray numberBlock(const QByteArray& num) {
    return Centre + SizeDouble + "STT: " + SizeDouble + num;
}

QByteArray ruleLine(int inner) {
    return '|' + QByteArray(inner, '=') + '|';
}

QByteArray topLine(int inner) {
    return TopLeft + QByteArray(inner, '=') + TopRight;
}

QByteArray bottomLine(int inner) {
    return BottomLeft + QByteArray(inner, '=') + BottomRight;
}

QByteArray dateDMY(const QDateTime& t) {
    return t.date().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}

QByteArray timeHMS(const QDateTime& t) {
    return t.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
}

// The ticket's lines in order, the optional title lines left out when blank.
QList<QByteArray> headLines(const TicketTitles& t, int inner) {
    // The main title line is kept even when blank, so the frame always has at least one title row.
    QList<QByteArray> lines{topLine(inner), AlignStr(t.Header, inner)};
    if (!isBlank(t.Header2)) lines.append(AlignStr(t.Header2, inner));
    lines.append(ruleLine(inner));
    return lines;
}

QList<QByteArray> footLines(const TicketTitles& t, int inner) {
    QList<QByteArray> lines{ruleLine(inner), AlignStr(t.bottom1, inner)};
    if (!isBlank(t.bottom2)) lines.append(AlignStr(t.bottom2, inner));
    lines.append(bottomLine(inner));
    return lines;
}

} // namespace

QByteArray AlignStr(const QByteArray& str, int inner) {
    const int spare = inner - int(str.size());
    // A text that is too long is not cut, so such a line comes out wider than the frame.
    if (spare <= 0) return '|' + str + '|';
    // spare / 2 to the nearest whole number, halves to the even one.
    int left = spare / 2;
    // For spare 7, left 3 is odd and becomes 4, leaving 3 on the right; spare 5 keeps left 2 and
    // puts 3 on the right.
    if (spare % 2 == 1 && left % 2 == 1) ++left;
    return '|' + spaces(left) + str + spaces(spare - left) + '|';
}

QByteArray lptTicketText(const QByteArray& num, const TicketTitles& titles, const QDateTime& now) {
    QList<QByteArray> lines{LptStart, ColourBlack48, SizeNormal};
    lines += headLines(titles, LptFrameInner);
    lines.append(ColourRed + numberBlock(num));
    lines.append(ColourBlack);
    // 32 columns: "|   ", date, 6 spaces, time, "   |"; the printer gets one more CR.
    lines.append(SizeNormal + "|   " + dateDMY(now) + spaces(6) + timeHMS(now) + "   |" + '\r');
    lines += footLines(titles, LptFrameInner);
    lines.append(CutTicket);
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + CRLF;
    return out;
}

bool Print_Char(platform::LinePrinter& lpt, const QByteArray& num, const TicketTitles& titles,
                const QDateTime& now, const std::function<void()>& beforeLast) {
    if (lpt.print(lptTicketText(num, titles, now), beforeLast)) return true;
    qCWarning(lcTickets) << "ticket" << num << "was not printed on LPT1";
    return false;
}

QByteArray Build_Print_Char(const QByteArray& num, const TicketTitles& titles, const QDateTime& now) {
    QList<QByteArray> lines = headLines(titles, BoardFrameInner);
    // Unlike the parallel-port ticket, an empty line separates the titles from the number.
    lines.append(QByteArray());
    lines.append(ColourRed + numberBlock(num));
    lines.append(ColourBlack);
    // 40 columns: "|  ", date, 16 spaces, time, "  |".
    lines.append(SizeNormal + "|  " + dateDMY(now) + spaces(16) + timeHMS(now) + "  |");
    lines += footLines(titles, BoardFrameInner);
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + CRLF;
    // The cut command follows the last CR LF with no line end after it, whereas the parallel-port
    // ticket adds one.
    return out + CutTicket;
}

QByteArray Print_OutTime(const QDateTime& now) {
    QByteArray out;
    out += NoticeSize + Centre49 + "DA HET GIO GIAO DICH" + CRLF;
    out += "OUT OFF TIME" + CRLF;
    out += QByteArray(25, '-') + CRLF;
    out += "XIN QUY KHACH VUI LONG QUAY LAI GIAO DICH VAO LUC KHAC!" + CRLF + CRLF;
    out += "PLEASE COMBACK IN TIME...!" + CRLF;
    out += NoticeEnd + CRLF;
    out += "Time: " + now.time().toString(QStringLiteral("HH:mm")).toLatin1() + "    Date: " + dateDMY(now) +
           CRLF;
    out += CutNotice + CRLF;
    return out;
}

QList<QByteArray> PrintChunks(const QByteArray& text) {
    // A 30-byte text gives full 3 and rest 6: three '8' chunks, then '6' with the last six bytes
    // and two spaces. 23 bytes give no chunks; 24 bytes give three full chunks.
    const int full = int(text.size() / 8);
    const int rest = int(text.size() % 8);
    QList<QByteArray> chunks;
    if (full < 3) return chunks;
    for (int i = 0; i < full; ++i)
        chunks.append('8' + text.mid(8 * i, 8));
    if (rest != 0) chunks.append(char('0' + rest) + text.right(rest) + spaces(8 - rest));
    return chunks;
}

void PrintDirect(PrinterBus& bus, quint8 requester, const QByteArray& text,
                 const std::function<void()>& beforeLast) {
    // Chosen once: frames handled during the pauses do not move the ticket to another board.
    const quint8 board = queue::printerBoardOf(requester);
    // With no board or no chunks nothing is sent, and beforeLast never runs.
    if (board == 0) return;
    const QList<QByteArray> chunks = PrintChunks(text);
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        // Only the last frame gets beforeLast; the others get an empty function.
        bus.SendCmd(board, "F2", chunks[i], i + 1 == chunks.size() ? beforeLast : std::function<void()>{});
        bus.Delay(ChunkPause);
    }
}

} // namespace tickets
