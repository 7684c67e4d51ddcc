// The bytes of both ticket forms, the out-of-hours notice, the centring of the
// title lines, the "F2" chunks and their sending, and the LPT1 device.
#include "tickets/TicketText.h"

#include "platform/LinePrinter.h"
#include "platform/SettingsStore.h"
#include "support/PrinterFifo.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <functional>

using namespace tickets;

namespace {

// Runs of spaces and equals signs, and raw bytes, so the expected tickets below can be written out
// column by column.
QByteArray sp(int n) {
    return QByteArray(n, ' ');
}
QByteArray eq(int n) {
    return QByteArray(n, '=');
}
// Each int is narrowed to a char, so values above 0x7F are stored as single raw bytes.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out += char(v);
    return out;
}

const QByteArray CRLF = "\r\n";
// The fixed time every ticket prints. The board form shows "13/12/2026" and "08:01:15"; the
// out-of-hours notice shows "08:01" with no seconds.
const QDateTime When(QDate(2026, 12, 13), QTime(8, 1, 15));
// The second title is empty and the fourth is only spaces, so both optional lines are left out of
// each form.
const TicketTitles Plain{"NGAN HANG", "", "CAM ON QUY KHACH", "   "};
const TicketTitles Full{"NGAN HANG", "CHI NHANH 1", "CAM ON QUY KHACH", "XIN CHAO"};
// The number line that both forms share, built for the ticket number "0007"; each form puts CRLF
// after it.
const QByteArray Number = bytes({0x1b, 0x72, 0x01, 0x1b, 0x61, 0x01, 0x1b, 0x21, 0x30}) +
                          "STT: " + bytes({0x1b, 0x21, 0x30}) + "0007";

// The controller form, written out line by line.
QByteArray boardTicket(bool full) {
    // Each framed line is 42 bytes: a bar, 38 inner columns, a bar and CRLF. The full form adds
    // two of these, which is why the sizes checked below differ by 84.
    QByteArray t;
    t += bytes({0xD6}) + eq(38) + bytes({0xB7}) + CRLF;
    // "NGAN HANG" has 9 characters, so 29 columns are spare: 14 go to the left and 15 to the
    // right.
    t += "|" + sp(14) + "NGAN HANG" + sp(15) + "|" + CRLF;
    // 11 characters leave 27 spare columns, split 14 to the left and 13 to the right.
    if (full) t += "|" + sp(14) + "CHI NHANH 1" + sp(13) + "|" + CRLF;
    t += "|" + eq(38) + "|" + CRLF;
    t += CRLF;
    t += Number + CRLF;
    t += bytes({0x1b, 0x72, 0x00}) + CRLF;
    // The date line is 40 columns wide, like the frame: "|  13/12/2026" (13), then 16 spaces, then
    // "08:01:15  |" (11).
    t += bytes({0x1b, 0x21, 0x00}) + "|  13/12/2026" + sp(16) + "08:01:15  |" + CRLF;
    t += "|" + eq(38) + "|" + CRLF;
    t += "|" + sp(11) + "CAM ON QUY KHACH" + sp(11) + "|" + CRLF;
    if (full) t += "|" + sp(15) + "XIN CHAO" + sp(15) + "|" + CRLF;
    t += bytes({0xD3}) + eq(38) + bytes({0xBD}) + CRLF;
    // The board form ends with these four bytes and no CRLF, unlike the parallel-port form.
    t += bytes({0x1d, 0x56, 0x42, 0x05});
    return t;
}

// The parallel-port form: 32 columns, titles centred in 30.
QByteArray lptTicket(bool full) {
    QByteArray t;
    t += bytes({0x1b, 0x4b, 0xb4}) + CRLF;
    t += bytes({0x1b, 0x72, 0x30}) + CRLF;
    t += bytes({0x1b, 0x21, 0x00}) + CRLF;
    t += bytes({0xD6}) + eq(30) + bytes({0xB7}) + CRLF;
    // In 30 columns "NGAN HANG" leaves 21 spare: 10 left, 11 right. "CHI NHANH 1" below leaves 19:
    // 10 left, 9 right.
    t += "|" + sp(10) + "NGAN HANG" + sp(11) + "|" + CRLF;
    if (full) t += "|" + sp(10) + "CHI NHANH 1" + sp(9) + "|" + CRLF;
    t += "|" + eq(30) + "|" + CRLF;
    t += Number + CRLF;
    t += bytes({0x1b, 0x72, 0x00}) + CRLF;
    // The date line fills the same 32 columns as the frame (1+3+10+6+8+3+1) and has an extra
    // carriage return before CRLF.
    t += bytes({0x1b, 0x21, 0x00}) + "|   13/12/2026      08:01:15   |\r" + CRLF;
    t += "|" + eq(30) + "|" + CRLF;
    t += "|" + sp(7) + "CAM ON QUY KHACH" + sp(7) + "|" + CRLF;
    if (full) t += "|" + sp(11) + "XIN CHAO" + sp(11) + "|" + CRLF;
    t += bytes({0xD3}) + eq(30) + bytes({0xBD}) + CRLF;
    t += bytes({0x1d, 0x56, 0x42, 0x05}) + CRLF;
    return t;
}

struct Sent {
    quint8 addr;
    QByteArray code, data;
    // The sum of every Delay call made after this frame and before the next one.
    double delayAfter = 0;
};

class RecordingBus : public PrinterBus {
public:
    // beforeWrite runs before the frame is recorded, so a callback that reads sent.size() sees how
    // many frames went out ahead of this one.
    void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                 const std::function<void()>& beforeWrite) override {
        if (beforeWrite) beforeWrite();
        sent.append({addr, code, data9, 0});
    }
    void Delay(double seconds) override {
        // A delay asked for before any frame has been sent has nothing to attach to and is
        // dropped.
        if (!sent.isEmpty()) sent.last().delayAfter += seconds;
    }
    QList<Sent> sent;
};

class FakeLpt : public platform::LinePrinter {
public:
    using platform::LinePrinter::print;
    bool print(const QByteArray& b, const std::function<void()>& beforeLast) override {
        // A printer that does not work returns before the callback runs and before any byte is
        // kept.
        if (!works) return false;
        if (beforeLast) beforeLast();
        printed += b;
        return true;
    }
    bool works = true;
    QByteArray printed;
};

} // namespace

class TestTicketText : public QObject {
    Q_OBJECT

private slots:
    void alignStr_data() {
        QTest::addColumn<QByteArray>("str");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("empty") << QByteArray() << 38 << 0;
        // 38 minus 9 leaves 29 spare columns; in this row the extra column goes to the right.
        QTest::newRow("9 chars, spare 29") << QByteArray("NGAN HANG") << 14 << 15;
        QTest::newRow("spare 5") << QByteArray(33, 'x') << 2 << 3;
        // In this row the extra spare column is expected on the left, unlike the rows with 5 and
        // 29 spare.
        QTest::newRow("spare 7") << QByteArray(31, 'x') << 4 << 3;
        QTest::newRow("spare 1") << QByteArray(37, 'x') << 0 << 1;
        QTest::newRow("38 chars") << QByteArray(38, 'x') << 0 << 0;
        // Text longer than the inner width gets no padding on either side; only the two bars are
        // added.
        QTest::newRow("45 chars") << QByteArray(45, 'x') << 0 << 0;
        // Each of the five bytes counts as one column, leaving 33 spare: 16 left, 17 right.
        QTest::newRow("TCVN3 bytes count one each") << QByteArray("NG\xAC\xB5N") << 16 << 17;
    }
    void alignStr() {
        QFETCH(QByteArray, str);
        QFETCH(int, left);
        QFETCH(int, right);
        if (str.isEmpty()) right = 0, left = 38; // "|" + 38 spaces + "|"
        QCOMPARE(AlignStr(str), "|" + sp(left) + str + sp(right) + "|");
    }

    void alignStrInThirtyColumns() {
        QCOMPARE(AlignStr("NGAN HANG", 30), "|" + sp(10) + "NGAN HANG" + sp(11) + "|");
        QCOMPARE(AlignStr("", 30), "|" + sp(30) + "|");
    }

    void boardForm() {
        QCOMPARE(Build_Print_Char("0007", Plain, When), boardTicket(false));
        QCOMPARE(Build_Print_Char("0007", Full, When), boardTicket(true));
        QCOMPARE(Build_Print_Char("0007", Plain, When).size(), 331);
        // The full form adds two framed lines of 42 bytes each, so 331 + 84 = 415.
        QCOMPARE(Build_Print_Char("0007", Full, When).size(), 415);
    }

    void boardFormWithoutTitles() {
        const QByteArray t = Build_Print_Char("0001", {}, When);
        // Empty header and footer still print as framed blank lines; the optional ones do not.
        QVERIFY(t.contains(CRLF + "|" + sp(38) + "|" + CRLF + "|" + eq(38) + "|" + CRLF + CRLF));
        // Only the empty header and footer produce a fully blank framed line; the dropped optional
        // lines add none.
        QCOMPARE(t.count("|" + sp(38) + "|"), 2);
    }

    // Only spaces make an optional title line blank; a tab or a line-end byte is printed.
    void optionalLineBlankBySpacesOnly_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("printed");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("spaces") << QByteArray("    ") << false;
        QTest::newRow("tab") << QByteArray("\t") << true;
        QTest::newRow("spaces around a CR") << QByteArray(" \r ") << true;
        QTest::newRow("LF") << QByteArray("\n") << true;
        QTest::newRow("text between spaces") << QByteArray("  X  ") << true;
    }
    void optionalLineBlankBySpacesOnly() {
        QFETCH(QByteArray, line);
        QFETCH(bool, printed);
        const TicketTitles t{"NGAN HANG", line, "CAM ON QUY KHACH", line};
        for (int inner : {BoardFrameInner, LptFrameInner}) {
            const QByteArray text =
                inner == BoardFrameInner ? Build_Print_Char("0007", t, When) : lptTicketText("0007", t, When);
            // A printed optional line appears twice, as the second title and as the fourth. A
            // blank one appears zero times, because the non-empty header and footer never match
            // it.
            QCOMPARE(text.count(AlignStr(line, inner)), printed ? 2 : 0);
        }
    }

    void lptForm() {
        QCOMPARE(lptTicketText("0007", Plain, When), lptTicket(false));
        QCOMPARE(lptTicketText("0007", Full, When), lptTicket(true));
        // Frame lines are 32 columns, so the frame closes.
        for (const QByteArray& line : lptTicket(true).split('\n'))
            if (line.startsWith('|')) QCOMPARE(line.trimmed().size(), 32);
    }

    void outOfHoursNotice() {
        QByteArray n;
        n += bytes({0x1b, 0x21, 0x1e, 0x1b, 0x61, 0x31}) + "DA HET GIO GIAO DICH" + CRLF;
        n += "OUT OFF TIME" + CRLF;
        n += QByteArray(25, '-') + CRLF;
        n += "XIN QUY KHACH VUI LONG QUAY LAI GIAO DICH VAO LUC KHAC!" + CRLF + CRLF;
        n += "PLEASE COMBACK IN TIME...!" + CRLF;
        n += bytes({0x1b, 0x21, 0x46}) + CRLF;
        n += "Time: 08:01    Date: 13/12/2026" + CRLF;
        n += bytes({0x1d, 0x56, 0x42, 0x50}) + CRLF;
        QCOMPARE(Print_OutTime(When), n);
        // Seconds are dropped, not rounded: 17:05:59 prints as 17:05, and the date is written
        // day/month/year.
        QCOMPARE(Print_OutTime(QDateTime(QDate(2027, 1, 2), QTime(17, 5, 59)))
                     .count("Time: 17:05    Date: 02/01/2027"),
                 1);
    }

    void chunks_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("count");
        QTest::newRow("23: nothing") << 23 << 0;
        // A text under 24 bytes yields no chunks at all; from 24 bytes on, every 8 bytes make one
        // chunk.
        QTest::newRow("24: three full") << 24 << 3;
        QTest::newRow("25: three full and a last of 1") << 25 << 4;
        QTest::newRow("328: 41 full") << 328 << 41;
        QTest::newRow("331: 41 and a last of 3") << 331 << 42;
    }
    void chunks() {
        QFETCH(int, length);
        QFETCH(int, count);
        QByteArray text;
        // The letters cycle, so a reordered or lost chunk fails the check on the joined text.
        for (int i = 0; i < length; ++i)
            text += char('A' + i % 26);
        const QList<QByteArray> c = PrintChunks(text);
        QCOMPARE(c.size(), count);
        QByteArray joined;
        for (int i = 0; i < c.size(); ++i) {
            // Every chunk is 9 bytes long: a digit giving the count, then the payload padded with
            // spaces to 8.
            QCOMPARE(c[i].size(), 9);
            const int n = c[i][0] - '0';
            // Only the last chunk, and only when the length is not a multiple of 8, may carry
            // fewer than 8 bytes.
            if (i + 1 < c.size() || length % 8 == 0) QCOMPARE(n, 8);
            joined += c[i].mid(1, n);
        }
        // For 23 bytes there are no chunks to join, so this check is skipped.
        if (count > 0) QCOMPARE(joined, text);
        // 331 = 41 × 8 + 3, so the last chunk holds 3 text bytes followed by 5 spaces.
        if (length == 331) QCOMPARE(c.last(), "3" + text.right(3) + sp(5));
    }

    void chunksCarryAnyByte() {
        const QByteArray t = Build_Print_Char("0007", Plain, When);
        const QList<QByteArray> c = PrintChunks(t);
        // The 331-byte plain ticket gives 42 chunks, and bytes above 0x7F pass through unchanged.
        QCOMPARE(c.size(), 42);
        QCOMPARE(c[0], "8" + bytes({0xD6}) + eq(7));
        // The 41 full chunks end on the first of the four closing bytes, so the last chunk carries
        // the other three.
        QCOMPARE(c.last(), "3" + bytes({0x56, 0x42, 0x05}) + sp(5));
    }

    void printDirect_data() {
        QTest::addColumn<int>("requester");
        QTest::addColumn<int>("board");
        // Only these two requester addresses map to a board. Any other address, including a
        // board's own, sends nothing.
        QTest::newRow("FF prints on FE") << 0xFF << 0xFE;
        QTest::newRow("AA prints on FD") << 0xAA << 0xFD;
        QTest::newRow("counter 1: nothing") << 0x01 << 0;
        QTest::newRow("FE itself: nothing") << 0xFE << 0;
    }
    void printDirect() {
        QFETCH(int, requester);
        QFETCH(int, board);
        RecordingBus bus;
        const QByteArray t = Build_Print_Char("0007", Plain, When);
        QList<qsizetype> beforeLastAfter; // frames sent when the before-the-last-frame step ran
        // Each time the callback runs, it records how many frames had already been sent.
        PrintDirect(bus, quint8(requester), t, [&] { beforeLastAfter << bus.sent.size(); });
        if (board == 0) {
            QVERIFY(bus.sent.isEmpty());
            QVERIFY(beforeLastAfter.isEmpty());
            return;
        }
        // The step runs exactly once, when all frames but the last have been sent.
        QCOMPARE(beforeLastAfter, QList<qsizetype>({bus.sent.size() - 1}));
        const QList<QByteArray> expected = PrintChunks(t);
        QCOMPARE(bus.sent.size(), expected.size());
        for (int i = 0; i < bus.sent.size(); ++i) {
            QCOMPARE(bus.sent[i].addr, quint8(board));
            QCOMPARE(bus.sent[i].code, "F2");
            QCOMPARE(bus.sent[i].data, expected[i]);
            // Each frame is followed by a 0.02 s delay, which is added to the frame it follows.
            QCOMPARE(bus.sent[i].delayAfter, 0.02);
        }
    }

    void printDirectShortTexts() {
        RecordingBus bus;
        // The callback is left out here. 23 bytes still send nothing, while 24 bytes send three
        // frames.
        PrintDirect(bus, 0xFF, QByteArray(23, 'x'));
        QVERIFY(bus.sent.isEmpty());
        PrintDirect(bus, 0xFF, QByteArray(24, 'x'));
        QCOMPARE(bus.sent.size(), 3);
    }

    void printCharWritesTheLptForm() {
        FakeLpt lpt;
        QVERIFY(Print_Char(lpt, "0007", Full, When));
        QCOMPARE(lpt.printed, lptTicket(true));
        lpt.works = false;
        QVERIFY(!Print_Char(lpt, "0008", Full, When));
    }

    void lptDevice() {
        TestEnv env;
        const QString device = env.path("lp0");
        // Points the LPT1 setting at a file in the test folder, so the real device class writes
        // there.
        platform::settingsStore()->setValue("Ports/LPT1", device);
        platform::DeviceLinePrinter lpt;
        // A missing device is a failure and is not created.
        QVERIFY(!lpt.print("ticket"));
        QVERIFY(!QFile::exists(device));
        // The path is recorded even when opening the device fails.
        QCOMPARE(lpt.lastPath(), device);
        // An existing one takes the bytes, ticket after ticket.
        env.writeFile("lp0", "");
        // Each print appends to the device: the next print finds this ticket's bytes still in
        // front of its own.
        QVERIFY(lpt.print("one\r\n"));
        // The step before the last byte finds the device holding every byte but that one.
        QByteArrayList beforeLast;
        QVERIFY(lpt.print(bytes({0x1d, 0x56, 0x42, 0x05}), [&] { beforeLast << env.readFile("lp0"); }));
        QCOMPARE(beforeLast, QByteArrayList{"one\r\n" + bytes({0x1d, 0x56, 0x42})});
        QVERIFY(lpt.print("x", [&] { beforeLast << env.readFile("lp0"); }));
        // The callback runs once on every print that passes one, even for a one-byte text.
        QCOMPARE(beforeLast.size(), 2);
        QCOMPARE(env.readFile("lp0"), "one\r\n" + bytes({0x1d, 0x56, 0x42, 0x05}) + "x");
    }

    // A printer that takes nothing never holds the station: a FIFO without a
    // reader fails at once; one whose reader stops taking bytes fails after the
    // bounded wait; one read slowly is waited for, on the station's clock.
    void lptDeviceThatTakesNothing_data() {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<double>("readEvery"); // 0: the reader takes nothing
        QTest::addColumn<bool>("printed");
        QTest::addColumn<double>("waited");
        QTest::newRow("no reader") << false << 0.0 << false << 0.0;
        QTest::newRow("reader takes nothing") << true << 0.0 << false << platform::LptWriteTimeout;
        QTest::newRow("reader takes 1 KB each 0.4 s") << true << 0.4 << true << 1.6;
    }
    void lptDeviceThatTakesNothing() {
        QFETCH(bool, reader);
        QFETCH(double, readEvery);
        QFETCH(bool, printed);
        QFETCH(double, waited);
        TestEnv env;
        const QString fifo = env.path("lp0");
        // With reader false, no read end is held open; this is the case the table expects to fail
        // with no wait.
        const PrinterFifo printer(fifo, reader);
        QVERIFY2(printer.error().isEmpty(), qPrintable(printer.error()));
        const int readEnd = printer.readEnd();
        QByteArray drained;
        // Reads up to 1 KB per call, then reschedules itself on the test clock every readEvery
        // seconds, so reading goes on for the rest of the test.
        std::function<void()> readSome = [&] {
            char buf[1024];
            const ssize_t n = ::read(readEnd, buf, sizeof buf);
            if (n > 0) drained += QByteArray(buf, int(n));
            env.clock().schedule(readEvery, readSome);
        };
        if (readEvery > 0) env.clock().schedule(readEvery, readSome);
        const QByteArray ticket = lptTicket(true);
        platform::DeviceLinePrinter lpt;
        const double t0 = env.clock().seconds();
        // A failure is logged with the device's path.
        if (!printed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(fifo)));
        QCOMPARE(lpt.print(ticket), printed);
        // Elapsed time is read from the test environment's clock. It is zero with no reader and
        // the full timeout when nothing is read. In the slow case it is 1.6 s, four read intervals
        // of 0.4 s.
        QCOMPARE(env.clock().seconds() - t0, waited);
        if (printed) {
            // Three more read intervals let the reader drain whatever the write left in the FIFO.
            env.clock().advance(3 * readEvery);
            // The first 4096 bytes drained are not the ticket; the ticket follows them.
            QCOMPARE(drained.mid(4096), ticket);
        }
    }

    void lptDeviceDefaultPath() {
        TestEnv env;
        // With no LPT1 setting in a fresh environment, the device path falls back to this default.
        QCOMPARE(platform::lptDevicePath(), "/dev/lp0");
    }
};

QTEST_GUILESS_MAIN(TestTicketText)
#include "tst_tickettext.moc"
