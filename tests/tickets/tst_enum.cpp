/*
 * Checks the station's statistics counts: countDayFile on day files written by the station or
 * built byte by byte, mEnum's day and month totals, day-file names from year, month and day
 * strings, wholeNumber parsing, and YearScan against the day-by-day count. Each test makes its own
 * TestEnv, so its day files go to a fresh program folder. Damaged, missing and non-regular files
 * must count as far as they go, in bounded time, and totals stop at 32767.
 */
#include "StatFixtures.h"
#include "support/TestEnv.h"

#include "tickets/mEnum.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace tickets;
using statfix::dayPath;
using statfix::dayWith;
using statfix::writeDay;

// Lets CounterCounts serve as a data column for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(tickets::CounterCounts)

namespace {

// Same day as TestEnv's default start date.
const QDate Dec13(2026, 12, 13);

CounterCounts counts(int a, int b, int c, int d) {
    return {qint16(a), qint16(b), qint16(c), qint16(d)};
}

// 25 quoted lines with the given number lines for counters 1..4 and filler elsewhere.
QByteArray rawDayFile(const QList<QByteArray>& numLines, const QByteArray& eol = "\r\n") {
    // Filler lines hold a valid number, so a count taken from any line but indexes 8, 12, 16 or 20
    // (8 + 4c for counters 1 to 4) shows up as a wrong figure.
    QList<QByteArray> lines(25, QByteArray("0001"));
    for (int c = 0; c < numLines.size(); ++c)
        lines[8 + c * 4] = numLines[c];
    QByteArray out;
    for (const QByteArray& l : lines)
        out += '"' + l + '"' + eol;
    return out;
}

} // namespace

class TestEnum : public QObject {
    Q_OBJECT

private slots:
    // What one day file counts, from files the station writes and from hand-made lines.
    void countsUsedSlotsPerCounter_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<CounterCounts>("expected");

        // 999 blank four-character slots: a full-width number line with no numbers in it.
        const QByteArray blank(4 * 999, ' ');
        // Counter 2's line is 0012, 0000, then blanks out to the full 999 slots (12 + 996 × 4
        // bytes); only 0012 counts, so 0000 is not a used number.
        QTest::newRow("0012, 0000, blank at counter 2")
            << rawDayFile({blank, "00120000    " + QByteArray(4 * 996, ' '), blank, blank})
            << counts(0, 1, 0, 0);
        QTest::newRow("full line of 999")
            << rawDayFile({QByteArray("0001").repeated(999), blank, blank, blank}) << counts(999, 0, 0, 0);
        // The three-digit fragment 000 at counter 4 still counts as one slot, and the empty line
        // counts none.
        QTest::newRow("short line: past the end is blank")
            << rawDayFile({"0001", "00010002", "", "000"}) << counts(1, 2, 0, 1);
        QTest::newRow("LF line ends")
            << rawDayFile({"0001", "0002", "0003", "0004"}, "\n") << counts(1, 1, 1, 1);
        QTest::newRow("CR line ends") << rawDayFile({"0001", "0002", "", ""}, "\r") << counts(1, 1, 0, 0);

        QByteArray noQuotes = rawDayFile({"0001", "00010002", "", ""});
        noQuotes.replace('"', "");
        QTest::newRow("no quotes") << noQuotes << counts(1, 2, 0, 0);

        QByteArray sixteen;
        for (int n = 1; n <= 16; ++n)
            sixteen += QByteArray::number(n).rightJustified(4, '0');
        QByteArray openingLost = rawDayFile({sixteen, "0001", "", ""});
        // Removes only the quote that opens counter 1's line, which must still yield all 16
        // numbers.
        openingLost.replace("\r\n\"" + sixteen, "\r\n" + sixteen);
        QTest::newRow("opening quote lost") << openingLost << counts(16, 1, 0, 0);

        // A file cut inside counter 3's number line keeps what it has.
        const QByteArray whole = rawDayFile({"0001", "0001", "000100020003", "0001"});
        // Cuts eight bytes into counter 3's line, keeping 0001 and 0002; counter 4's line is lost
        // entirely.
        const qsizetype cut = whole.indexOf("000100020003") + 8;
        QTest::newRow("truncated in counter 3") << whole.left(cut) << counts(1, 1, 2, 0);
        // Each filler line is eight bytes with its quotes and CRLF, so 40 bytes end after five
        // lines, before counter 1's line.
        QTest::newRow("truncated before counter 1") << whole.left(40) << counts(0, 0, 0, 0);
        // An empty file still gives a result, all zeros, not an empty optional.
        QTest::newRow("empty file") << QByteArray() << counts(0, 0, 0, 0);
    }
    void countsUsedSlotsPerCounter() {
        QFETCH(QByteArray, file);
        QFETCH(CounterCounts, expected);
        TestEnv env;
        statfix::writeBytes(dayPath(Dec13), file);
        const auto got = countDayFile(dayPath(Dec13));
        QVERIFY(got);
        QCOMPARE(*got, expected);
    }

    // Transfers count at both counters; numbers still waiting at a key count nowhere.
    void transferCountsAtBothCountersAndKeysNowhere() {
        TestEnv env;
        queue::Queues q;
        q.InitDefault();
        q.KeyQueue[1].append("0007", queue::StatusWaiting);
        q.CounterQueue[1].append("0005", queue::StatusDone);
        q.CounterQueue[3].append("0005", queue::StatusCalled);
        q.CounterQueue[2].append("0006", queue::StatusWaiting);
        writeDay(Dec13, q);
        // Expected 1, 1, 1, 0: counter entries count whatever their status, so 0005 counts at both
        // counters 1 and 3 and the waiting 0006 at counter 2, while key queue 0007 adds nothing.
        QCOMPARE(*countDayFile(dayPath(Dec13)), counts(1, 1, 1, 0));
    }

    void missingOrUnreadableFilesAddNothing() {
        TestEnv env;
        mEnum e;
        // A nonzero start, so any addition by EnumDay would show.
        e.EnumCount = counts(1, 2, 3, 4);
        e.EnumDay(dayPath(Dec13)); // missing
        QDir(env.programDir()).mkdir(queue::dayFileName(Dec13.addDays(1)));
        e.EnumDay(dayPath(Dec13.addDays(1))); // a folder
        const QString fifo = dayPath(Dec13.addDays(2));
        // Opening a FIFO for reading in the usual blocking way waits for a writer, and none ever
        // comes here.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer t;
        t.start();
        e.EnumDay(fifo); // nobody writes to it: must not wait
        QVERIFY(t.elapsed() < 1000);
        e.EnumDay(QString());
        QCOMPARE(e.EnumCount, counts(1, 2, 3, 4));
    }

    // Short, garbage, binary, huge lines, huge file: counted as far as they go, in bounded time.
    void damagedFilesNeverHang() {
        TestEnv env;
        auto* rng = QRandomGenerator::global();
        QByteArray garbage(300 * 1024, Qt::Uninitialized);
        for (char& c : garbage)
            c = char(rng->bounded(256));
        QByteArray hugeLines;
        for (int i = 0; i < 25; ++i)
            hugeLines += '"' + QByteArray(1024 * 1024, 'A') + "\"\r\n";
        // Two lines only stop before counter 1's line; random and zero-filled bytes need only
        // bounded counts; 1 MiB of letters per line fills every counter to its 999 cap; 40 MiB
        // with no line break has no line for any counter.
        const QList<std::pair<QByteArray, std::optional<CounterCounts>>> cases = {
            {"\"0001\"\r\n\"0001\"\r\n", counts(0, 0, 0, 0)},
            {garbage, std::nullopt},
            {QByteArray(200 * 1024, '\0'), std::nullopt},
            {hugeLines, counts(999, 999, 999, 999)},
            {QByteArray(40 * 1024 * 1024, '7'), counts(0, 0, 0, 0)},
        };
        for (const auto& [bytes, expected] : cases) {
            statfix::writeBytes(dayPath(Dec13), bytes);
            QElapsedTimer t;
            t.start();
            const auto got = countDayFile(dayPath(Dec13));
            QVERIFY(t.elapsed() < 2000);
            QVERIFY(got);
            // Whatever the input, each count stays within 0..999.
            for (qint16 n : *got)
                QVERIFY(n >= 0 && n <= 999);
            if (expected) QCOMPARE(*got, *expected);
        }
    }

    void fileNamesFromTheBoxes_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("name");
        // Across the rows, the year keeps its last two digits, month and day are left-padded with
        // 0 to two characters, and non-digits pass through, as 2026, x, 1 gives 260x01num.txt.
        QTest::newRow("2007-3-5") << "2007"
                                  << "3"
                                  << "5"
                                  << "070305num.txt";
        QTest::newRow("leading zeros") << "2026"
                                       << "03"
                                       << "05"
                                       << "260305num.txt";
        QTest::newRow("two-digit year") << "26"
                                        << "12"
                                        << "13"
                                        << "261213num.txt";
        QTest::newRow("not a number") << "2026"
                                      << "x"
                                      << "1"
                                      << "260x01num.txt";
    }
    void fileNamesFromTheBoxes() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, name);
        QCOMPARE(enumFileName(year, month, day), name);
        // A year of a/ yields no path at all.
        QVERIFY(enumFilePath(QStringLiteral("a/"), QStringLiteral("1"), QStringLiteral("1")).isEmpty());
    }

    void wholeNumbers() {
        QCOMPARE(wholeNumber(QStringLiteral(" 12 ")), 12);
        QCOMPARE(wholeNumber(QStringLiteral("07")), 7);
        QCOMPARE(wholeNumber(QStringLiteral("-1")), -1);
        // Blank, non-numeric, fractional, exponent, lone-sign and too-large input all give an
        // empty optional; surrounding spaces and leading zeros are accepted.
        for (const char* bad : {"", " ", "x", "3.5", "1e2", "+", "99999"})
            QCOMPARE(wholeNumber(QString::fromLatin1(bad)), std::nullopt);
    }

    // February: days 1..31 are probed; there are no files for the 30th and 31st.
    // March's files do not leak in, and a month outside 1..12 adds nothing.
    void monthCountsItsOwnFiles() {
        TestEnv env;
        writeDay(QDate(2026, 2, 1), dayWith({{1, 2}}));
        writeDay(QDate(2026, 2, 28), dayWith({{1, 3}, {4, 1}}));
        writeDay(QDate(2026, 3, 1), dayWith({{1, 50}}));
        writeDay(QDate(2025, 2, 2), dayWith({{1, 70}}));
        mEnum e;
        e.EnumMonth(2, QStringLiteral("2026"));
        // February 2026 has day 1 with 2 at counter 1, and day 28 with 3 at counter 1 and 1 at
        // counter 4: 2 + 3 = 5 and 1.
        QCOMPARE(e.EnumCount, counts(5, 0, 0, 1));
        e.EnumMonth(2, QStringLiteral("26")); // accumulates, never clears
        // The two-digit year finds the same files, so each figure doubles.
        QCOMPARE(e.EnumCount, counts(10, 0, 0, 2));
        mEnum::clear(e.EnumCount);
        for (int bad : {0, 13, 102, -1})
            e.EnumMonth(bad, QStringLiteral("2026"));
        QCOMPARE(e.EnumCount, counts(0, 0, 0, 0));
    }

    // The year scan and the day-by-day count agree on every to-date figure.
    void toDateByScanEqualsDayByDay() {
        TestEnv env;
        // Each counter gets a single day and a distinct power of two, so any total shows which
        // days it took in.
        writeDay(QDate(2026, 1, 1), dayWith({{1, 1}}));
        writeDay(QDate(2026, 4, 30), dayWith({{2, 2}}));
        writeDay(QDate(2026, 5, 1), dayWith({{3, 4}}));
        writeDay(QDate(2026, 12, 31), dayWith({{4, 8}}));
        const YearScan scan(QStringLiteral("2026"));
        QCOMPARE(scan.year(), counts(1, 2, 4, 8));
        const QList<std::pair<int, int>> dates = {{1, 1},   {1, 0},  {4, 29},  {4, 30}, {4, 31}, {5, 1},
                                                  {12, 31}, {13, 0}, {13, 40}, {0, 5},  {-3, 5}};
        for (const auto& [m, d] : dates) {
            mEnum e;
            QCOMPARE(countToDate(e, QStringLiteral("2026"), m, d), scan.toDate(m, d));
        }
        // April 31 counts through April 30 only: May 1's 4 at counter 3 is left out.
        QCOMPARE(scan.toDate(4, 31), counts(1, 2, 0, 0));
        QCOMPARE(scan.toDate(13, 0), counts(1, 2, 4, 8));
        // The first day is inclusive: January 1's own file counts.
        QCOMPARE(scan.toDate(1, 1), counts(1, 0, 0, 0));
    }

    // 33 full days pass 32,767: the total stops there and never turns negative.
    void totalsStopAt32767() {
        TestEnv env;
        const queue::Queues full = dayWith({{1, 999}, {2, 1}});
        // Days 1..33 from January 1 run to February 2: 31 × 999 in January plus 2 × 999 in
        // February is 32,967, over the 32,767 cap.
        for (int d = 1; d <= 33; ++d)
            writeDay(QDate(2026, 1, 1).addDays(d - 1), full);
        QCOMPARE(YearScan(QStringLiteral("2026")).year(), counts(32767, 33, 0, 0));
        mEnum e;
        // Summing month by month with addCounts must saturate the same way as the year scan.
        for (int m = 1; m <= 12; ++m) {
            e.EnumMonth(m, QStringLiteral("2026"));
            addCounts(e.EnumYearCount, e.EnumCount);
            mEnum::clear(e.EnumCount);
        }
        QCOMPARE(e.EnumYearCount, counts(32767, 33, 0, 0));
        QCOMPARE(addCount(32767, 999), qint16(32767));
        // 32,000 + 999 = 32,999 clamps to 32,767 rather than wrapping negative.
        QCOMPARE(addCount(32000, 999), qint16(32767));
    }
};

QTEST_GUILESS_MAIN(TestEnum)
#include "tst_enum.moc"
