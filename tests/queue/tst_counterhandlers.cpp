/*
 * Drives CounterHandlers with a fake keypad bus, a fake announcer and fake recall tags that all
 * write to one shared Log, so each test compares the exact order of bus commands, texts, voice
 * steps, reply flags and saves that a handler produces. Rig wires the queues, group settings and
 * floors into the handlers and logs each queuesChanged call as "save". Its run() clears the log,
 * builds a frame for an address and dispatches on the frame's two-character code. FakeBus drops
 * the received frame on every send and can run one callback inside a command's answer wait, so a
 * test can handle one frame nested inside another. Data-driven slots cover the idle, next,
 * transfer, finish, number report, recall and acknowledge frames.
 */
#include "link/Frames.h"
#include "queue/CounterHandlers.h"

#include "support/TestEnv.h"

#include <QtTest>

#include <stdexcept>

using namespace queue;

namespace {

// One log for everything the handlers do, in order.
struct Log {
    // Kept in the order the fakes were called. run() clears it first, so a test sees only what one
    // handler call did.
    QStringList lines;
    void add(const QString& s) { lines.append(s); }
};

// Printable ASCII is copied as is and any other byte becomes <xx> in two lowercase hex digits. So
// byte 0x1a followed by three spaces logs as "<1a>   ", the form Waits uses below.
QString printable(const QByteArray& b) {
    QString s;
    for (char c : b)
        s += (c >= 0x20 && c < 0x7f) ? QString(QLatin1Char(c))
                                     : QStringLiteral("<%1>").arg(quint8(c), 2, 16, QLatin1Char('0'));
    return s;
}

struct FakeBus : KeypadBus {
    Log& log;
    QByteArray rx;
    quint8 addr = 1;
    std::function<void(const QByteArray& code)> duringAnswerWait; // a frame handled inside a send's wait
    explicit FakeBus(Log& l) : log(l) {}

    // The handlers read the current frame and its address here; Rig::frame() sets both.
    QByteArray frame() const override { return rx; }
    quint8 frameAddr() const override { return addr; }
    void SendCmd(quint8 a, const QByteArray& code, const QByteArray& data) override {
        // Clearing rx means any frame() read after a send sees nothing of the frame being handled.
        rx.clear();
        log.add(QStringLiteral("cmd %1 %2 %3").arg(a).arg(QString(code), QString(data)));
        if (duringAnswerWait) {
            // The callback is moved out before it runs, so it fires once and a send made inside it
            // does not run it again. frameDuringTheCallReply relies on this.
            auto f = std::move(duringAnswerWait);
            f(code);
        }
    }
    void SendText(quint8 a, const QByteArray& code, const QByteArray& text) override {
        rx.clear();
        log.add(QStringLiteral("text %1 %2 %3").arg(a).arg(QString(code), printable(text)));
    }
    void PushMsg(const QByteArray& text) override { log.add(QStringLiteral("push [%1]").arg(QString(text))); }
    void SendBoardLines(int n) override { log.add(QStringLiteral("boards %1").arg(n)); }
    void setReplyFlag() override { log.add(QStringLiteral("flag")); }
};

struct FakeVoice : Announcer {
    Log& log;
    // Only the first language box starts checked, so by default a call speaks once and is logged
    // as language 0.
    bool boxes[3] = {true, false, false};
    bool version = false;
    // -1 can never equal a quint8 language, so no spoken call fails until a test sets a language
    // here.
    int failCallsOfLang = -1;
    explicit FakeVoice(Log& l) : log(l) {}
    bool languageChecked(int box) const override { return boxes[box]; }
    bool versionTwo() const override { return version; }
    void PlayFormatNewNotify(const QString& f, quint8 lang) override {
        log.add(QStringLiteral("notify %1 [%2]").arg(lang).arg(f));
    }
    void PlayCallNewModify(const QString& f, quint8 lang) override {
        // Throws only for the spoken call, after the notify for that language has already been
        // logged.
        if (lang == failCallsOfLang) throw std::runtime_error("not a digit");
        log.add(QStringLiteral("call %1 [%2]").arg(lang).arg(f));
    }
};

// The tags as the main window's layout gives them to its 49 lamps.
struct LayoutTags : RecallTags {
    std::optional<QString> recallTag(int counter) const override {
        // Counters outside 1 to 49 get no tag at all.
        if (counter < 1 || counter > 49) return std::nullopt;
        return layoutRecallTag(counter);
    }
};

struct FixedTags : RecallTags {
    QString tag;
    // Every counter from 1 to 49 gets the same tag, so recall can be tried once per tag value.
    std::optional<QString> recallTag(int counter) const override {
        if (counter < 1 || counter > 49) return std::nullopt;
        return tag;
    }
};

// Data characters: tag (1-2), target (3-4), one more, number (6-9).
QByteArray data(const QByteArray& number, const QByteArray& tag = "00", const QByteArray& target = "00") {
    // Builds nine characters, the size of the default frame data. data("0010") gives "000000010"
    // and data("0012", "00", "03") gives "000300012".
    return tag + target + "0" + number;
}

// Member order matters: log comes first because voice and bus keep references to it, and h is
// built last from references to the others.
struct Rig {
    Log log;
    Queues q;
    PlainGroupSettings groups;
    PlainFloors floors;
    FakeVoice voice{log};
    LayoutTags tags;
    FakeBus bus{log};
    CounterHandlers h{{q, groups, floors, voice, tags, bus}};
    int saves = 0;

    Rig() {
        q.InitDefault();
        // Each save the handlers ask for shows up as "save" in the log, so tests can check where
        // the write falls in the sequence; saves counts them.
        h.queuesChanged = [this] {
            ++saves;
            log.add("save");
        };
    }
    void frame(quint8 a, const QByteArray& code, const QByteArray& d = "000000000") {
        bus.addr = a;
        // Real frame bytes are built, so the handlers parse them exactly as they parse any frame;
        // addr is set as well for frameAddr().
        bus.rx = bus::BuildFrame(a, code, d);
    }
    // Runs the handler of code for a frame from a, returning what it did.
    QStringList run(quint8 a, const QByteArray& code, const QByteArray& d = "000000000") {
        log.lines.clear();
        frame(a, code, d);
        // An unknown code runs no handler and returns an empty log.
        if (code == "00") h.OnKeypadReady();
        if (code == "01") h.OnNumberReport();
        if (code == "02") h.OnNextKey();
        if (code == "03") h.OnTransferKey();
        if (code == "04") h.OnFinishKey();
        if (code == "CA") h.OnRecallKey();
        if (code == "XC") h.OnAckXC();
        return log.lines;
    }
    // Both helpers append through NumQueue::append and return the slot the number took.
    int waitAtKey(int key, const QByteArray& num) { return q.KeyQueue[key].append(num, StatusWaiting); }
    int atCounter(int c, const QByteArray& num, quint8 status) {
        return q.CounterQueue[c].append(num, status);
    }
};

// The display texts an idle keypad gets, as printable() renders them: Waits when numbers wait for
// it, Empty when none do.
const QString Waits = QStringLiteral("<1a>   ");
const QString Empty = QStringLiteral("<1b>   ");

} // namespace

class TestCounterHandlers : public QObject {
    Q_OBJECT

private slots:
    // Addresses 1 to 4 get a reply, a text and the flag; 0xFF gets nothing; 0xAA and 5 get the
    // reply and flag but no text. Only the primary and second groups count as waiting; a transfer
    // group does not.
    void idleKeypad_data() {
        QTest::addColumn<int>("addr");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("expected");
        const QString t = QStringLiteral("text %1 E6 %2");
        QTest::newRow("nothing waits")
            << 1 << "" << QStringList{"cmd 1 E1 0000", t.arg(1).arg(Empty), "flag"};
        QTest::newRow("own number in slot 300")
            << 2 << "own300" << QStringList{"cmd 2 E0 0000", t.arg(2).arg(Waits), "flag"};
        QTest::newRow("primary group")
            << 2 << "primary" << QStringList{"cmd 2 E0 0000", t.arg(2).arg(Waits), "flag"};
        QTest::newRow("second group")
            << 3 << "second" << QStringList{"cmd 3 E0 0000", t.arg(3).arg(Waits), "flag"};
        QTest::newRow("transfer group only")
            << 4 << "transfer" << QStringList{"cmd 4 E1 0000", t.arg(4).arg(Empty), "flag"};
        QTest::newRow("ticket keypad FF") << 0xFF << "primary" << QStringList{};
        QTest::newRow("ticket keypad AA") << 0xAA << "" << QStringList{"cmd 170 E1 0000", "flag"};
        QTest::newRow("address 5") << 5 << "" << QStringList{"cmd 5 E1 0000", "flag"};
    }
    void idleKeypad() {
        QFETCH(int, addr);
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        TestEnv env;
        Rig r;
        if (setup == "own300") {
            // Setting Next to 300 makes the append use slot 300, so the waiting number is found
            // away from the first slot.
            r.q.CounterQueue[2].Next = 300;
            r.atCounter(2, "0042", StatusWaiting);
        } else if (setup == "primary") {
            // The entry "02" matches keypad 2 despite its leading zero. Key 1 holds the waiting
            // number that primary[0] makes visible.
            r.groups.primary[0] = {"02", "0"};
            r.waitAtKey(1, "0001");
        } else if (setup == "second") {
            // second[1] makes keypad 3 see key 2's queue, just as primary[0] does for key 1.
            r.groups.second[1] = {"3"};
            r.waitAtKey(2, "0001");
        } else if (setup == "transfer") {
            // A transfer group with a print key does not make keypad 4 count as having numbers
            // waiting.
            r.groups.transfer[0] = {"4"};
            r.groups.printKeys[0] = "1";
            r.waitAtKey(1, "0001");
        }
        QCOMPARE(r.run(quint8(addr), "00"), expected);
        // The same answer again sends no text.
        if (addr >= 1 && addr <= 4) QCOMPARE(r.run(quint8(addr), "00"), QStringList({expected[0], "flag"}));
        // These idle frames close nothing, so nothing is saved.
        QCOMPARE(r.saves, 0);
    }

    void idleClosesCalledNumbersWithoutDuration() {
        TestEnv env;
        Rig r;
        // The idle frame closes this called number: its status becomes done, its stored duration
        // is left as it was, and the save is logged before the reply.
        const int called = r.atCounter(1, "0007", StatusCalled);
        r.q.CounterQueue[1].Dur[called] = "0012";
        const int waiting = r.atCounter(1, "0008", StatusWaiting);
        QCOMPARE(r.run(1, "00"), (QStringList{"save", "cmd 1 E0 0000", "text 1 E6 " + Waits, "flag"}));
        QCOMPARE(r.q.CounterQueue[1].Status[called], StatusDone);
        QCOMPARE(r.q.CounterQueue[1].Dur[called], "0012");
        QCOMPARE(r.q.CounterQueue[1].Status[waiting], StatusWaiting);
    }

    // Counter 2 takes key 1's number; the count reaches 2 only at the next call anywhere.
    void everySecondCallIsShown() {
        TestEnv env(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
        Rig r;
        // Keypads 1 and 2 both serve key 1.
        r.groups.primary[0] = {"01", "02"};
        r.waitAtKey(1, "0001");
        r.waitAtKey(1, "0002");
        r.floors.floors[0] = "3";
        r.voice.boxes[0] = r.voice.boxes[1] = r.voice.boxes[2] = true;

        // The first press sends only the reply, the save and the flag. No text, board or voice
        // goes out, and the count goes to 1.
        QCOMPARE(r.run(2, "02"), (QStringList{"cmd 2 E5 0001", "save", "flag"}));
        QCOMPARE(r.h.NextPressCount, 1);
        QCOMPARE(r.q.KeyQueue[1].Status[1], StatusDone);
        QCOMPARE(r.q.CounterQueue[2].Num[1], "0001");
        QCOMPARE(r.q.CounterQueue[2].Status[1], StatusCalled);
        // The call time is stamped from the test clock as hh:mm:ss, four spaces, then dd/MM/yy.
        QCOMPARE(r.q.CounterQueue[2].Time[1], "14:05:09    13/12/26");

        // The second press shows the call. Keypad 1 gets text 0002; the push carries the last
        // three digits and the counter; boards 3 follows. Then comes a notify and a call per
        // checked box, in language order 0, 2, 1. " 10002   3" is the counter padded to two
        // characters, then the number, then floor "3" from floors[0].
        QCOMPARE(r.run(1, "02"),
                 (QStringList{"cmd 1 E5 0002", "save", "text 1 E6 0002", "push [002 1]", "boards 3",
                              "notify 0 [ 10002]", "call 0 [ 10002   3]", "notify 2 [ 10002]",
                              "call 2 [ 10002   3]", "notify 1 [ 10002]", "call 1 [ 10002   3]", "flag"}));
        QCOMPARE(r.h.NextPressCount, 0);
        QCOMPARE(r.h.LastCallText, QByteArray("002 1"));
        // DispText records what each keypad was last sent; that record is how an unchanged text is
        // skipped later.
        QCOMPARE(r.h.DispText[1].Sent, QByteArray("0002"));
    }

    // count is NextPressCount after the press. Any row whose expected log lacks "save" must leave
    // the queues untouched.
    void nextKeyCases_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("addr");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("count");
        // The empty answer E1 goes out without the flag.
        QTest::newRow("nothing waits") << "" << 1 << QStringList{"cmd 1 E1 0000"} << 0;
        QTest::newRow("only a transfer group has numbers")
            << "transfer" << 1 << QStringList{"cmd 1 E1 0000"} << 0;
        // A number already called at this counter blocks a new call, so only the flag goes out.
        QTest::newRow("called number pending") << "called" << 1 << QStringList{"flag"} << 0;
        QTest::newRow("count at 1, nothing to call") << "count1" << 1 << QStringList{"cmd 1 E1 0000"} << 1;
        // Number "12" is padded to four characters with blanks, and each blank is sent as F,
        // giving 12FF.
        QTest::newRow("spaces sent as F")
            << "spaces" << 1 << QStringList{"cmd 1 E5 12FF", "save", "flag"} << 1;
        // These addresses are listed in the group yet get no call. 0xFF and 0xFD still get the
        // flag; 5 gets nothing at all.
        QTest::newRow("ticket keypad FF") << "primary" << 0xFF << QStringList{"flag"} << 0;
        QTest::newRow("printer board FD") << "primary" << 0xFD << QStringList{"flag"} << 0;
        QTest::newRow("address 5") << "primary" << 5 << QStringList{} << 0;
        // In direct mode, the number at key 2 is called first; key 2 is reached through
        // transfer[2] and printKeys[2]. The number waiting at key 1 waits.
        QTest::newRow("transfer direct first")
            << "direct" << 1 << QStringList{"cmd 1 E5 0077", "save", "flag"} << 1;
    }
    void nextKeyCases() {
        QFETCH(QString, setup);
        QFETCH(int, addr);
        QFETCH(QStringList, expected);
        QFETCH(int, count);
        TestEnv env;
        Rig r;
        // Baseline for every row: keypad 1 belongs to the first primary group.
        r.groups.primary[0] = {"1"};
        if (setup == "transfer") {
            r.groups.primary[0].clear();
            r.groups.transfer[0] = {"1"};
            r.groups.printKeys[0] = "1";
            r.groups.direct = true;
            r.waitAtKey(1, "0001");
        } else if (setup == "called") {
            r.atCounter(1, "0005", StatusCalled);
            r.waitAtKey(1, "0001");
        } else if (setup == "count1") {
            r.h.NextPressCount = 1;
        } else if (setup == "spaces") {
            r.atCounter(1, "12", StatusWaiting);
        } else if (setup == "primary") {
            r.groups.primary[0] = {"1", "5", "255", "253"};
            r.waitAtKey(1, "0001");
        } else if (setup == "direct") {
            r.groups.direct = true;
            r.groups.transfer[2] = {"1"};
            r.groups.printKeys[2] = "2";
            r.waitAtKey(1, "0001");
            r.waitAtKey(2, "0077");
        }
        // This copy proves the queues stayed the same whenever no save is expected.
        const Queues before = r.q;
        QCOMPARE(r.run(quint8(addr), "02"), expected);
        QCOMPARE(r.h.NextPressCount, count);
        if (!expected.contains("save")) QVERIFY(r.q == before);
    }

    void versionTwo() {
        TestEnv env;
        Rig r;
        r.voice.version = true;
        r.atCounter(1, "0010", StatusWaiting);
        // With versionTwo the first call is shown at once, without waiting for a second press. The
        // spoken text ends in blanks because the test sets no floor.
        QCOMPARE(r.run(1, "02"),
                 (QStringList{"cmd 1 E5 0010", "save", "text 1 E6 0010", "push [010 1]", "boards 3",
                              "notify 0 [ 10010]", "call 0 [ 10010   ]", "flag"}));
        // The same number again at the same keypad: no text, no boards, the voice still speaks.
        r.atCounter(1, "0010", StatusWaiting);
        QCOMPARE(r.run(1, "02"),
                 (QStringList{"cmd 1 E5 0010", "save", "notify 0 [ 10010]", "call 0 [ 10010   ]", "flag"}));
        // "0000" is shown but not spoken.
        r.atCounter(1, "0000", StatusWaiting);
        QCOMPARE(r.run(1, "02"), (QStringList{"cmd 1 E5 0000", "save", "text 1 E6 0000", "push [000 1]",
                                              "boards 3", "flag"}));
    }

    // "Version 2.0" switched on while the count stands at 1: the next call is shown.
    void versionSwitchedOnAtCountOne() {
        TestEnv env;
        Rig r;
        r.voice.boxes[0] = false; // silent
        r.atCounter(1, "0010", StatusWaiting);
        r.atCounter(2, "0020", StatusWaiting);
        // With version off, this first call only moves the count to 1.
        r.run(1, "02");
        QCOMPARE(r.h.NextPressCount, 1);
        r.voice.version = true;
        // Turning the version on makes the very next call shown, and the count drops back to 0.
        QCOMPARE(r.run(2, "02"), (QStringList{"cmd 2 E5 0020", "save", "text 2 E6 0020", "push [020 2]",
                                              "boards 3", "flag"}));
        QCOMPARE(r.h.NextPressCount, 0);
    }

    // A language whose spoken call fails does not keep the others quiet.
    void failingVoiceStepIsSkipped() {
        TestEnv env;
        Rig r;
        r.voice.version = true;
        // Box 1 is checked too. In the log it speaks as language 2, matching the 0, 2, 1 order of
        // everySecondCallIsShown.
        r.voice.boxes[1] = true;
        r.voice.failCallsOfLang = 0;
        r.atCounter(1, "0010", StatusWaiting);
        // Language 0 logs its notify and its call throws. The handler still goes on to language 2
        // and then the flag.
        QCOMPARE(r.run(1, "02"),
                 (QStringList{"cmd 1 E5 0010", "save", "text 1 E6 0010", "push [010 1]", "boards 3",
                              "notify 0 [ 10010]", "notify 2 [ 10010]", "call 2 [ 10010   ]", "flag"}));
    }

    // Frames handled inside the "E5" answer wait find the number already called.
    void frameDuringTheCallReply() {
        TestEnv env;
        Rig r;
        r.atCounter(1, "0010", StatusWaiting);
        // A finish of that number arrives while the station waits for the E5 answer.
        r.bus.duringAnswerWait = [&](const QByteArray&) {
            r.frame(1, "04", data("0010"));
            // Runs the finish handler nested inside the E5 send.
            r.h.OnFinishKey();
        };
        r.run(1, "02");
        // Slot 1 was already marked called when the nested finish ran, so the finish could close
        // it.
        QCOMPARE(r.q.CounterQueue[1].Status[1], StatusDone);
        // A second "next" inside the wait does not call the same number again.
        r.atCounter(1, "0011", StatusWaiting);
        // Counts E5 commands. The nested next must not send a second call for 0011.
        int e5 = 0;
        r.bus.duringAnswerWait = [&](const QByteArray&) {
            r.frame(1, "02");
            r.h.OnNextKey();
        };
        for (const QString& l : r.run(1, "02"))
            e5 += l.startsWith("cmd 1 E5") ? 1 : 0;
        QCOMPARE(e5, 1);
    }

    void transfer_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("target");
        // The target is two hex digits.
        QTest::addColumn<QString>("lands"); // where the number ends up: "c3", "k1", "" (nowhere)
        // These rows are not direct: the target is simply a counter. 0G fails as hex and 09 names
        // no counter, so the number is only closed.
        QTest::newRow("to counter 3") << "" << QByteArray("03") << "c3";
        QTest::newRow("hex target 0x04") << "" << QByteArray("04") << "c4";
        QTest::newRow("no such counter") << "" << QByteArray("09") << "";
        QTest::newRow("target not hex") << "" << QByteArray("0G") << "";
        // Target 03 picks firstCounters[2] = 4. Counter 4 is listed in transfer[1], whose print
        // key is 1, so the number goes to key 1.
        QTest::newRow("direct: group 3 -> counter 4 -> print key 1") << "direct" << QByteArray("03") << "k1";
        QTest::newRow("direct: key map 2") << "keymap" << QByteArray("03") << "k2";
        // Target 02 picks firstCounters[1] = 2. Counter 2 is in no transfer group, so the number
        // lands at counter 2 itself.
        QTest::newRow("direct: group 2 -> counter 2 in no group") << "direct" << QByteArray("02") << "c2";
        // firstCounters[3] is unset, target 08 reaches no queue and print key 9 leads nowhere. In
        // each case the number is only closed.
        QTest::newRow("direct: group 4 names no counter") << "direct" << QByteArray("04") << "";
        QTest::newRow("direct: target 8 is counter 8") << "direct" << QByteArray("08") << "";
        QTest::newRow("direct: print key 9") << "key9" << QByteArray("03") << "";
    }
    void transfer() {
        QFETCH(QString, setup);
        QFETCH(QByteArray, target);
        QFETCH(QString, lands);
        TestEnv env(QDateTime(QDate(2026, 12, 13), QTime(10, 1, 5)));
        Rig r;
        const int slot = r.atCounter(1, "0012", StatusCalled);
        // The number was called at 10:00:00 and is transferred at 10:01:05 by the test clock,
        // which gives the 0065-second duration checked below.
        r.q.CounterQueue[1].Time[slot] = "10:00:00    13/12/26";
        if (!setup.isEmpty()) {
            r.groups.direct = true;
            r.groups.firstCounters[1] = "2";
            r.groups.firstCounters[2] = "4";
            r.groups.transfer[1] = {"04"};
            r.groups.printKeys[1] = setup == "key9" ? "9" : "1";
            if (setup == "keymap") {
                // keyMaps[1] sends key 1's share to key 2, and sort orders key 2's queue after the
                // append.
                r.groups.keyMaps[1] = "2";
                r.groups.sort = true;
                // Next 5 puts 0030 in slot 5, so the transferred number is appended in slot 6
                // before the sort.
                r.q.KeyQueue[2].Next = 5;
                r.waitAtKey(2, "0030");
            }
        }
        const Queues before = r.q;
        // Whatever the target, the save comes before the E3 reply and the flag.
        QCOMPARE(r.run(1, "03", data("0012", "00", target)), (QStringList{"save", "cmd 1 E3 0000", "flag"}));
        QCOMPARE(r.q.CounterQueue[1].Status[slot], StatusDone);
        QCOMPARE(r.q.CounterQueue[1].Dur[slot], "0065");
        Queues expected = before;
        expected.CounterQueue[1].Status[slot] = StatusDone;
        expected.CounterQueue[1].Dur[slot] = "0065";
        if (lands.startsWith('c')) expected.CounterQueue[lands.mid(1).toInt()].append("0012", StatusWaiting);
        if (lands == "k1") expected.KeyQueue[1].append("0012", StatusWaiting);
        if (lands == "k2") {
            // Appended at slot 6 after 0030 in slot 5, then sorted: 0012 first.
            expected.KeyQueue[2].append("0012", StatusWaiting);
            expected.KeyQueue[2].Num[5] = "0012";
            expected.KeyQueue[2].Num[6] = "0030";
        }
        QVERIFY(r.q == expected);
    }

    void transferEdgeCases() {
        TestEnv env;
        Rig r;
        // A number the counter does not hold: "E3", nothing changes.
        r.atCounter(1, "0012", StatusDone);
        Queues before = r.q;
        QCOMPARE(r.run(1, "03", data("0012", "00", "03")), (QStringList{"cmd 1 E3 0000", "flag"}));
        QVERIFY(r.q == before);
        // From an address without a queue: "E3", nothing changes.
        QCOMPARE(r.run(5, "03", data("0012", "00", "03")), (QStringList{"cmd 5 E3 0000", "flag"}));
        QVERIFY(r.q == before);
        // A waiting number never called: finished with a duration that cannot be measured.
        const int s = r.atCounter(1, "0013", StatusWaiting);
        r.run(1, "03", data("0013", "00", "02"));
        // The duration is four blanks, not 0000.
        QCOMPARE(r.q.CounterQueue[1].Dur[s], "    ");
        // Counter 2's next call is that number.
        QCOMPARE(r.run(2, "02").first(), QStringLiteral("cmd 2 E5 0013"));
    }

    void finish() {
        TestEnv env(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
        Rig r;
        const int s = r.atCounter(1, "0012", StatusWaiting);
        r.run(1, "02");
        // Ten minutes after the 10:00:00 call, so the duration is 600 seconds, written as 0600.
        env.clock().setWall(QDateTime(QDate(2026, 12, 13), QTime(10, 10, 0)));
        // Finishing clears the keypad's text first, then saves, replies E3 and sets the flag.
        QCOMPARE(r.run(1, "04", data("0012")),
                 (QStringList{"text 1 E6 " + Empty, "save", "cmd 1 E3 0000", "flag"}));
        QCOMPARE(r.q.CounterQueue[1].Status[s], StatusDone);
        QCOMPARE(r.q.CounterQueue[1].Dur[s], "0600");
        // Finished again: not found; the text is unchanged and not sent; "E3" without the flag.
        QCOMPARE(r.run(1, "04", data("0012")), (QStringList{"cmd 1 E3 0000"}));
        // A number never held: the finish text still goes out when it changed.
        r.h.DispText[2].Sent = "0099";
        QCOMPARE(r.run(2, "04", data("0055")), (QStringList{"text 2 E6 " + Empty, "cmd 2 E3 0000"}));
        // Address 5 gets only E3: no text and no flag.
        QCOMPARE(r.run(5, "04", data("0055")), (QStringList{"cmd 5 E3 0000"}));
    }

    void numberReport() {
        TestEnv env(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
        Rig r;
        // floors[1] is counter 2's floor, spoken as "12" in the call below.
        r.floors.floors[1] = "12";
        const int s = r.atCounter(2, "0031", StatusWaiting);
        // Another tag: marked called (no time stamp), no reply.
        QCOMPARE(r.run(2, "01", data("0031", "AB")), (QStringList{"save", "flag"}));
        QCOMPARE(r.q.CounterQueue[2].Status[s], StatusCalled);
        QVERIFY(r.q.CounterQueue[2].Time[s].isEmpty());
        // Tag "CA": "E4" and the full call again.
        QCOMPARE(r.run(2, "01", data("0031", "CA")),
                 (QStringList{"cmd 2 E4 0000", "notify 0 [ 20031]", "call 0 [ 20031   12]", "save", "flag"}));
        // "0000" is not announced.
        QCOMPARE(r.run(2, "01", data("0000", "CA")), (QStringList{"cmd 2 E4 0000", "flag"}));
        // From the ticket keypad: answered and announced with the address's last two digits, no floor.
        const Queues before = r.q;
        QCOMPARE(r.run(0xFF, "01", data("0031", "CA")),
                 (QStringList{"cmd 255 E4 0000", "notify 0 [550031]", "call 0 [550031   ]", "flag"}));
        QVERIFY(r.q == before);
    }

    void recall_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("expected");
        // Tags "0" and empty shorten the recall to the notify; "1" and any other tag add the
        // spoken call. No row sets the flag or saves.
        QTest::newRow("tag 1: full") << "1"
                                     << QStringList{"cmd 3 F3 0031", "notify 0 [ 30031]",
                                                    "call 0 [ 30031   2]"};
        QTest::newRow("tag 0: short") << "0" << QStringList{"cmd 3 F3 0031", "notify 0 [ 30031]"};
        QTest::newRow("empty tag: short") << "" << QStringList{"cmd 3 F3 0031", "notify 0 [ 30031]"};
        QTest::newRow("other tag: full")
            << "x" << QStringList{"cmd 3 F3 0031", "notify 0 [ 30031]", "call 0 [ 30031   2]"};
    }
    void recall() {
        QFETCH(QString, tag);
        QFETCH(QStringList, expected);
        TestEnv env;
        Rig r;
        FixedTags tags;
        tags.tag = tag;
        // A second handler built on the same fakes but given FixedTags, so the recall uses the
        // row's tag.
        CounterHandlers h({r.q, r.groups, r.floors, r.voice, tags, r.bus});
        // floors[2] is counter 3's floor.
        r.floors.floors[2] = "2";
        r.atCounter(3, "0031", StatusCalled);
        const Queues before = r.q;
        r.frame(3, "CA", data("0031"));
        h.OnRecallKey();
        QCOMPARE(r.log.lines, expected);
        QVERIFY(r.q == before);
    }

    // Without error protection: the layout's tags recall counters 1 to 4 in full;
    // a ticket keypad has no floor box, so its recall ends before the reply.
    void recallFailures() {
        TestEnv env;
        Rig r;
        r.voice.boxes[0] = false;
        r.voice.boxes[2] = true;
        // Only box 2 is checked, which logs as language 1. The call carries no floor because none
        // is set for counter 4.
        QCOMPARE(r.run(4, "CA", data("0001")),
                 (QStringList{"cmd 4 F3 0001", "notify 1 [ 40001]", "call 1 [ 40001   ]"}));
        // The exception must leave OnRecallKey, and the empty log shows that nothing reached the
        // bus first.
        QVERIFY_THROWS_EXCEPTION(std::exception, r.run(0xFF, "CA", data("0001")));
        QVERIFY(r.log.lines.isEmpty());
        // A failing voice step ends the recall.
        r.voice.boxes[0] = true;
        r.voice.failCallsOfLang = 0;
        QVERIFY_THROWS_EXCEPTION(std::exception, r.run(4, "CA", data("0001")));
        // The F3 reply and the notify for language 0 are logged before the failing call throws;
        // nothing after it runs.
        QCOMPARE(r.log.lines, (QStringList{"cmd 4 F3 0001", "notify 0 [ 40001]"}));
    }

    void ackXC_data() {
        QTest::addColumn<QByteArray>("d");
        QTest::addColumn<QStringList>("expected");
        // The flag is set only when all nine data characters are hex digits, in either case. A G
        // or a space gets no answer at all.
        QTest::newRow("hex") << QByteArray("00001AbF0") << QStringList{"flag"};
        QTest::newRow("zeros") << QByteArray("000000000") << QStringList{"flag"};
        QTest::newRow("not hex") << QByteArray("00001G000") << QStringList{};
        QTest::newRow("space") << QByteArray("0000 1000") << QStringList{};
    }
    void ackXC() {
        QFETCH(QByteArray, d);
        QFETCH(QStringList, expected);
        TestEnv env;
        Rig r;
        QCOMPARE(r.run(1, "XC", d), expected);
    }
};

QTEST_GUILESS_MAIN(TestCounterHandlers)
#include "tst_counterhandlers.moc"
