// Ticket issue over fakes: the key bitmap, the route table, numbering with the
// number reserved before printing, the "F3" acknowledgement, the saves, and the
// board's own ticket template.
#include "queue/ClockTick.h"
#include "queue/KeyLocks.h"
#include "queue/TicketIssue.h"
#include "queue/WorkHours.h"

#include "support/TestEnv.h"

#include <QtTest>

#include <functional>

using namespace queue;

namespace {

QByteArray frame0B(quint8 from, const QByteArray& data9) {
    // Check digits are not looked at here; the link has already accepted the frame.
    return "\x02" + QByteArray::number(from, 16).toUpper().rightJustified(2, '0') + "0B" + data9 + "00\x03";
}

struct Event {
    QString what; // "send", "delay", "lpt", "board", "notice"
    quint8 addr = 0;
    QByteArray code, data;
    double seconds = 0;
};

class FakeLink : public TicketLink {
public:
    QByteArray RxBuf() const override { return rx; }
    quint8 FrameAddr() const override { return from; }
    void SendCmd(quint8 addr, const QByteArray& code, const QByteArray& data9,
                 const std::function<void()>& beforeWrite) override {
        rx.clear(); // as the link does
        if (beforeWrite) beforeWrite();
        events.append({"send", addr, code, data9});
        if (written) written();
    }
    void Delay(double seconds) override { events.append({"delay", 0, {}, {}, seconds}); }
    void SetReplyFlag() override { ++replyFlags; }

    void receive(quint8 addr, const QByteArray& data9) {
        rx = frame0B(addr, data9);
        from = addr;
    }

    QByteArray rx;
    quint8 from = 0;
    int replyFlags = 0;
    QList<Event> events;
    std::function<void()> written; // runs as each frame goes out
};

class FakePrinting : public TicketPrinting {
public:
    explicit FakePrinting(QList<Event>& log) : log_(log) {}
    bool chkLPT() override { return lpt; }
    bool chkPrint() override { return rom; }
    bool printOnLpt(const QByteArray& num, const std::function<void()>& beforeLast) override {
        log_.append({"lpt", 0, {}, num});
        if (during) during();
        if (lptTakes == Takes::Nothing) return false;
        if (beforeLast) beforeLast();
        if (beforeLastByte) beforeLastByte();
        return lptTakes == Takes::All;
    }
    void printThroughBoard(const QByteArray& num, quint8 requester,
                           const std::function<void()>& beforeLast) override {
        log_.append({"board", requester, {}, num});
        if (during) during();
        if (beforeLast && boardSends) beforeLast();
    }
    void printOutOfHours(quint8 requester) override { log_.append({"notice", requester, {}, {}, 0}); }

    // How much of the ticket the printer on LPT1 takes.
    enum class Takes { Nothing, AllButTheLastByte, All };
    bool lpt = false, rom = false, boardSends = true;
    Takes lptTakes = Takes::All;
    std::function<void()> during;         // runs while a ticket prints
    std::function<void()> beforeLastByte; // runs after the step before LPT1's last byte
private:
    QList<Event>& log_;
};

struct Hours : WorkHours {
    bool IsWorkTime() const override { return open; }
    bool open = true;
};

struct Fixture {
    Fixture() {
        queues.InitDefault();
        issue.queuesChanged = [this] {
            saves.append({queues.KeyQueue[1].Next, queues.KeyQueue[1].Status[1]});
        };
    }
    QStringList trace() const {
        QStringList out;
        for (const Event& e : link.events)
            out << (e.what == "send" ? QString("%1 %2 %3").arg(e.addr, 2, 16, QChar('0')).arg(e.code, e.data)
                    : e.what == "delay"
                        ? QString("delay %1").arg(e.seconds)
                        : QString("%1 %2 %3").arg(e.what).arg(e.addr, 2, 16, QChar('0')).arg(e.data));
        return out;
    }
    struct Save {
        int next;
        int status1;
    };

    TestEnv env{QDateTime(QDate(2026, 12, 13), QTime(9, 5, 3))};
    Queues queues;
    FakeLink link;
    FakePrinting printing{link.events};
    Hours hours;
    KeyLocks locks;
    TicketIssue issue{queues, link, printing, hours, locks};
    QList<Save> saves;
};

} // namespace

class TestTicketIssue : public QObject {
    Q_OBJECT

private slots:
    void keyBitmap_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("keys");
        QTest::newRow("key 1") << QByteArray("010000000") << 0x001;
        QTest::newRow("keys 1 and 2") << QByteArray("030000000") << 0x003;
        QTest::newRow("key 8") << QByteArray("8000") + "00000" << 0x080;
        QTest::newRow("keys 9 and 10") << QByteArray("000300000") << 0x300;
        QTest::newRow("bits naming no key") << QByteArray("00FC00000") << 0x000;
        QTest::newRow("not hex counts 0") << QByteArray("G10100000") << 0x100;
        QTest::newRow("lower-case hex") << QByteArray("ff0000000") << 0x0FF;
    }
    void keyBitmap() {
        QFETCH(QByteArray, data);
        QFETCH(int, keys);
        QCOMPARE(int(KeyBitmap(frame0B(0xFF, data))), keys);
    }

    void oneKeyOnTheBoardRoute() {
        Fixture f;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"board ff 0001", "ff F3 000000000"}));
        const NumQueue& q = f.queues.KeyQueue[1];
        QCOMPARE(q.Num[1], "0001");
        QCOMPARE(q.Status[1], StatusWaiting);
        QCOMPARE(q.Next, 2);
        QCOMPARE(f.queues.TicketCount, 2);
        QCOMPARE(f.link.replyFlags, 1);
        // Saved once the number was reserved (Next moved, slot not yet waiting), again once it waits.
        QCOMPARE(f.saves.size(), 2);
        QCOMPARE(f.saves[0].next, 2);
        QCOMPARE(f.saves[0].status1, int(StatusEmpty));
        QCOMPARE(f.saves[1].status1, int(StatusWaiting));
    }

    void bothKeysThenOneAcknowledgement() {
        Fixture f;
        f.queues.KeyQueue[2].Next = 40;
        f.link.receive(0xAA, "030000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"board aa 0001", "board aa 0040", "aa F3 000000000"}));
        QCOMPARE(f.queues.KeyQueue[2].Status[40], StatusWaiting);
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("f3");
        QTest::addColumn<int>("lock"); // key 2's lock
        QTest::newRow("nothing pressed") << QByteArray("000000000") << false << 1;
        QTest::newRow("not hex at all") << QByteArray("ZZ??00000") << false << 1;
        QTest::newRow("a bit naming no key") << QByteArray("000400000") << true << 1;
        QTest::newRow("keys without a queue") << QByteArray("0C0300000") << true << 1;
        QTest::newRow("locked key") << QByteArray("020000000") << true << 1;
        QTest::newRow("grey-locked key") << QByteArray("020000000") << true << 2;
    }
    void replies() {
        QFETCH(QByteArray, data);
        QFETCH(bool, f3);
        QFETCH(int, lock);
        Fixture f;
        f.locks.setValue(2, lock);
        f.link.receive(0xFF, data);
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), f3 ? QStringList{"ff F3 000000000"} : QStringList{});
        QCOMPARE(f.link.replyFlags, 1);
        QCOMPARE(f.queues.TicketCount, 1);
        QCOMPARE(f.queues.KeyQueue[2].Next, 1);
    }

    void outOfHoursUsesNoNumber() {
        Fixture f;
        f.hours.open = false;
        f.printing.rom = true;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"notice ff ", "ff F3 000000000"}));
        const NumQueue& q = f.queues.KeyQueue[1];
        QCOMPARE(q.Next, 1);
        QCOMPARE(q.Num[1], "0001");
        QCOMPARE(q.Status[1], StatusEmpty);
        QCOMPARE(f.queues.TicketCount, 2); // the second frame was emptied by the first reply
    }

    void lptWinsAtAnyTime() {
        Fixture f;
        f.hours.open = false;
        f.printing.lpt = true;
        f.printing.rom = true;
        f.link.receive(0xAA, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"lpt 00 0001", "aa F3 000000000"}));
        QCOMPARE(f.queues.KeyQueue[1].Status[1], StatusWaiting);
    }

    // The number waits, saved, before LPT1's last byte; a print that fails
    // there takes it back (to what the slot held before) and saves again, so
    // the number stays unused; one that fails earlier never made it wait. A
    // number a counter took while the last byte was on its way stays taken.
    void lptFailureLeavesTheNumberUnused_data() {
        QTest::addColumn<int>("takes");
        QTest::addColumn<int>("before");          // slot 1's status from the ring's last pass
        QTest::addColumn<bool>("takenMeanwhile"); // a counter takes the number before the last byte
        QTest::addColumn<QList<int>>("saved");    // slot 1's status at each save
        QTest::addColumn<int>("after");
        using T = FakePrinting::Takes;
        QTest::newRow("printed") << int(T::All) << 0 << false << QList<int>{0, 1} << 1;
        QTest::newRow("nothing taken") << int(T::Nothing) << 0 << false << QList<int>{0} << 0;
        QTest::newRow("last byte refused")
            << int(T::AllButTheLastByte) << 0 << false << QList<int>{0, 1, 0} << 0;
        QTest::newRow("last byte refused, slot done last pass")
            << int(T::AllButTheLastByte) << int(StatusDone) << false << QList<int>{4, 1, 4}
            << int(StatusDone);
        QTest::newRow("last byte refused after the number was taken")
            << int(T::AllButTheLastByte) << 0 << true << QList<int>{0, 1, 4} << int(StatusDone);
    }
    void lptFailureLeavesTheNumberUnused() {
        QFETCH(int, takes);
        QFETCH(int, before);
        QFETCH(bool, takenMeanwhile);
        QFETCH(QList<int>, saved);
        QFETCH(int, after);
        Fixture f;
        f.printing.lpt = true;
        f.printing.lptTakes = FakePrinting::Takes(takes);
        f.queues.KeyQueue[1].Status[1] = quint8(before);
        QList<int> diskBeforeLastByte; // slot 1 as last saved, when LPT1's last byte goes
        f.printing.beforeLastByte = [&] {
            diskBeforeLastByte << f.saves.last().status1;
            if (!takenMeanwhile) return;
            f.queues.KeyQueue[1].Status[1] = StatusDone;
            f.saves.append({f.queues.KeyQueue[1].Next, StatusDone}); // the counter's save
        };
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        const NumQueue& q = f.queues.KeyQueue[1];
        QCOMPARE(q.Next, 2); // never given out again
        QCOMPARE(int(q.Status[1]), after);
        QList<int> statuses;
        for (const Fixture::Save& s : f.saves)
            statuses << s.status1;
        QCOMPARE(statuses, saved);
        if (takes != int(FakePrinting::Takes::Nothing))
            QCOMPARE(diskBeforeLastByte, QList<int>{StatusWaiting});
        QCOMPARE(f.trace().last(), "ff F3 000000000");
        // The next ticket gets the next number.
        f.printing.lptTakes = FakePrinting::Takes::All;
        f.printing.beforeLastByte = nullptr;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(q.Num[2], "0002");
        QCOMPARE(q.Status[2], StatusWaiting);
    }

    void romTicketExample() {
        const QList<RomFrame> r = RomTicket("0007", QDateTime(QDate(2026, 12, 13), QTime(9, 5, 3)));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].code + r[0].data, "F5000000007");
        QCOMPARE(r[1].code + r[1].data, "F0000131226");
        QCOMPARE(r[2].code + r[2].data, "F1000090503");
    }

    void romRouteGoesToTheRequestersBoard() {
        Fixture f;
        f.printing.rom = true;
        f.queues.KeyQueue[1].Next = 7;
        f.link.receive(0xAA, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"fd F5 000000007", "delay 0.15", "fd F0 000131226", "delay 0.15",
                                         "fd F1 000090503", "aa F3 000000000"}));
        QCOMPARE(f.queues.KeyQueue[1].Status[7], StatusWaiting);
    }

    // The number waits, and is saved, before the template's last frame ("F1")
    // goes out; before that it is only reserved.
    void romTicketWaitsBeforeItsLastFrame() {
        Fixture f;
        f.printing.rom = true;
        QStringList seen; // frame code: the slot's status and the last save's, as that frame goes out
        f.link.written = [&] {
            const Event& e = f.link.events.last();
            seen << QString("%1 %2/%3")
                        .arg(QString::fromLatin1(e.code))
                        .arg(f.queues.KeyQueue[1].Status[1])
                        .arg(f.saves.last().status1);
        };
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(seen, QStringList({"F5 0/0", "F0 0/0", "F1 1/1", "F3 1/1"}));
        QCOMPARE(f.saves.size(), 2);
    }

    // A controller route that sends nothing still counts as handed over.
    void boardRouteThatSendsNothingStillWaits() {
        Fixture f;
        f.printing.boardSends = false;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.queues.KeyQueue[1].Status[1], StatusWaiting);
        QCOMPARE(f.saves.size(), 2);
    }

    void unknownSenderIsNumberedAndAnswered() {
        Fixture f;
        f.printing.rom = true;
        f.link.receive(0x05, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(), QStringList({"05 F3 000000000"}));
        QCOMPARE(f.queues.KeyQueue[1].Status[1], StatusWaiting);
    }

    void lastSlotWraps() {
        Fixture f;
        f.queues.KeyQueue[1].Next = 999;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.queues.KeyQueue[1].Num[999], "0999");
        QCOMPARE(f.queues.KeyQueue[1].Next, 1);
    }

    void ticketCountStopsAtItsLargestValue() {
        Fixture f;
        f.queues.TicketCount = 32766;
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.queues.TicketCount, 32767);
    }

    void requestHandledWhileATicketPrints() {
        Fixture f;
        bool nested = false;
        f.printing.during = [&] {
            if (nested) return;
            nested = true;
            // Another keypad's frame arrives during the printing waits.
            f.link.receive(0xAA, "010000000");
            f.issue.OnTicketKeys();
        };
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.trace(),
                 QStringList({"board ff 0001", "board aa 0002", "aa F3 000000000", "ff F3 000000000"}));
        const NumQueue& q = f.queues.KeyQueue[1];
        QCOMPARE(q.Status[1], StatusWaiting);
        QCOMPARE(q.Status[2], StatusWaiting);
        QCOMPARE(q.Next, 3);
    }

    void dayResetWhileATicketPrints() {
        Fixture f;
        f.printing.during = [&] { f.queues.resetDay(); };
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(f.queues.KeyQueue[1].Status[1], StatusEmpty);
        QCOMPARE(f.queues.KeyQueue[1].Num[1], "    ");
    }

    // A ticket asked for after the date changed, before the clock's tick:
    // the day change runs first, so the ticket carries the new day's first
    // number, which the new day never issues again.
    void ticketBeforeThePendingDayChange() {
        Fixture f;
        f.queues.Day = QDate(2026, 12, 12);
        f.queues.KeyQueue[1].Next = 57;
        int resets = 0;
        ClockTick clock(f.queues, [&] {
            ++resets;
            f.queues.resetDay();
            f.queues.Day = QDate(2026, 12, 13);
        });
        f.issue.dayCheck = [&] { clock.checkDay(); };
        f.link.receive(0xFF, "010000000");
        f.issue.OnTicketKeys();
        QCOMPARE(resets, 1);
        QCOMPARE(f.trace(), QStringList({"board ff 0001", "ff F3 000000000"}));
        QCOMPARE(f.queues.KeyQueue[1].Next, 2);
    }

    void issueTicketFromTheToolsUsesTheCurrentSender() {
        Fixture f;
        f.link.from = 0xAA;
        f.issue.IssueTicket(2);
        f.issue.IssueTicket(3);
        QCOMPARE(f.trace(), QStringList({"board aa 0001"}));
        QCOMPARE(f.queues.TicketCount, 2);
    }
};

QTEST_GUILESS_MAIN(TestTicketIssue)
#include "tst_ticketissue.moc"
