/*
 * Qt Test cases for the queue data types: FixedText's pad-and-cut assignment, the blanking done by
 * resetDay and InitDefault, applyStartingNumber on the key queues, NumQueue's ring of write slots,
 * the range checks on queue and slot indexes, and the rules parseStartingNumber accepts. Each test
 * builds its own Queues or NumQueue, so no state carries from one test to the next. Data-driven
 * tests pair a _data method, which adds typed columns and named rows, with a body that fetches
 * those columns by name.
 */
#include "queue/FixedText.h"
#include "queue/NumQueue.h"
#include "queue/Queues.h"
#include "queue/StartingNumber.h"

#include <QtTest>

using namespace queue;

class TstQueues : public QObject {
    Q_OBJECT
private slots:
    void fixedTextPadsAndCuts_data();
    void fixedTextPadsAndCuts();
    void blankingKeepsTimesAndDurations();
    void startingNumberSetsBothKeysOnly();
    void startingNumberNeverReissuesANumber();
    void ringWrapsAndOverwritesSlotOne();
    void indexOutsideTheQueuesThrows();
    void parseStartingNumber_data();
    void parseStartingNumber();
};

// Each row gives the assigned bytes and the expected contents of a 4-byte and a 20-byte FixedText.
// Shorter text is padded on the right with spaces and longer text is cut, so the 23-byte row keeps
// only its first 4 and its first 20 bytes.
void TstQueues::fixedTextPadsAndCuts_data() {
    QTest::addColumn<QByteArray>("assigned");
    QTest::addColumn<QByteArray>("num");
    QTest::addColumn<QByteArray>("time");
    QTest::newRow("short") << QByteArray("12") << QByteArray("12  ") << QByteArray("12                  ");
    QTest::newRow("empty gives blank") << QByteArray("") << QByteArray("    ") << QByteArray(20, ' ');
    QTest::newRow("exact") << QByteArray("0012") << QByteArray("0012") << QByteArray("0012                ");
    QTest::newRow("too long") << QByteArray("08:01:15    13/12/26XYZ") << QByteArray("08:0")
                              << QByteArray("08:01:15    13/12/26");
}

void TstQueues::fixedTextPadsAndCuts() {
    QFETCH(QByteArray, assigned);
    QFETCH(QByteArray, num);
    QFETCH(QByteArray, time);
    FixedText<4> n;
    FixedText<20> t;
    QVERIFY(n.isEmpty() && t.isEmpty()); // never set
    n = assigned;
    t = assigned;
    QCOMPARE(n.bytes(), num);
    QCOMPARE(t.bytes(), time);
    // Even the empty row passes here, so isEmpty tells whether a value was ever assigned, not
    // whether the bytes are blank.
    QVERIFY(!t.isEmpty());
}

void TstQueues::blankingKeepsTimesAndDurations() {
    // The same checks run once after InitDefault and once after resetDay, so both must blank the
    // queues in the same way.
    for (const bool dayReset : {false, true}) {
        Queues q;
        // The values are chosen away from 1 so that a reset back to 1 shows up.
        q.TicketCount = 321;
        for (int k = 1; k <= KeyCount; ++k) {
            q.KeyQueue[k].Next = 17;
            q.KeyQueue[k].Num[5] = "0005";
            q.KeyQueue[k].Status[5] = StatusDone;
        }
        for (int c = 1; c <= CounterCount; ++c) {
            NumQueue& cq = q.CounterQueue[c];
            cq.Next = 999;
            cq.Num[999] = "0042";
            cq.Status[999] = StatusCalled;
            cq.Time[999] = "08:01:15    13/12/26";
            cq.Dur[999] = "0065";
        }
        dayReset ? q.resetDay() : q.InitDefault();

        // Both resets bring TicketCount and every Next back to 1, and set every slot to four
        // spaces with StatusEmpty.
        QCOMPARE(q.TicketCount, qint16(1));
        for (int i = 1; i <= KeyCount + CounterCount; ++i) {
            // i walks the KeyCount key queues first and then the counter queues, at index i -
            // KeyCount, because both sets are indexed from 1.
            const NumQueue& nq = i <= KeyCount ? q.KeyQueue[i] : q.CounterQueue[i - KeyCount];
            QCOMPARE(nq.Next, qint16(1));
            for (int s = 1; s <= SlotCount; ++s) {
                QCOMPARE(nq.Num[s].bytes(), QByteArray("    "));
                QCOMPARE(nq.Status[s], StatusEmpty);
            }
        }
        // The counters' Time and Dur survive the blanking, and slot 1's Time, which was never set,
        // stays empty.
        for (int c = 1; c <= CounterCount; ++c) {
            QCOMPARE(q.CounterQueue[c].Time[999].bytes(), QByteArray("08:01:15    13/12/26"));
            QCOMPARE(q.CounterQueue[c].Dur[999].bytes(), QByteArray("0065"));
            QVERIFY(q.CounterQueue[c].Time[1].isEmpty());
        }
    }
}

void TstQueues::startingNumberSetsBothKeysOnly() {
    Queues q;
    q.InitDefault();
    q.KeyQueue[1].append("0001", StatusWaiting);
    q.CounterQueue[3].Next = 7;
    q.applyStartingNumber(100);
    QCOMPARE(q.TicketCount, qint16(100));
    QCOMPARE(q.KeyQueue[1].Next, qint16(100));
    QCOMPARE(q.KeyQueue[2].Next, qint16(100));
    // Only the key queues take the starting number, so counter 3 keeps its own Next of 7.
    QCOMPARE(q.CounterQueue[3].Next, qint16(7));
    QCOMPARE(q.KeyQueue[1].Status[1], StatusWaiting); // what was issued stays
}

// Tickets issued while the starting-number dialog counted down keep their
// numbers: the dialog's number moves past them, so none is issued twice.
void TstQueues::startingNumberNeverReissuesANumber() {
    Queues q;
    q.InitDefault();
    q.KeyQueue[1].append("0001", StatusWaiting);
    q.KeyQueue[1].append("0002", StatusDone);
    // takeSlot hands out slot 3, and the later expected Next of 4 shows that it also moves past
    // it, even though the slot is not yet waiting.
    q.KeyQueue[1].Num[q.KeyQueue[1].takeSlot()] = "0003"; // reserved: its ticket is printing
    q.KeyQueue[2].Next = 999;
    q.KeyQueue[2].append("0999", StatusWaiting);
    // Key 1 holds 1, 2 and 3, so a start of 1 moves on to 4. Key 2 has only 999 issued, so it can
    // start at 1.
    q.applyStartingNumber(1);
    QCOMPARE(q.KeyQueue[1].Next, qint16(4));
    QCOMPARE(q.KeyQueue[2].Next, qint16(1));
    // Starting at 999 would reissue key 2's number, so that key moves on and wraps to 1, while key
    // 1 and TicketCount take 999.
    q.applyStartingNumber(999);
    QCOMPARE(q.KeyQueue[2].Next, qint16(1)); // wraps past the issued 999
    QCOMPARE(q.KeyQueue[1].Next, qint16(999));
    QCOMPARE(q.TicketCount, qint16(999));
}

// append writes at Next and returns that slot, from 1 up to SlotCount. Past the last slot, Next
// wraps to 1, and the following append overwrites slot 1 whatever its status, leaving slot 2
// alone.
void TstQueues::ringWrapsAndOverwritesSlotOne() {
    NumQueue q;
    q.blank();
    for (int i = 1; i <= SlotCount; ++i) {
        QCOMPARE(q.append(QByteArray::number(i).rightJustified(4, '0'), StatusWaiting), i);
    }
    QCOMPARE(q.Next, qint16(1));
    q.Status[1] = StatusCalled; // overwritten whatever it holds
    QCOMPARE(q.append("1000", StatusWaiting), 1);
    QCOMPARE(q.Num[1].bytes(), QByteArray("1000"));
    QCOMPARE(q.Status[1], StatusWaiting);
    QCOMPARE(q.Next, qint16(2));
    QCOMPARE(q.Num[2].bytes(), QByteArray("0002"));
}

void TstQueues::indexOutsideTheQueuesThrows() {
    // A counter or slot number from the line that is out of range must fail the
    // step, not touch memory beyond the queues.
    queue::Queues q;
    // Queue and slot indexes outside their ranges (counter 5, key 0, slot 1000) throw, while
    // counter 4 at slot 999 is accepted.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, q.CounterQueue[5]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, q.KeyQueue[0]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, q.CounterQueue[1].Status[1000]);
    q.CounterQueue[4].Status[999] = queue::StatusDone;
    QCOMPARE(q.CounterQueue[4].Status[999], queue::StatusDone);
}

// Accepted input is ASCII digits from 1 to 999 with optional spaces around them. Tabs, signs,
// non-ASCII digits, inner spaces and text too long for 32 bits all give no value.
void TstQueues::parseStartingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: nothing applied
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("spaces around") << " 7 " << 7;
    QTest::newRow("leading zeros") << "0007" << 7;
    QTest::newRow("lowest") << "1" << 1;
    QTest::newRow("highest") << "999" << 999;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("1000") << "1000" << -1;
    QTest::newRow("letters") << "12a" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("only spaces") << "   " << -1;
    QTest::newRow("minus") << "-5" << -1;
    QTest::newRow("plus") << "+5" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("inner space") << "1 2" << -1;
    QTest::newRow("tab") << "\t5" << -1;
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0665") << -1;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF15") << -1;
    QTest::newRow("30 digits") << QString(30, u'9') << -1;
    QTest::newRow("wraps to 5 in 32 bits") << "4294967301" << -1;
}

void TstQueues::parseStartingNumber() {
    QFETCH(QString, text);
    QFETCH(int, value);
    const auto n = queue::parseStartingNumber(text);
    // parseStartingNumber returns an optional, and value_or(-1) turns "no value" into the -1 the
    // rows use.
    QCOMPARE(n.value_or(-1), value);
}

// The moc include is needed because this .cpp declares the Q_OBJECT class itself.
QTEST_GUILESS_MAIN(TstQueues)
#include "tst_queues.moc"
