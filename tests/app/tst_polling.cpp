// The polling loop on the simulated bus, in virtual time: which station is
// polled in which order with which data, how silent counter keypads are
// skipped, the on-line lamps, what ends an answer wait, frames taken during
// the pacing wait, Stop, and a port that goes away while polling.
#include "support/TestEnv.h"

#include "FakePort.h"
#include "SimBus.h"

#include "link/MessageHandlers.h"
#include "queue/DayFile.h"
#include "station/Station.h"
#include "station/ui/Lamp.h"
#include "station/ui/QtStationWindows.h"
#include "station/ui/frmMain.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QtTest>

#include <array>
#include <functional>
#include <memory>

namespace {

// The station's main window as the real window it is.
station::frmMain& win(station::Station& s) {
    return static_cast<station::frmMain&>(s.mainWindow());
}

// Counts the ends of the program instead of leaving.
struct EndCounter : station::ProgramEnd {
    int ends = 0;
    int status = -1;
    void endProgram(int s) override {
        ++ends;
        status = s;
    }
};

const QByteArray STX(1, '\x02');
const QByteArray ETX(1, '\x03');

QByteArray framed(const QByteArray& inner) {
    return STX + inner + ETX;
}

// The fixture stores speed index 5, so the port runs at 9600 baud.
constexpr double ByteTime = 10.0 / 9600;
constexpr double AnswerWait = 0.25;
constexpr double Pacing = 0.1;
constexpr double Tolerance = 1e-6;

const QByteArray CounterPoll[5] = {{},
                                   framed("01EE00000000065"),
                                   framed("02EE00000000064"),
                                   framed("03EE00000000063"),
                                   framed("04EE00000000062")};

// A frame the station put on the bus, and the lamps as they stood at that moment.
struct Seen {
    double time = 0;
    int addr = -1;
    QByteArray code;
    QByteArray raw;
    int cycle = -1; // polling cycles begun so far (polls of FF), less one
    bool lampFF = false, lampAA = false;
    std::array<bool, 5> counterLamp{}; // index 1..4
    bool isPoll() const { return code == "EE"; }
};

bool lit(const station::Lamp* lamp) {
    return lamp->isLit();
}

// The station wired to a SimBus through a FakePort, with today's (empty) day
// file in place so no starting-number dialog comes up.
struct PollingFixture {
    explicit PollingFixture(int speedIndex = 5) {
        const QDate today = env.clock().wallNow().date();
        queue::Queues empty;
        empty.InitDefault();
        env.writeFile(queue::dayFileName(today), queue::buildDayFile(empty, today, queue::LockLine{}));
        platform::settingsStore()->setValue(QStringLiteral("STARTUP/PORTSPEED"), QString::number(speedIndex));
        sim::FakePort::installFactory(bus, env.clock(), {2}, [this](sim::FakePort* p) { port = p; });
        station = std::make_unique<station::Station>(windows);
        station->setProgramEnd(&ender);
        win(*station); // loaded now: a test may set the queues before the first count tick
        QObject::connect(&bus, &sim::SimBus::frameReceived, &bus,
                         [this](const sim::SimFrame& f) { record(f); });
    }
    ~PollingFixture() {
        station.reset();
        sim::FakePort::removeFactory();
    }

    void at(double t, std::function<void()> fn) {
        env.clock().schedule(t - env.clock().seconds(), std::move(fn));
    }

    // Start-up: the automatic Start polls from 5 s on; Stop at `stopAt` ends the loop and Main returns.
    void runMain(double stopAt) {
        at(stopAt, [this] { station->cmdStop_Click(); });
        station->Main();
    }

    QList<Seen> polls() const {
        QList<Seen> out;
        for (const Seen& s : seen)
            if (s.isPoll()) out.append(s);
        return out;
    }
    QList<Seen> pollsOf(int addr) const {
        QList<Seen> out;
        for (const Seen& s : seen)
            if (s.isPoll() && s.addr == addr) out.append(s);
        return out;
    }
    const Seen* pollIn(int cycle, int addr) const {
        for (const Seen& s : seen)
            if (s.isPoll() && s.cycle == cycle && s.addr == addr) return &s;
        return nullptr;
    }

    void record(const sim::SimFrame& f) {
        if (f.isPollOf(0xFF)) ++cycles;
        Seen s;
        s.time = f.endTime;
        s.addr = f.addrValue();
        s.code = f.code;
        s.raw = f.raw;
        s.cycle = cycles - 1;
        const station::frmMain& w = win(*station);
        s.lampFF = lit(w.chkMain(0));
        s.lampAA = lit(w.chkMain(1));
        for (int c = 1; c <= 4; ++c)
            s.counterLamp[c] = lit(w.Check1(c));
        seen.append(s);
        if (onFrame) onFrame(seen.last());
    }

    TestEnv env;
    sim::SimBus bus;
    sim::FakePort* port = nullptr;
    station::QtStationWindows windows;
    EndCounter ender;
    std::unique_ptr<station::Station> station;
    QList<Seen> seen;
    int cycles = 0;
    std::function<void(const Seen&)> onFrame;
};

void fillKey(queue::NumQueue& q, int taken, int waiting) {
    int slot = 1;
    for (int i = 0; i < taken; ++i)
        q.Status[slot++] = queue::StatusDone;
    for (int i = 0; i < waiting; ++i)
        q.Status[slot++] = queue::StatusWaiting;
}

// Answers "next" with "E1" the way the queue engine's handlers do: the reply
// waits for its own answer, then the handler ends the outer wait.
class ReplyingHandlers : public bus::MessageHandlers {
public:
    explicit ReplyingHandlers(bus::Link& link) : link_(link) {}
    void OnNextKey() override {
        ++nexts;
        link_.SendCmd(link_.rx.FrameAddr, "E1", "0000");
        link_.ReplyFlag = true;
    }
    int nexts = 0;

private:
    bus::Link& link_;
};

} // namespace

class TstPolling : public QObject {
    Q_OBJECT
private slots:
    void pollsInTurnWithTheCountsOfOneKeyPerCycle_data();
    void pollsInTurnWithTheCountsOfOneKeyPerCycle();
    void silentCounterKeypadIsSkippedUntilTheFiftySecondReset_data();
    void silentCounterKeypadIsSkippedUntilTheFiftySecondReset();
    void lampsShowWhetherTheLastPollWasAnswered();
    void answerWaitEndsOnlyOnAnAcceptedFrame_data();
    void answerWaitEndsOnlyOnAnAcceptedFrame();
    void keypadsAreHeardFromTwelveHundredBaudUp_data();
    void keypadsAreHeardFromTwelveHundredBaudUp();
    void frameFromTheNextCounterKeypadIsTakenDuringThePacingWait();
    void stopInTheFirstAnswerWaitStillSendsTheRestOfTheCycle();
    void portThatVanishesWhilePollingNeitherCrashesNorHangs();
};

void TstPolling::pollsInTurnWithTheCountsOfOneKeyPerCycle_data() {
    QTest::addColumn<int>("taken1");
    QTest::addColumn<int>("waiting1");
    QTest::addColumn<int>("taken2");
    QTest::addColumn<int>("waiting2");
    QTest::addColumn<QByteArray>("ffKey1");
    QTest::addColumn<QByteArray>("aaKey1");
    QTest::addColumn<QByteArray>("ffKey2");
    QTest::addColumn<QByteArray>("aaKey2");
    QTest::newRow("key 1: 12 taken, 3 waiting")
        << 12 << 3 << 0 << 0 << framed("FFEE00F121F3007") << framed("AAEE00F121F3011")
        << framed("FFEE00FF02F00F6") << framed("AAEE00FF02F0000");
    QTest::newRow("key 1: 234 taken, 125 waiting")
        << 234 << 125 << 0 << 0 << framed("FFEE00234125029") << framed("AAEE00234125033")
        << framed("FFEE00FF02F00F6") << framed("AAEE00FF02F0000");
    QTest::newRow("key 2: 7 taken, 10 waiting")
        << 0 << 0 << 7 << 10 << framed("FFEE00FF01F00F7") << framed("AAEE00FF01F0001")
        << framed("FFEE00FF72100"
                  "04")
        << framed("AAEE00FF72100"
                  "0E");
}

void TstPolling::pollsInTurnWithTheCountsOfOneKeyPerCycle() {
    QFETCH(int, taken1);
    QFETCH(int, waiting1);
    QFETCH(int, taken2);
    QFETCH(int, waiting2);
    QFETCH(QByteArray, ffKey1);
    QFETCH(QByteArray, aaKey1);
    QFETCH(QByteArray, ffKey2);
    QFETCH(QByteArray, aaKey2);
    PollingFixture f;
    fillKey(f.station->queues.KeyQueue[1], taken1, waiting1);
    fillKey(f.station->queues.KeyQueue[2], taken2, waiting2);
    f.runMain(7.5);

    const QList<Seen> polls = f.polls();
    QCOMPARE(f.seen.size(), polls.size()); // an idle bus gets nothing but polls
    QCOMPARE(polls.size() % 3, 0);         // Stop lets the cycle under way finish
    QVERIFY(polls.size() / 3 >= 9);        // counter keypad 1 has come round again
    for (int i = 0; i < polls.size() / 3; ++i) {
        const bool key1 = i % 2 == 0;
        QCOMPARE(polls[3 * i].raw, key1 ? ffKey1 : ffKey2);
        QCOMPARE(polls[3 * i + 1].raw, key1 ? aaKey1 : aaKey2);
        QCOMPARE(polls[3 * i + 2].raw, CounterPoll[i % 4 + 1]);
    }
    QCOMPARE(win(*f.station).lblRemain(1)->text(), QStringLiteral("PHÍM 1 : %1").arg(waiting1));
    QCOMPARE(win(*f.station).lblRemain(2)->text(), QStringLiteral("PHÍM 2 : %1").arg(waiting2));
}

void TstPolling::silentCounterKeypadIsSkippedUntilTheFiftySecondReset_data() {
    QTest::addColumn<QList<int>>("silent");
    QTest::addColumn<int>("everyOther"); // a counter keypad answering every other poll, 0 for none
    QTest::newRow("counter 3 silent") << QList<int>{3} << 0;
    QTest::newRow("all four silent") << QList<int>{1, 2, 3, 4} << 0;
    QTest::newRow("counter 1 silent, counter 2 answers every other poll") << QList<int>{1} << 2;
}

void TstPolling::silentCounterKeypadIsSkippedUntilTheFiftySecondReset() {
    QFETCH(QList<int>, silent);
    QFETCH(int, everyOther);
    PollingFixture f;
    for (int c : silent)
        f.bus.setSilent(quint8(c), true);
    for (int i = 0; everyOther && i < 400; ++i) {
        f.bus.queueAnswer(quint8(everyOther), "", ""); // no answer
        f.bus.queueAnswer(quint8(everyOther), "XC", "000000000");
    }
    // Long after the skipping has set in, light a silent keypad's lamp as its
    // turn begins: the skipped turn must still switch it off.
    QHash<int, int> litInCycle;
    f.onFrame = [&](const Seen& s) {
        if (s.time < 30.0 || s.addr != 0xFF) return;
        const int c = s.cycle % 4 + 1;
        if (!silent.contains(c) || litInCycle.contains(c)) return;
        win(*f.station).Check1(c)->setLit(true);
        litInCycle[c] = s.cycle;
    };
    f.runMain(112.0);

    const QList<Seen> ff = f.pollsOf(0xFF);
    QCOMPARE(ff.size(), f.cycles);
    for (int c = 1; c <= 4; ++c) {
        const QList<Seen> polled = f.pollsOf(c);
        if (!silent.contains(c)) {
            int turns = 0;
            for (int i = 0; i < f.cycles; ++i)
                turns += i % 4 == c - 1;
            QCOMPARE(polled.size(), turns);
            continue;
        }
        // Its first two turns, then two turns right after each reset at 50 s and 100 s.
        QCOMPARE(polled.size(), 6);
        QCOMPARE(polled[0].cycle, c - 1);
        QCOMPARE(polled[1].cycle, c + 3);
        QVERIFY(polled[1].time < 50.0);
        for (int r = 1; r <= 2; ++r) {
            const Seen& first = polled[2 * r];
            QVERIFY2(first.time > 50.0 * r, qPrintable(QString::number(first.time)));
            QVERIFY2(ff[first.cycle - 4].time < 50.0 * r, "a turn after the reset went by unpolled");
            QCOMPARE(polled[2 * r + 1].cycle, first.cycle + 4);
            QVERIFY(polled[2 * r + 1].time < 50.0 * (r + 1));
        }
        QVERIFY(litInCycle.contains(c));
        const int lc = litInCycle[c];
        QVERIFY(f.pollIn(lc, 0xAA)->counterLamp[c]);
        QVERIFY(!f.pollIn(lc, c));
        QVERIFY2(!f.pollIn(lc + 1, 0xFF)->counterLamp[c], "a skipped turn left the lamp on");
    }
    if (everyOther) {
        // Silent first, then answering: its lamp alternates, and it is never skipped.
        const QList<Seen> polled = f.pollsOf(everyOther);
        for (int k = 0; k < polled.size(); ++k) {
            const Seen* next = f.pollIn(polled[k].cycle + 1, 0xFF);
            if (next) QCOMPARE(next->counterLamp[everyOther], k % 2 == 1);
        }
    }
}

void TstPolling::lampsShowWhetherTheLastPollWasAnswered() {
    PollingFixture f;
    f.bus.setSilent(0xAA, true);
    f.bus.setSilent(2, true);
    f.runMain(9.0);

    const QList<Seen> polls = f.polls();
    QVERIFY(polls.size() >= 24);
    for (const Seen& s : polls) {
        if (s.addr == 0xFF) {
            QVERIFY(!s.lampFF); // switched off just before its poll
            if (s.cycle > 0) {
                const int prev = (s.cycle - 1) % 4 + 1;
                QCOMPARE(s.counterLamp[prev], prev != 2);
            }
        } else if (s.addr == 0xAA) {
            QVERIFY(s.lampFF); // FF answered
            QVERIFY(!s.lampAA);
        } else {
            QVERIFY(!s.counterLamp[s.addr]);
            QVERIFY(!s.lampAA); // AA never answers
            QVERIFY(s.lampFF);
        }
    }
}

void TstPolling::answerWaitEndsOnlyOnAnAcceptedFrame_data() {
    // What ticket keypad FF sends back to its first poll; the wait ends once
    // `endsAfter` bytes have arrived, or 0.25 s after the poll has left the line when 0.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("endsAfter");
    QTest::addColumn<bool>("lampOn");
    const QByteArray good = framed("FFXC00000000029");
    QTest::newRow("answer") << good << 17 << true;
    QTest::newRow("no answer") << QByteArray() << 0 << false;
    QTest::newRow("noise, then the answer") << QByteArray("\x11\x7Fzz") + good << 21 << true;
    QTest::newRow("noise longer than a frame, then the answer") << QByteArray(20, 'n') + good << 37 << true;
    QTest::newRow("wrong check digits") << framed("FFXC0000000002A") << 0 << false;
    QTest::newRow("check digits not hex") << framed("FFXC000000000G9") << 0 << false;
    QTest::newRow("answer from AA") << framed("AAXC00000000033") << 0 << false;
    QTest::newRow("one data character too many") << framed("FFXC0000000000F9") << 0 << false;
    // Check and address pass: the wait ends, but the frame is not taken.
    QTest::newRow("one data character short") << framed("FFXC0000000059") << 16 << false;
    QTest::newRow("a bad frame, then the answer") << framed("FFXC0000000002A") + good << 34 << true;
}

void TstPolling::answerWaitEndsOnlyOnAnAcceptedFrame() {
    QFETCH(QByteArray, answer);
    QFETCH(int, endsAfter);
    QFETCH(bool, lampOn);
    PollingFixture f;
    if (answer.isEmpty())
        f.bus.queueAnswer(0xFF, "", "");
    else
        f.bus.queueRawAnswer(0xFF, answer);
    f.runMain(5.5);

    const Seen ff = f.pollsOf(0xFF).value(0);
    const Seen aa = f.pollsOf(0xAA).value(0);
    QCOMPARE(aa.cycle, 0);
    // Times are those at which the frames reached the bus: FF's poll is on the
    // line for 17 byte times before the keypad has it, and so is AA's.
    const double wait =
        endsAfter ? 17 * ByteTime + f.bus.latency() + endsAfter * ByteTime : 17 * ByteTime + AnswerWait;
    QVERIFY2(qAbs(aa.time - ff.time - wait) < Tolerance,
             qPrintable(QStringLiteral("waited %1 s, expected %2 s").arg(aa.time - ff.time).arg(wait)));
    QCOMPARE(aa.lampFF, lampOn);
    // Whatever came before, the next station's answer is taken as usual.
    QVERIFY(f.pollsOf(1).value(0).lampAA);
}

void TstPolling::keypadsAreHeardFromTwelveHundredBaudUp_data() {
    // A 17-byte poll and a 17-byte answer both cross the line; the answer wait
    // starts once the poll has left it, so the answer must come back within 0.25 s.
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<bool>("heard");
    QTest::newRow("300 baud") << 0 << false;
    QTest::newRow("600 baud") << 1 << false;
    QTest::newRow("1200 baud") << 2 << true;
    QTest::newRow("2400 baud") << 3 << true;
    QTest::newRow("38400 baud") << 7 << true;
}

void TstPolling::keypadsAreHeardFromTwelveHundredBaudUp() {
    QFETCH(int, speedIndex);
    QFETCH(bool, heard);
    PollingFixture f(speedIndex);
    f.runMain(12.0);
    QVERIFY(f.polls().size() >= 6);
    QCOMPARE(lit(win(*f.station).chkMain(0)), heard);
    QCOMPARE(lit(win(*f.station).chkMain(1)), heard);
    QCOMPARE(f.station->link.NoAnswer[1] == 0, heard);
}

void TstPolling::frameFromTheNextCounterKeypadIsTakenDuringThePacingWait() {
    PollingFixture f;
    ReplyingHandlers handlers(f.station->link);
    f.station->link.setHandlers(&handlers);
    f.onFrame = [&](const Seen& s) {
        if (!(s.isPoll() && s.addr == 1 && s.cycle == 0)) return;
        // Counter keypad 1 has answered by then; the loop paces before the next cycle.
        f.env.clock().schedule(0.04, [&] {
            f.bus.sendRaw(framed("03XC00000000052")); // not the keypad due next: ignored
            f.bus.sendRaw(framed("0202000000000"
                                 "8C")); // keypad 2 presses "next"
        });
    };
    f.runMain(6.0);

    QCOMPARE(handlers.nexts, 1);
    const Seen* reply = nullptr;
    for (const Seen& s : f.seen)
        if (s.code == "E1") reply = &s;
    QVERIFY(reply);
    QCOMPARE(reply->addr, 2);
    QCOMPARE(reply->cycle, 0);
    const Seen* counter1 = f.pollIn(0, 1);
    QVERIFY(reply->time > counter1->time + f.bus.latency() + 17 * ByteTime);
    QVERIFY(reply->time < counter1->time + f.bus.latency() + 17 * ByteTime + Pacing);
    // The reply moved the end of the pacing wait to 0.25 s after it left the line.
    const Seen* next = f.pollIn(1, 0xFF);
    QVERIFY(next);
    QVERIFY2(qAbs(next->time - reply->time - 17 * ByteTime - AnswerWait) < Tolerance,
             qPrintable(QString::number(next->time)));
    QVERIFY(next->counterLamp[2]);
    QVERIFY(!next->counterLamp[3]);
}

void TstPolling::stopInTheFirstAnswerWaitStillSendsTheRestOfTheCycle() {
    PollingFixture f;
    f.onFrame = [&](const Seen& s) {
        if (s.isPoll() && s.addr == 0xFF && s.cycle == 5)
            f.env.clock().schedule(0.01, [&] { f.station->cmdStop_Click(); }); // before FF answers
    };
    f.runMain(60.0); // a late Stop in case the first one does not end the loop
    QVERIFY(f.env.clock().seconds() < 10.0);
    QVERIFY(!f.station->polling());

    const QList<Seen> polls = f.polls();
    QCOMPARE(polls.size(), 18);
    QCOMPARE(polls[16].addr, 0xAA);
    QCOMPARE(polls[17].raw, CounterPoll[2]);
    f.env.clock().advance(5.0);
    QCOMPARE(f.polls().size(), 18);
}

void TstPolling::portThatVanishesWhilePollingNeitherCrashesNorHangs() {
    PollingFixture f;
    QVERIFY(f.port);
    double vanishedAt = -1;
    f.onFrame = [&](const Seen& s) {
        // Gone in the middle of ticket keypad FF's answer.
        if (vanishedAt < 0 && s.isPoll() && s.addr == 0xFF && s.time > 7.0) {
            vanishedAt = s.time + f.bus.latency() + 5.5 * ByteTime;
            f.at(vanishedAt, [&] { f.port->vanish(); });
        }
    };
    bool pollingWhileGone = false;
    QString captionWhileGone;
    f.at(11.0, [&] {
        pollingWhileGone = f.station->polling();
        captionWhileGone = win(*f.station).windowTitle();
    });
    f.at(12.0, [&] { f.port->reappear(); });
    f.runMain(15.0);

    QVERIFY(vanishedAt > 7.0);
    QVERIFY(pollingWhileGone);
    QCOMPARE(captionWhileGone, QStringLiteral("Quintaro - Disconnected COM2")); // never shown as connected
    QVERIFY(!f.port->isOpen());                                                 // the loop does not reopen it
    QVERIFY(f.env.clock().seconds() < 16.0);
    for (const Seen& s : f.seen)
        QVERIFY(s.time <= vanishedAt);
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(f.station->link.NoAnswer[c], quint8(2)); // turns kept coming

    // Start again: the port opens, and polling resumes with key 1 and counter keypad 1,
    // whose count (like the others') stays at 2 until the next 50-second reset.
    const double restart = f.env.clock().seconds();
    f.at(53.0, [&] { f.station->cmdStop_Click(); });
    f.station->Command4_Click();
    QCOMPARE(f.env.boxes().shown.size(), 0);
    QVERIFY(f.port->isOpen());
    QList<Seen> after;
    for (const Seen& s : f.polls())
        if (s.time > restart) after.append(s);
    QVERIFY(after.size() > 30);
    QCOMPARE(after[0].raw, framed("FFEE00FF01F00F7"));
    QCOMPARE(after[1].raw, framed("AAEE00FF01F0001"));
    QList<int> polledAfterReset;
    for (const Seen& s : after) {
        if (s.addr < 1 || s.addr > 4) continue;
        QVERIFY2(s.time > 50.0, qPrintable(QString::number(s.time)));
        if (!polledAfterReset.contains(s.addr)) polledAfterReset.append(s.addr);
    }
    QCOMPARE(polledAfterReset.size(), 4);
}

QTEST_MAIN(TstPolling)
#include "tst_polling.moc"
