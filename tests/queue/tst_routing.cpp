/*
 * Qt Test cases for the routing functions: those that pull waiting ticket numbers from key queues
 * into counter queues, those that search and close counter slots, and those that append to and
 * sort key queues, plus reads of the group settings. Most tests start from a Queues after
 * InitDefault and a PlainGroupSettings whose primary, second and transfer lists and print keys are
 * filled for each case. The pull and waiting functions are reached through run, and both the
 * return value and the queues are checked. A case expected to change nothing compares the whole
 * Queues against a copy taken before the call.
 */
#include "queue/GroupSettings.h"
#include "queue/Routing.h"

#include <QtTest>

#include <functional>

using namespace queue;

namespace {

// Op picks which of the five routing functions run calls, so one table of cases can cover all of
// them.
enum class Op { Direct, Primary, Second, WaitPrimary, WaitSecond };

// run returns the chosen function's result, and -1 only if op holds a value outside the enum.
int run(Op op, Queues& q, const PlainGroupSettings& g, int counter) {
    switch (op) {
    case Op::Direct:
        return PullByDirectGroup(q, g, counter);
    case Op::Primary:
        return PullByPrimaryGroup(q, g, counter);
    case Op::Second:
        return PullBySecondGroup(q, g, counter);
    case Op::WaitPrimary:
        return WaitingInPrimaryGroups(q, g, counter);
    case Op::WaitSecond:
        return WaitingInSecondGroups(q, g, counter);
    }
    return -1;
}

// Places a waiting number at any slot without moving Next, so tests can set up numbers out of ring
// order.
void wait(Queues& q, int key, int slot, const char* num) {
    q.KeyQueue[key].Num[slot] = num;
    q.KeyQueue[key].Status[slot] = StatusWaiting;
}

// The queues and settings counted by a routing case, and what it should leave.
struct RoutingCase {
    const char* name;
    std::function<void(Queues&, PlainGroupSettings&)> setup;
    Op op;
    // The counter passed to the routing function.
    int counter;
    // The value the routing function must return.
    int answer;
    std::function<bool(const Queues&)> after; // nullptr: nothing changed
};

// A settings object that counts how often the sort width is read.
class CountingSettings : public PlainGroupSettings {
public:
    // mutable so that the const override can count its calls.
    mutable int widthReads = 0;
    // Returns the inherited threeDigits field, so sorting behaves as it does with a plain settings
    // object.
    bool threeDigitSort() const override {
        ++widthReads;
        return threeDigits;
    }
};

} // namespace

class TstRouting : public QObject {
    Q_OBJECT
private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void pullsAndWaitingTests();
    void searches();
    void closeCalled();
    void appendMovesTheWriteSlot();
    void moveWritesAtTheCounterWriteSlot();
    void sortExampleCarriesTimes();
    void sortOrders_data();
    void sortOrders();
    void sortReadsWidthOnlyForWaitingPairs();
    void searchGroups();
};

// Empty text gives 0, spaces around the digits and any number of leading zeros are allowed, and
// nine digits still parse. A letter, an inner space, a sign or eleven digits give NotANumber.
void TstRouting::wholeNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("two chars") << "01" << 1;
    QTest::newRow("spaces round") << " 12 " << 12;
    QTest::newRow("long zeros") << "0000000000007" << 7;
    QTest::newRow("letter") << "A" << NotANumber;
    QTest::newRow("trailing letter") << "1A" << NotANumber;
    QTest::newRow("inner space") << "1 2" << NotANumber;
    QTest::newRow("sign") << "-1" << NotANumber;
    QTest::newRow("too big") << "12345678901" << NotANumber;
    QTest::newRow("nine digits") << "999999999" << 999999999;
}

void TstRouting::wholeNumbers() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(wholeNumber(text), value);
}

void TstRouting::pullsAndWaitingTests() {
    // Builds a check that counter c holds num at slot as a waiting number.
    auto counterHolds = [](int c, int slot, const char* num) {
        return [=](const Queues& q) {
            return q.CounterQueue[c].Status[slot] == StatusWaiting && q.CounterQueue[c].Num[slot] == num;
        };
    };
    const RoutingCase cases[] = {
        {"primary: key 1 lists counter 1",
         [](Queues& q, PlainGroupSettings& g) {
             // Index 0 is key 1's list. It names counter 2, so counter 2's pull takes key 1's slot
             // 5.
             g.primary[0] = {"01", "02"};
             wait(q, 1, 5, "0005");
         },
         Op::Primary, 2, 1,
         [&](const Queues& q) {
             // The source slot is marked done rather than emptied, and the counter's Next moves
             // past slot 1.
             return counterHolds(2, 1, "0005")(q) && q.KeyQueue[1].Status[5] == StatusDone &&
                    q.CounterQueue[2].Next == 2;
         }},
        {"primary: typed item \"1\" names counter 1",
         [](Queues& q, PlainGroupSettings& g) {
             g.primary[0] = {"1"};
             wait(q, 1, 1, "0001");
         },
         Op::Primary, 1, 1, counterHolds(1, 1, "0001")},
        {"primary: an item that is no number names no counter",
         [](Queues& q, PlainGroupSettings& g) {
             // Items that are not whole numbers name no counter, so the pull returns 0 and changes
             // nothing.
             g.primary[0] = {"1A", "0A", ""};
             wait(q, 1, 1, "0001");
         },
         Op::Primary, 1, 0, nullptr},
        {"own waiting number: no pull",
         [](Queues& q, PlainGroupSettings& g) {
             g.primary[0] = {"01"};
             wait(q, 1, 1, "0001");
             // A counter that already has a waiting number pulls nothing.
             q.CounterQueue[1].Status[7] = StatusWaiting;
         },
         Op::Primary, 1, 0, nullptr},
        {"called number not closed: no pull from any group",
         [](Queues& q, PlainGroupSettings& g) {
             g.second[0] = {"01"};
             wait(q, 1, 1, "0001");
             // A called number still open at the counter blocks the second-group pull.
             q.CounterQueue[1].Status[3] = StatusCalled;
         },
         Op::Second, 1, 0, nullptr},
        {"called number not closed: no pull by transfer group",
         [](Queues& q, PlainGroupSettings& g) {
             g.transfer[0] = {"01"};
             // The print key "1" makes key 1 the source for transfer group 1.
             g.printKeys[0] = "1";
             wait(q, 1, 1, "0001");
             q.CounterQueue[1].Status[3] = StatusCalled;
         },
         Op::Direct, 1, 0, nullptr},
        {"two keys list counter 3: key 1 gives its lowest slot",
         [](Queues& q, PlainGroupSettings& g) {
             // Both keys list counter 3. Key 1 is searched first and gives its lowest waiting
             // slot, 4 rather than 9. Key 2 stays untouched, and the counter receives exactly one
             // number, so its slot 2 stays empty.
             g.primary[0] = {"03"};
             g.primary[1] = {"03"};
             wait(q, 1, 9, "0009");
             wait(q, 1, 4, "0004");
             wait(q, 2, 1, "0101");
         },
         Op::Primary, 3, 1,
         [&](const Queues& q) {
             return counterHolds(3, 1, "0004")(q) && q.KeyQueue[1].Status[9] == StatusWaiting &&
                    q.KeyQueue[2].Status[1] == StatusWaiting && q.CounterQueue[3].Status[2] == StatusEmpty;
         }},
        {"key without waiting number: the next key listing the counter gives",
         [](Queues& q, PlainGroupSettings& g) {
             // Key 1 has nothing waiting, so the search goes on to key 2.
             g.primary[0] = {"03"};
             g.primary[1] = {"03"};
             wait(q, 2, 1, "0101");
         },
         Op::Primary, 3, 1, counterHolds(3, 1, "0101")},
        {"wrapped write slot: slot 2 before slot 998",
         [](Queues& q, PlainGroupSettings& g) {
             // With Next at 3, slot 2 was written after slot 998 in ring order. The lowest waiting
             // slot is still taken first.
             g.primary[0] = {"01"};
             wait(q, 1, 998, "0998");
             wait(q, 1, 2, "1001");
             q.KeyQueue[1].Next = 3;
         },
         Op::Primary, 1, 1, counterHolds(1, 1, "1001")},
        {"keys 3 to 20 have no queue",
         [](Queues& q, PlainGroupSettings& g) {
             // Lists for key 3 onward name counter 1, but only keys 1 and 2 have queues, and key 1
             // does not list counter 1.
             for (int k = 2; k < GroupKeyCount; ++k)
                 g.primary[k] = {"01"};
             wait(q, 1, 1, "0001");
         },
         Op::Primary, 1, 0, nullptr},
        {"second groups",
         [](Queues& q, PlainGroupSettings& g) {
             // Key 2's primary list names counter 1, not 2, so only the second list routes key 2
             // to counter 2.
             g.primary[1] = {"01"};
             g.second[1] = {"02"};
             wait(q, 2, 6, "0106");
         },
         Op::Second, 2, 1, counterHolds(2, 1, "0106")},
        {"primary pull ignores second groups",
         [](Queues& q, PlainGroupSettings& g) {
             // A second-group listing alone does not let a primary pull take the number.
             g.second[1] = {"02"};
             wait(q, 2, 6, "0106");
         },
         Op::Primary, 2, 0, nullptr},
        {"transfer group with print key 9 moves nothing; the next group gives",
         [](Queues& q, PlainGroupSettings& g) {
             g.transfer[0] = {"02"}; // print key "9" as without a file
             g.transfer[3] = {"02"};
             g.printKeys[3] = "2";
             wait(q, 1, 1, "0001");
             wait(q, 2, 1, "0201");
         },
         Op::Direct, 2, 1, counterHolds(2, 1, "0201")},
        {"transfer group: empty print key names no key",
         [](Queues& q, PlainGroupSettings& g) {
             g.transfer[0] = {"02"};
             // An empty print key names no key, so nothing moves.
             g.printKeys[0] = "";
             wait(q, 1, 1, "0001");
         },
         Op::Direct, 2, 0, nullptr},
        {"transfer group: print key \" 01\" is key 1",
         [](Queues& q, PlainGroupSettings& g) {
             g.transfer[6] = {"4"};
             // The print key " 01" is read as a whole number, leading space and zero included, so
             // it names key 1.
             g.printKeys[6] = " 01";
             wait(q, 1, 1, "0001");
         },
         Op::Direct, 4, 1, counterHolds(4, 1, "0001")},
        {"counter above 4 takes nothing",
         [](Queues& q, PlainGroupSettings& g) {
             // Counter 5 is past the four counter queues, so the pull returns 0 instead of
             // throwing.
             g.primary[0] = {"05"};
             wait(q, 1, 1, "0001");
         },
         Op::Primary, 5, 0, nullptr},
        {"waiting test: primary group key has a number",
         [](Queues& q, PlainGroupSettings& g) {
             // The waiting test returns 1 because key 2 lists counter 4 and has a number waiting.
             // Since after is nullptr, the test must leave the queues unchanged.
             g.primary[0] = {"04"};
             g.primary[1] = {"04"};
             wait(q, 2, 1, "0001");
         },
         Op::WaitPrimary, 4, 1, nullptr},
        {"waiting test: transfer groups are not consulted",
         [](Queues& q, PlainGroupSettings& g) {
             // Only primary lists count for this test, so a transfer group naming counter 4 gives
             // 0.
             g.transfer[0] = {"04"};
             g.printKeys[0] = "1";
             wait(q, 1, 1, "0001");
         },
         Op::WaitPrimary, 4, 0, nullptr},
        {"waiting test: second group",
         [](Queues& q, PlainGroupSettings& g) {
             g.second[0] = {"3"};
             wait(q, 1, 1, "0001");
         },
         Op::WaitSecond, 3, 1, nullptr},
        {"waiting test: listed key without a number",
         [](Queues& q, PlainGroupSettings& g) {
             // second[0] belongs to key 1, which has nothing waiting, and key 2's waiting number
             // is not in a listed key.
             g.second[0] = {"3"};
             wait(q, 2, 1, "0001");
         },
         Op::WaitSecond, 3, 0, nullptr},
    };
    // Each case gets fresh queues and settings. The copy taken before the call relies on Queues
    // being copyable and comparable.
    for (const RoutingCase& c : cases) {
        Queues q;
        q.InitDefault();
        PlainGroupSettings g;
        c.setup(q, g);
        const Queues before = q;
        // QVERIFY2 reports the case's name when the check fails.
        QVERIFY2(run(c.op, q, g, c.counter) == c.answer, c.name);
        if (c.after)
            QVERIFY2(c.after(q), c.name);
        else
            QVERIFY2(q == before, c.name);
    }
}

void TstRouting::searches() {
    Queues q;
    q.InitDefault();
    NumQueue& cq = q.CounterQueue[2];
    cq.Num[3] = "0012";
    cq.Status[3] = StatusDone;
    cq.Num[8] = "0012";
    cq.Status[8] = StatusCalled;
    cq.Num[9] = "0013";
    cq.Status[9] = StatusWaiting;
    cq.Num[10] = "0014";
    cq.Status[10] = StatusWaiting;

    // The search skips done slots, so only the called slot 8 matches "0012".
    QCOMPARE(FindNumberAtCounter(q, 2, "0012"), 8); // the done slot 3 is passed over
    // Matching compares the full fixed text, so the unpadded "12" finds nothing. Counter 5 is out
    // of range and also gives 0.
    QCOMPARE(FindNumberAtCounter(q, 2, "12"), 0);   // exact text only
    QCOMPARE(FindNumberAtCounter(q, 5, "0012"), 0);
    // The first waiting slot is the lowest one, 9, and counters with nothing waiting or out of
    // range give 0.
    QCOMPARE(FirstWaitingAtCounter(q, 2), 9);
    QCOMPARE(FirstWaitingAtCounter(q, 1), 0);
    QCOMPARE(FirstWaitingAtCounter(q, 5), 0);
    QCOMPARE(FirstWaitingAtCounter(q, 0), 0);
    // Counter 2 has called and waiting numbers, so it returns 1, while the empty counter 1 returns
    // 0. Counters outside 1 to 4, such as 5 and 255, also return 1, so an unknown counter counts
    // as busy.
    QCOMPARE(CounterHasUnfinished(q, 2), 1);
    QCOMPARE(CounterHasUnfinished(q, 1), 0);
    QCOMPARE(CounterHasUnfinished(q, 5), 1);
    QCOMPARE(CounterHasUnfinished(q, 255), 1);

    // Key 2's only waiting number is at slot 40. Keys 3 and 9 have no queue and report nothing
    // waiting.
    wait(q, 2, 40, "0240");
    QCOMPARE(FirstWaitingInKey(q, 2), 40);
    QCOMPARE(KeyHasWaiting(q, 2), 1);
    QCOMPARE(KeyHasWaiting(q, 1), 0);
    QCOMPARE(FirstWaitingInKey(q, 3), 0);
    QCOMPARE(KeyHasWaiting(q, 9), 0);
}

void TstRouting::closeCalled() {
    Queues q;
    q.InitDefault();
    q.CounterQueue[1].Status[2] = StatusWaiting;
    q.CounterQueue[1].Status[3] = StatusDone;
    const Queues untouched = q;
    // Besides the 1 for "nothing called", an out-of-range counter also returns 1 and changes
    // nothing.
    QCOMPARE(CloseCalledAtCounter(q, 1), 1); // nothing called: 1 and no change
    QVERIFY(q == untouched);
    QCOMPARE(CloseCalledAtCounter(q, 5), 1);
    QVERIFY(q == untouched);

    NumQueue& cq = q.CounterQueue[1];
    cq.Status[5] = StatusCalled;
    cq.Dur[5] = "0077";
    cq.Status[999] = StatusCalled;
    // Every called slot, 5 and 999 alike, becomes done and the call returns 0. The waiting slot 2
    // is left alone.
    QCOMPARE(CloseCalledAtCounter(q, 1), 0);
    QCOMPARE(cq.Status[5], StatusDone);
    QCOMPARE(cq.Status[999], StatusDone);
    QCOMPARE(cq.Dur[5], FixedText<4>("0077")); // Dur stays as it was
    QCOMPARE(cq.Status[2], StatusWaiting);
}

void TstRouting::appendMovesTheWriteSlot() {
    Queues q;
    q.InitDefault();
    q.KeyQueue[1].Next = 15;
    q.KeyQueue[1].Num[15] = "0003";
    q.KeyQueue[1].Status[15] = StatusDone;
    // The append writes at Next over the done slot 15, padding "12" on the right to "12  ", and
    // marks it waiting.
    AppendToKeyQueue(q, 1, "12");
    QCOMPARE(q.KeyQueue[1].Num[15], FixedText<4>("12  "));
    QCOMPARE(q.KeyQueue[1].Status[15], StatusWaiting);
    QCOMPARE(q.KeyQueue[1].Next, qint16(16)); // the next ticket of key 1 is 16

    q.KeyQueue[2].Next = 999;
    // Appending at slot 999 wraps Next to 1.
    AppendToKeyQueue(q, 2, "0999");
    QCOMPARE(q.KeyQueue[2].Status[999], StatusWaiting);
    QCOMPARE(q.KeyQueue[2].Next, qint16(1));

    const Queues before = q;
    // Key 3 and key 0 have no queue, so these appends are ignored without throwing.
    AppendToKeyQueue(q, 3, "0001");
    AppendToKeyQueue(q, 0, "0001");
    QVERIFY(q == before);
}

// MoveKeyToCounter copies key 1's first waiting number into the counter's Next slot as waiting,
// keeps that slot's Time and Dur, wraps Next from 999 to 1, and returns 1.
void TstRouting::moveWritesAtTheCounterWriteSlot() {
    Queues q;
    q.InitDefault();
    wait(q, 1, 1, "0001");
    NumQueue& cq = q.CounterQueue[3];
    cq.Next = 999;
    cq.Time[999] = "08:00:00    13/12/26";
    cq.Dur[999] = "0042";
    QCOMPARE(MoveKeyToCounter(q, 1, 3), 1);
    QCOMPARE(cq.Num[999], FixedText<4>("0001"));
    QCOMPARE(cq.Status[999], StatusWaiting);
    QCOMPARE(cq.Time[999], FixedText<20>("08:00:00    13/12/26")); // stamped at the call, not here
    QCOMPARE(cq.Dur[999], FixedText<4>("0042"));
    QCOMPARE(cq.Next, qint16(1));
    // The moved key slot no longer counts as waiting.
    QCOMPARE(MoveKeyToCounter(q, 1, 3), 0); // nothing more waits in key 1
    wait(q, 1, 2, "0002");
    QCOMPARE(MoveKeyToCounter(q, 1, 3), 0); // counter 3 is busy now
    QCOMPARE(MoveKeyToCounter(q, 1, 0), 0);
    QCOMPARE(MoveKeyToCounter(q, 1, 9), 0);
    QCOMPARE(q.KeyQueue[1].Status[2], StatusWaiting);
}

// SortKeyQueue reorders only the waiting numbers, among the slots they already occupy (4, 9 and
// 12), into ascending order. Each number carries its Time and Dur with it, and the done slot 6
// stays put.
void TstRouting::sortExampleCarriesTimes() {
    Queues q;
    q.InitDefault();
    NumQueue& kq = q.KeyQueue[1];
    const struct {
        int slot;
        const char* num;
        const char* time;
        const char* dur;
    } given[] = {{4, "0007", "08:00:07    13/12/26", "0007"},
                 {9, "0003", "08:00:03    13/12/26", "0003"},
                 {12, "0005", "08:00:05    13/12/26", "0005"}};
    for (const auto& s : given) {
        kq.Num[s.slot] = s.num;
        kq.Status[s.slot] = StatusWaiting;
        kq.Time[s.slot] = s.time;
        kq.Dur[s.slot] = s.dur;
    }
    kq.Num[6] = "0001"; // done numbers stay where they are
    kq.Status[6] = StatusDone;
    PlainGroupSettings g;
    SortKeyQueue(q, g, 1);
    const struct {
        int slot;
        const char* num;
    } expected[] = {{4, "0003"}, {9, "0005"}, {12, "0007"}};
    for (const auto& e : expected) {
        QCOMPARE(kq.Num[e.slot], FixedText<4>(e.num));
        QCOMPARE(kq.Status[e.slot], StatusWaiting);
        // The given times differ only in their last second digit, which equals the number's last
        // digit, so the expected time is built from it.
        QCOMPARE(kq.Time[e.slot], FixedText<20>(QByteArray("08:00:0") + e.num[3] + "    13/12/26"));
        QCOMPARE(kq.Dur[e.slot], FixedText<4>(e.num));
    }
    QCOMPARE(kq.Num[6], FixedText<4>("0001"));
    QCOMPARE(kq.Status[6], StatusDone);
}

// Slots 1..n hold the given numbers, all waiting; the result lists them in slot order.
void TstRouting::sortOrders_data() {
    QTest::addColumn<bool>("threeDigits");
    QTest::addColumn<QByteArrayList>("nums");
    QTest::addColumn<QByteArrayList>("sorted");
    // At four-digit width the whole values are compared: 2, then 10, then 1005.
    QTest::newRow("four digits") << false << QByteArrayList{"0010", "1005", "0002"}
                                 << QByteArrayList{"0002", "0010", "1005"};
    // At three-digit width only the last three digits count, so 1005 sorts as 5, between 2 and 10.
    QTest::newRow("three digits ignore the first")
        << true << QByteArrayList{"0010", "1005", "0002"} << QByteArrayList{"0002", "1005", "0010"};
    // Equal values (3-digit width) are never exchanged with each other, but
    // the pass order decides: here 2005 meets 1001 first and moves to slot 3.
    QTest::newRow("equal values end where the loops put them")
        << true << QByteArrayList{"2005", "0005", "1001"} << QByteArrayList{"1001", "0005", "2005"};
    // The blank and "0000" both count as 0 and keep slots 2 and 3, while 9 and 1 swap around them.
    QTest::newRow("value 0 never moves") << false << QByteArrayList{"0009", "    ", "0000", "0001"}
                                         << QByteArrayList{"0001", "    ", "0000", "0009"};
    // "12AB" is not a number, so it counts as 0 and stays in slot 2.
    QTest::newRow("not a number is 0")
        << false << QByteArrayList{"0009", "12AB", "0001"} << QByteArrayList{"0001", "12AB", "0009"};
    // The left-aligned "12  " written by an append reads as 12 and sorts after 3.
    QTest::newRow("left-aligned append")
        << false << QByteArrayList{"12  ", "0003"} << QByteArrayList{"0003", "12  "};
}

void TstRouting::sortOrders() {
    QFETCH(bool, threeDigits);
    QFETCH(QByteArrayList, nums);
    QFETCH(QByteArrayList, sorted);
    Queues q;
    q.InitDefault();
    for (int i = 0; i < nums.size(); ++i)
        wait(q, 2, i + 1, nums[i].constData());
    PlainGroupSettings g;
    g.threeDigits = threeDigits;
    SortKeyQueue(q, g, 2);
    QByteArrayList got;
    for (int i = 0; i < nums.size(); ++i)
        got << q.KeyQueue[2].Num[i + 1].bytes();
    QCOMPARE(got, sorted);
}

// The sort width is read only when two waiting numbers are compared. A single waiting number, or
// key 3 with no queue, never reads it.
void TstRouting::sortReadsWidthOnlyForWaitingPairs() {
    Queues q;
    q.InitDefault();
    CountingSettings g;
    wait(q, 1, 500, "0009");
    SortKeyQueue(q, g, 1);
    QCOMPARE(g.widthReads, 0); // one waiting number: no pair compared
    SortKeyQueue(q, g, 3);
    QCOMPARE(g.widthReads, 0);
    wait(q, 1, 700, "0001");
    SortKeyQueue(q, g, 1);
    QVERIFY(g.widthReads > 0);
    // With 9 at slot 500 and 1 at slot 700, the sort swaps them, so slot 500 now holds 0001.
    QCOMPARE(q.KeyQueue[1].Num[500], FixedText<4>("0001"));
}

void TstRouting::searchGroups() {
    PlainGroupSettings g;
    g.transfer[1] = {"01", "07"};
    g.transfer[4] = {"07"};
    g.transfer[5] = {"X", "8"};
    // SearchGroups returns the 1-based index of the first transfer group that lists the counter.
    // Counter 7 is in groups 2 and 5, so the result is 2, and "01" matches counter 1.
    QCOMPARE(SearchGroups(g, 7), 2);
    QCOMPARE(SearchGroups(g, 1), 2);
    // "X" in group 6 is passed over, and its "8" still matches. Counters 3 and 0 appear in no
    // group.
    QCOMPARE(SearchGroups(g, 8), 6);
    QCOMPARE(SearchGroups(g, 3), 0);
    QCOMPARE(SearchGroups(g, 0), 0);
    QCOMPARE(SearchGroups(g, -1), 0); // not-a-number items name no counter
    // With no print keys set, group 1 maps to 9 and group 2 to 10, while group 8 gives 0.
    // keyMap(1) is 0 and the default sort width is 4.
    QCOMPARE(g.printKey(1), 9);
    QCOMPARE(g.printKey(2), 10);
    QCOMPARE(g.keyMap(1), 0);
    QCOMPARE(g.printKey(8), 0);
    QCOMPARE(g.sortWidth(), 4);
}

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TstRouting)
#include "tst_routing.moc"
