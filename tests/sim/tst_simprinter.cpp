// The simulated printer boards: "F2" chunks put back together into one text
// per cut, readable rendering, and the template ticket.
#include "SimBus.h"
#include "SimCodec.h"
#include "SimPrinter.h"

#include <QtTest>

using namespace sim;

namespace {

// Cuts text into pieces of at most 8 bytes, each sent as its byte count in decimal followed by the
// piece padded with spaces to 8 bytes; a 14-byte text gives "8" plus 8 bytes, then "6" plus 6
// bytes and two spaces.
QList<QByteArray> chunksOf(const QByteArray& text) {
    QList<QByteArray> out;
    for (qsizetype i = 0; i < text.size(); i += 8) {
        const QByteArray part = text.mid(i, 8);
        out.append(QByteArray::number(part.size()) + part.leftJustified(8, ' '));
    }
    return out;
}

} // namespace

class TstSimPrinter : public QObject {
    Q_OBJECT

private slots:
    void chunksMakeOneJobPerCut() {
        // A ticket ending in its cut, then a notice whose cut is followed by CR LF.
        const QByteArray ticket =
            "\xD6====\xB7\r\n|Ng\xA9n h\xB5ng|\r\n\x1b\x72\x01\x1b\x21\x30STT: 0001\r\n\x1d\x56\x42\x05";
        const QByteArray notice = QByteArray("OUT OFF TIME\r\n").repeated(2) + "\x1d\x56\x42\x50\r\n";
        PrinterBoard board(0xFE);
        QList<PrintJob> jobs;
        double t = 0;
        for (const QByteArray& c : chunksOf(ticket) + chunksOf(notice))
            if (auto j = board.take("F2", c, t += 0.3)) jobs.append(*j);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs[0].bytes, ticket);
        QCOMPARE(jobs[0].text, QStringLiteral("+====+\n|Ngân hàng|\n[red][big]STT: 0001\n[cut]"));
        QCOMPARE(jobs[1].bytes, notice.chopped(2)); // its last line end came in a chunk of its own
        // The lone CR LF chunk after the second cut leaves nothing pending for flush.
        QVERIFY(!board.flush(t).has_value());
    }

    void textWithoutCutEndsWhenItStopsArriving() {
        PrinterBoard board(0xFD);
        QVERIFY(!board.take("F2", "8DAY 13  ", 1.0).has_value());
        // The count 2 keeps only CR LF from this chunk and drops its padding, as the expected
        // bytes show.
        QVERIFY(!board.take("F2", "2\r\n      ", 1.1).has_value());
        // After 3.9 s of silence the pending text ends: this call returns it and the arriving
        // chunk starts a new text.
        const auto j = board.take("F2", "8NEXT    ", 5.0);
        QVERIFY(j.has_value());
        QCOMPARE(j->bytes, "DAY 13  \r\n");
        QCOMPARE(board.flush(6.0)->bytes, "NEXT    ");
    }

    void templateTicket() {
        SimBus bus;
        bus.receive(SimCodec::cmdFrame(0xFD, "F5", "000000007"));
        bus.receive(SimCodec::cmdFrame(0xFD, "F0", "000131226"));
        // F5 and F0 alone print nothing; F1 completes the ticket, whose text takes its number from
        // the F5 payload and its date and time from the F0 and F1 payloads.
        QVERIFY(bus.printed().isEmpty());
        bus.receive(SimCodec::cmdFrame(0xFD, "F1", "000090503"));
        QCOMPARE(bus.printed().size(), 1);
        QCOMPARE(bus.printed()[0].board, 0xFD);
        QVERIFY(bus.printed()[0].fromTemplate);
        QCOMPARE(bus.printed()[0].text, QStringLiteral("[template] STT: 0007   13/12/26 09:05:03"));
    }

    void badChunksAreIgnored() {
        PrinterBoard board(0xFE);
        // A count of 9 exceeds the 8-byte field, "x" is no count, and "8ABC" is shorter than its
        // count; none starts a text, so flush finds nothing.
        QVERIFY(!board.take("F2", "9ABCDEFGH", 0).has_value());
        QVERIFY(!board.take("F2", "xABCDEFGH", 0).has_value());
        QVERIFY(!board.take("F2", "8ABC", 0).has_value());
        QVERIFY(!board.flush(1).has_value());
    }
};

QTEST_GUILESS_MAIN(TstSimPrinter)
#include "tst_simprinter.moc"
