/*
 * Checks the statistics slip bytes, the served-number list that fills a slip, the daily printout
 * that sends one slip per counter, and the print time kept in time1.tmr. Slips are built by
 * StatSlip from a row number and a list of 33-character items, and compared byte for byte.
 * RecordingPrinter stands in for the board printer and keeps each board and byte string in the
 * order it was sent. TestEnv gives each file test a fresh program folder and records any message
 * boxes.
 */
#include "StatFixtures.h"
#include "support/TestEnv.h"

#include "tickets/DailyPrintout.h"
#include "tickets/PrintTime.h"
#include "tickets/ServedList.h"
#include "tickets/StatSlip.h"

#include <QtTest>

using namespace tickets;

namespace {

// Item n is num4(n) followed by a fixed 29-character time-and-duration tail, so items differ only
// by number and a slip of any length can be built from a count.
QByteArray item(int n) {
    return statfix::num4(n) + "--08:01:15    13/12/26---0065";
}

QList<QByteArray> items(int count) {
    QList<QByteArray> out;
    for (int n = 1; n <= count; ++n)
        out.append(item(n));
    return out;
}

// Each item in the range is followed by ';', the separator the slip puts after every item on a
// line.
QByteArray joined(int from, int to) {
    QByteArray out;
    for (int n = from; n <= to; ++n)
        out += item(n) + ';';
    return out;
}

// The six bytes every expected slip ends with; the length is passed so the whole sequence is kept
// as written.
const QByteArray Cut("\x1D\x56\x42\x05\r\n", 6);

} // namespace

struct RecordingPrinter : StatSlipPrinter {
    QList<std::pair<quint8, QByteArray>> printed;
    void printOnBoard(quint8 board, const QByteArray& bytes) override { printed.append({board, bytes}); }
};

class TestStatSlip : public QObject {
    Q_OBJECT

private slots:
    // A slip is a header "| Table <row> : <count>", then lines of at most six items each opened by
    // "| ". A last partial line closes with " |"; when there is none, a separate "|  |" line
    // closes the slip. For thirteen items the lines hold 6, 6 and 1, and only the line of 1
    // carries " |".
    void slipBytes_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no items") << 1 << 0 << QByteArray("| Table 1 : 0\r\n|  |\r\n") + Cut;
        QTest::newRow("six items") << 2 << 6
                                   << QByteArray("| Table 2 : 6\r\n| ") + joined(1, 6) + "\r\n|  |\r\n" + Cut;
        QTest::newRow("thirteen items") << 4 << 13
                                        << QByteArray("| Table 4 : 13\r\n| ") + joined(1, 6) + "\r\n| " +
                                               joined(7, 12) + "\r\n| " + joined(13, 13) + " |\r\n" + Cut;
    }
    void slipBytes() {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        const QByteArray slip = StatSlip(row, items(count));
        QCOMPARE(slip, expected);
        // The empty slip is the 15-byte header, the 6-byte "|  |" line and the 6 closing bytes: 27
        // in all.
        if (count == 0) QCOMPARE(slip.size(), 27);
    }

    // Used slots in slot order whatever their state; blank and "0000" are left out;
    // a time or duration never set shows as spaces, keeping the 33 characters.
    void servedListOfOneCounter() {
        // blank() first, so the slots not set here hold no number. Slots 1, 3 and 7 are listed in
        // slot order and slot 4 is dropped. Slot 7 never got a time or duration, so it gets 20 and
        // 4 spaces.
        queue::NumQueue q;
        q.blank();
        q.Num[1] = "0001";
        q.Status[1] = queue::StatusDone;
        q.Time[1] = "08:01:15    13/12/26";
        q.Dur[1] = "0065";
        q.Num[3] = "0004";
        q.Status[3] = queue::StatusCalled;
        q.Time[3] = "08:02:00    13/12/26";
        q.Num[4] = "0000";
        q.Num[7] = "0009";
        q.Status[7] = queue::StatusWaiting;
        const QList<QByteArray> expected = {"0001--08:01:15    13/12/26---0065",
                                            "0004--08:02:00    13/12/26---    ",
                                            "0009--                    ---    "};
        QCOMPARE(servedItems(q), expected);
        for (const QByteArray& i : expected)
            QCOMPARE(i.size(), 33);
        // isListed decides which numbers enter the list: all spaces, empty and "0000" stay out,
        // while "12  " counts even though it is part spaces.
        QVERIFY(!isListed("    ") && !isListed("") && !isListed("0000") && isListed("12  "));
    }

    // The daily printout prints counters 1..4 as the queues hold them, on board FE, in row order.
    void dailyPrintoutPrintsTheQueuesAsTheyStand() {
        // Counter 3 gets seven served numbers and counter 2 gets one, so the third slip's header
        // must read 7.
        queue::Queues q = statfix::dayWith({{2, 1}, {3, 7}});
        RecordingPrinter printer;
        runDailyPrintout(q, printer);
        QCOMPARE(printer.printed.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(printer.printed[i].first, quint8(0xFE));
            // Each slip must equal StatSlip built from servedItems of the same counter, so
            // runDailyPrintout adds no bytes of its own.
            QCOMPARE(printer.printed[i].second, StatSlip(i + 1, servedItems(q.CounterQueue[i + 1])));
        }
        QVERIFY(printer.printed[2].second.startsWith("| Table 3 : 7\r\n"));
    }

    // The box's text as the file is shown; which texts are times is the time reader's table.
    void printTimeShown_data() {
        // Hour and minute are padded to two digits, and seconds and surrounding spaces are
        // dropped. "25:00", words, empty text and an hour alone come back unchanged.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7:5") << "7:5"
                             << "07:05";
        QTest::newRow("17:30") << "17:30"
                               << "17:30";
        QTest::newRow("seconds") << " 7:30:15 "
                                 << "07:30";
        QTest::newRow("00:00") << "00:00"
                               << "00:00";
        QTest::newRow("25:00") << "25:00"
                               << "25:00";
        QTest::newRow("words") << "abc"
                               << "abc";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("hour only") << "17"
                                   << "17";
    }
    void printTimeShown() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(formatPrintTime(text), shown);
    }

    // "7:30" is saved as typed and shown as 07:30 when read back; a missing
    // or empty file gives nothing; only the first value of the file counts.
    void printTimeFile() {
        TestEnv env;
        // A fresh TestEnv has no time1.tmr, so there is nothing to load.
        QCOMPARE(LoadPrintTime(), std::nullopt);
        QVERIFY(SavePrintTime(QStringLiteral("7:30")));
        QCOMPARE(env.readFile(QStringLiteral("time1.tmr")), QByteArray("\"7:30\"\r\n"));
        QCOMPARE(LoadPrintTime(), QStringLiteral("07:30"));
        // Of two quoted values only the first, "abc", is returned, and it is left as typed because
        // it is no time.
        env.writeFile(QStringLiteral("time1.tmr"), "\"abc\"\r\n\"18:00\"\r\n");
        QCOMPARE(LoadPrintTime(), QStringLiteral("abc"));
        // The comma ends the first value, and "8:15" is then shown as "08:15".
        env.writeFile(QStringLiteral("time1.tmr"), "8:15,9\r\n");
        QCOMPARE(LoadPrintTime(), QStringLiteral("08:15"));
        // One MiB of 'x' in the file comes back as only 4096 characters.
        env.writeFile(QStringLiteral("time1.tmr"), QByteArray(1 << 20, 'x'));
        QCOMPARE(LoadPrintTime()->size(), 4096);
        env.writeFile(QStringLiteral("time1.tmr"), "");
        QCOMPARE(LoadPrintTime(), std::nullopt);
        // None of these reads, including the missing, oversized and empty ones, opened a message
        // box.
        QVERIFY(env.boxes().shown.isEmpty());
    }

    void printTimeThatCannotBeSavedIsReported() {
        TestEnv env;
        // A folder named time1.tmr keeps the file from being written. SavePrintTime then returns
        // false and shows one box naming the file.
        QDir(env.programDir()).mkdir(QStringLiteral("time1.tmr"));
        QVERIFY(!SavePrintTime(QStringLiteral("17:30")));
        QCOMPARE(env.boxes().shown.size(), 1);
        QVERIFY(env.boxes().shown[0].text.contains(QStringLiteral("time1.tmr")));
    }
};

QTEST_GUILESS_MAIN(TestStatSlip)
#include "tst_statslip.moc"
