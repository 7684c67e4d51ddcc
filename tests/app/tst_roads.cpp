// The ticket and call roads through the whole station in virtual time: the
// real station with its windows (offscreen) and the engine, on the simulated
// bus, in a program folder holding the demo branch's settings (key 1 served by
// counters 1 and 2, key 2 by 3 and 4, each key the other's second group) and a
// "sound.txt" announcing in Vietnamese and English on short generated sounds.
#include "support/FakePlayers.h"
#include "support/LogCapture.h"
#include "support/PrinterFifo.h"
#include "support/TestEnv.h"
#include "support/WavFile.h"

#include "FakePort.h"
#include "SimBus.h"

#include "app/Engine.h"
#include "platform/SettingsStore.h"
#include "platform/ui/LazyWindow.h"
#include "platform/ui/QtPlayers.h"
#include "queue/DayFile.h"
#include "queue/ui/frmGroups.h"
#include "queue/ui/frmStair.h"
#include "queue/ui/frmTable.h"
#include "queue/ui/frmTime.h"
#include "station/Station.h"
#include "station/ui/QtStationWindows.h"
#include "station/ui/frmMain.h"
#include "tickets/ui/frmTitle.h"
#include "tickets/ui/frmViewNum.h"
#include "voice/Compose.h"
#include "voice/SoundFile.h"
#include "voice/SoundMain.h"
#include "voice/ui/frmSound.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct EndCounter : station::ProgramEnd {
    int ends = 0;
    void endProgram(int) override { ++ends; }
};

const QDateTime Start(QDate(2026, 12, 13), QTime(8, 0, 0));
const QDate Today = Start.date();

// The wall time of a moment on the bus, as the station's clock gives it.
QDateTime wallAt(double t) {
    return Start.addMSecs(qint64(std::llround(t * 1000.0)));
}
QByteArray stampAt(double t) {
    return wallAt(t).toString(QStringLiteral("HH:mm:ss    dd/MM/yy")).toLatin1();
}
QByteArray durationBetween(double from, double to) {
    const int d = int(wallAt(from).time().secsTo(wallAt(to).time()));
    return (QByteArray("0000") + QByteArray::number(d)).right(4);
}

// What a call or recall must queue for the voice: Vietnamese (box 0), then
// English (box 1); each the notification and, in full, the spoken call.
std::vector<voice::Sound> announcement(const QString& call) {
    std::vector<voice::Sound> out;
    for (int lang : {0, 2}) {
        for (const voice::Sound& s : voice::composeNotify(lang))
            out.push_back(s);
        for (const voice::Sound& s : voice::composeCall(call, lang, false).row)
            out.push_back(s);
    }
    return out;
}

struct Road {
    Road() : env(Start) {
        const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
        for (const QString& name : demo.entryList(QDir::Files))
            QFile::copy(demo.filePath(name), env.path(name));
        writeSounds();
        queue::Queues empty;
        empty.InitDefault();
        env.writeFile(queue::dayFileName(Today), queue::buildDayFile(empty, Today, queue::LockLine{}));
        platform::settingsStore()->setValue(QStringLiteral("STARTUP/PORTSPEED"), QStringLiteral("5"));

        voice::setSoundMain(&sound);
        platform::setVoicePlayerFactory([this] {
            auto p = std::make_unique<FakeVoicePlayer>();
            voicePlayer = p.get();
            return p;
        });
        platform::setMediaPlayerFactory([] { return std::make_unique<FakeMediaPlayer>(); });
        sim::FakePort::installFactory(bus, env.clock(), {2});
        station = std::make_unique<station::Station>(windows);
        station->setProgramEnd(&ender);
        engine = std::make_unique<app::Engine>(*station, windows);
    }
    ~Road() {
        // The engine goes before the station and its main window, as in the program.
        engine.reset();
        station.reset();
        platform::LazyWindow<voice::frmSound>::discard();
        platform::LazyWindow<queue::frmGroups>::discard();
        platform::LazyWindow<queue::frmTable>::discard();
        platform::LazyWindow<queue::frmStair>::discard();
        platform::LazyWindow<queue::frmTime>::discard();
        platform::LazyWindow<tickets::frmTitle>::discard();
        platform::LazyWindow<tickets::frmViewNum>::discard();
        sim::FakePort::removeFactory();
        platform::setVoicePlayerFactory({});
        platform::setMediaPlayerFactory({});
        voice::setSoundMain(nullptr);
    }

    // 18 sounds per language, Vietnamese and English checked, "Version 2.0" off.
    void writeSounds() {
        QVERIFY(writeToneWav(env.path(QStringLiteral("ringin.wav")), 0.05));
        voice::SoundSettings s;
        for (int list = 0; list < 3; ++list)
            for (int i = 0; i < 18; ++i) {
                const QString file = env.path(QStringLiteral("s%1_%2.wav").arg(list).arg(i));
                QVERIFY(writeToneWav(file, 0.05, 300 + 40 * i));
                s.lstSpeaKer[size_t(list)] << file;
            }
        s.lstFilename << s.lstSpeaKer[0][15];
        s.chkLanguage = {1, 1, 0};
        s.chkVersion = 0;
        env.writeFile(QStringLiteral("sound.txt"), voice::writeSoundFile(s).value());
    }

    void at(double t, std::function<void()> fn) {
        env.clock().schedule(t - env.clock().seconds(), std::move(fn));
    }
    // Start-up; the automatic Start polls from 5 s until a Stop at 6 s.
    void startUp() {
        at(6.0, [this] { station->cmdStop_Click(); });
        station->Main();
    }
    // Polls until every scripted answer has been fetched and handled (at most
    // three minutes of virtual time); returns the frames the station sent meanwhile.
    QList<sim::SimFrame> drive() {
        const qsizetype mark = bus.frames().size();
        const int run = ++runs;
        const double limit = env.clock().seconds() + 180;
        look = [this, run, limit] {
            if (run != runs) return; // left over from an earlier run
            int pending = 0;
            for (int a : {0xFF, 0xAA, 1, 2, 3, 4})
                pending += bus.pendingAnswers(quint8(a));
            if (pending == 0 || env.clock().seconds() >= limit)
                station->cmdStop_Click(); // the cycle under way, with its handler, finishes
            else
                env.clock().schedule(0.05, look);
        };
        env.clock().schedule(0.05, look);
        station->Command4_Click();
        ++runs;
        [&] { QVERIFY2(env.clock().seconds() < limit, "the scripted presses were not all fetched"); }();
        return bus.frames().mid(mark);
    }
    int runs = 0;
    std::function<void()> look;

    // The entries queued for the voice since the write position `from`.
    std::vector<voice::Sound> voiceSince(int from) const {
        std::vector<voice::Sound> out;
        for (int i = from; i != sound.queue.SndWrite; i = i % voice::SndQueue::Size + 1)
            out.push_back({sound.queue.entry(i).Sound, sound.queue.entry(i).Lang});
        return out;
    }

    TestEnv env;
    voice::SoundMain sound;
    FakeVoicePlayer* voicePlayer = nullptr;
    sim::SimBus bus;
    station::QtStationWindows windows;
    EndCounter ender;
    std::unique_ptr<station::Station> station;
    std::unique_ptr<app::Engine> engine;
};

QList<sim::SimFrame> cmds(const QList<sim::SimFrame>& frames, int addr, const QByteArray& code) {
    QList<sim::SimFrame> out;
    for (const sim::SimFrame& f : frames)
        if (f.kind == sim::SimFrame::Kind::Cmd && f.addrValue() == addr && f.code == code) out.append(f);
    return out;
}
// The replies and texts to counter keypads, in order, as "E5 000000001" or "text 0002".
QStringList toCounters(const QList<sim::SimFrame>& frames) {
    QStringList out;
    for (const sim::SimFrame& f : frames) {
        const int a = f.addrValue();
        if (a < 1 || a > 4 || f.isPoll()) continue;
        if (f.kind == sim::SimFrame::Kind::Text)
            out << QStringLiteral("%1 text %2")
                       .arg(a)
                       .arg(QString::fromLatin1(f.data.toPercentEncoding(" ")));
        else if (f.kind == sim::SimFrame::Kind::Cmd)
            out << QStringLiteral("%1 %2 %3")
                       .arg(a)
                       .arg(QString::fromLatin1(f.code), QString::fromLatin1(f.data));
    }
    return out;
}
QList<sim::SimFrame> boardFrames(const QList<sim::SimFrame>& frames) {
    QList<sim::SimFrame> out;
    for (const sim::SimFrame& f : frames)
        if (f.kind == sim::SimFrame::Kind::Board) out.append(f);
    return out;
}
// A folder stands under the name of the day file of `day`: every save of it fails.
void blockDayFile(const Road& r, const QDate& day) {
    QFile::remove(r.env.path(queue::dayFileName(day)));
    QVERIFY(QDir(r.env.programDir()).mkdir(queue::dayFileName(day)));
}

// Boxes as the operator meets them: a box that waits holds whatever showed it
// (a wait serving events, as a modal box's own loop does) until the operator
// closes it, who comes only at `operatorComesAt` on the station's clock.
struct OperatorBoxes : platform::RecordingMessageBoxService {
    double operatorComesAt = 0;
    void show(const QString& text, const QString& title, platform::MsgIcon icon) override {
        RecordingMessageBoxService::show(text, title, icon);
        const double at = operatorComesAt;
        platform::clock().waitUntil([at] { return at; }, [] { return false; });
    }
};

QByteArray dayFileValue(const QList<QByteArray>& lines, int line) {
    QByteArray l = lines.value(line - 1);
    if (l.endsWith('\r')) l.chop(1);
    return l.mid(1, l.size() - 2);
}

} // namespace

class TstRoads : public QObject {
    Q_OBJECT
private slots:
    void ticketsAreQueuedThenCalledFinishedMovedAndRecalled();
    void lptPrinterThatTakesNothingHoldsNoPolling_data();
    void lptPrinterThatTakesNothingHoldsNoPolling();
    void aTicketACallAndAFinishEachLogOneInfoLine();
    void boxesFromTheBusTheTickAndTimersDoNotWait_data();
    void boxesFromTheBusTheTickAndTimersDoNotWait();
    void unsavedDayHoldsNeitherTheBusNorTheNextSave_data();
    void unsavedDayHoldsNeitherTheBusNorTheNextSave();
};

void TstRoads::lptPrinterThatTakesNothingHoldsNoPolling_data() {
    QTest::addColumn<bool>("reader");
    QTest::newRow("FIFO nobody opened") << false;
    QTest::newRow("FIFO whose reader takes nothing") << true;
}

// "LPT1" on a FIFO: the ticket fails within the bounded wait, the polling goes on,
// the number stays unused, and the next ticket on a working printer gets the next one.
void TstRoads::lptPrinterThatTakesNothingHoldsNoPolling() {
    QFETCH(bool, reader);
    Road r;
    r.env.writeFile(QStringLiteral("title.txt"),
                    "\"BANK\"\r\n\"\"\r\n\"THANKS\"\r\n\"\"\r\n\"0\"\r\n\"1\"\r\n");
    const PrinterFifo fifo(r.env.path(QStringLiteral("lp0")), reader);
    QVERIFY2(fifo.error().isEmpty(), qPrintable(fifo.error()));
    r.startUp();

    r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
    r.bus.queueAnswer(sim::SimBus::KeypadAA, "XC", "000000000"); // polling goes on after the ticket
    QList<sim::SimFrame> sent = r.drive();
    QCOMPARE(cmds(sent, 0xFF, "F3").size(), 1);
    qsizetype at = 0;
    while (!(sent[at].addrValue() == 0xFF && sent[at].code == "F3"))
        ++at;
    qsizetype request = at, next = at;
    while (request >= 0 && !sent[request].isPollOf(0xFF))
        --request;
    while (next < sent.size() && !sent[next].isPoll())
        ++next;
    QVERIFY(request >= 0 && next < sent.size());
    QVERIFY2(sent[next].startTime - sent[request].endTime < 3.0,
             qPrintable(QString::number(sent[next].startTime - sent[request].endTime)));
    QCOMPARE(r.station->queues.KeyQueue[1].Status[1], queue::StatusEmpty);
    QCOMPARE(r.station->queues.KeyQueue[1].Next, qint16(2));

    // A working printer: the next number.
    r.env.writeFile(QStringLiteral("lp1"), QByteArray());
    platform::settingsStore()->setValue(QStringLiteral("Ports/LPT1"), r.env.path(QStringLiteral("lp1")));
    r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
    r.drive();
    QVERIFY(r.env.readFile(QStringLiteral("lp1"))
                .contains("STT: \x1b\x21\x30"
                          "0002"));
    QCOMPARE(r.station->queues.KeyQueue[1].Status[2], queue::StatusWaiting);
    QCOMPARE(r.station->queues.KeyQueue[1].Status[1], queue::StatusEmpty);
}

void TstRoads::ticketsAreQueuedThenCalledFinishedMovedAndRecalled() {
    Road r;
    r.startUp();
    QCOMPARE(r.env.boxes().shown.size(), 0);
    const QString dayFile = queue::dayFileName(Today);

    // ---- five customers press key 1 on FF: the tickets print on FE, each acknowledged "F3".
    for (int i = 0; i < 5; ++i)
        r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
    QByteArray fileWhilePrinting;
    QObject::connect(&r.bus, &sim::SimBus::frameReceived, &r.bus, [&](const sim::SimFrame& f) {
        if (fileWhilePrinting.isEmpty() && f.code == "F2") fileWhilePrinting = r.env.readFile(dayFile);
    });
    QList<sim::SimFrame> sent = r.drive();
    QCOMPARE(r.bus.printed().size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(r.bus.printed()[i].board, 0xFE);
        QVERIFY(r.bus.printed()[i].text.contains(QStringLiteral("STT: [big]000%1").arg(i + 1)));
        QCOMPARE(r.station->queues.KeyQueue[1].Status[i + 1], queue::StatusWaiting);
    }
    QCOMPARE(cmds(sent, 0xFF, "F3").size(), 5);
    QCOMPARE(cmds(sent, 0xFE, "F2").size() > 0, true);
    QCOMPARE(r.bus.printed()[0].time < cmds(sent, 0xFF, "F3")[0].startTime, true);
    // The first number was on disk before its ticket went to the printer.
    {
        r.env.writeFile(QStringLiteral("snapshot.txt"), fileWhilePrinting);
        queue::Queues q;
        q.InitDefault();
        queue::LockLine locks;
        QCOMPARE(queue::loadDayFile(r.env.path(QStringLiteral("snapshot.txt")), Today, q, locks),
                 queue::LoadResult::Loaded);
        QCOMPARE(q.KeyQueue[1].Next, qint16(2));
        QCOMPARE(q.KeyQueue[1].Num[1].bytes(), QByteArray("0001"));
    }

    // ---- counter 1 calls: "E5" only, the first of two calls counted towards the display step.
    int voiceMark = r.sound.queue.SndWrite;
    r.bus.pressNext(1);
    sent = r.drive();
    const double called1 = cmds(sent, 1, "E5").value(0).startTime;
    QCOMPARE(toCounters(sent), QStringList{"1 E5 000000001"});
    QVERIFY(boardFrames(sent).isEmpty());
    QVERIFY(r.voiceSince(voiceMark).empty());
    QCOMPARE(r.station->queues.CounterQueue[1].Status[1], queue::StatusCalled);
    QCOMPARE(r.station->queues.KeyQueue[1].Status[1], queue::StatusDone);

    // ---- counter 2 calls: the second call brings its keypad text, the boards and the voice.
    r.bus.pressNext(2);
    sent = r.drive();
    const double called2 = cmds(sent, 2, "E5").value(0).startTime;
    QCOMPARE(toCounters(sent), (QStringList{"2 E5 000000002", "2 text 0002"}));
    QList<sim::SimFrame> boards = boardFrames(sent);
    QCOMPARE(boards.size(), 1); // only the first board has a line yet
    QCOMPARE(boards[0].dest, QByteArray("0002"));
    QVERIFY(boards[0].data.contains("002 2"));
    QVERIFY(boards[0].startTime > cmds(sent, 2, "E5")[0].startTime);
    QCOMPARE(r.voiceSince(voiceMark), announcement(QStringLiteral(" 20002    1")));
    QVERIFY(r.voicePlayer);
    QCOMPARE(r.voicePlayer->played.value(0), r.env.path(QStringLiteral("s0_15.wav")));

    // ---- "00" at counter 3 while key 1 still holds numbers (its second group): "E0".
    r.bus.keypadIdle(3);
    sent = r.drive();
    QCOMPARE(toCounters(sent), (QStringList{"3 E0 000000000", "3 text %1A   "}));

    // ---- counter 1 finishes its number: the finished text, then "E3".
    r.bus.pressFinish(1, "0001");
    sent = r.drive();
    const double finished1 = cmds(sent, 1, "E3").value(0).startTime;
    QCOMPARE(toCounters(sent), (QStringList{"1 text %1B   ", "1 E3 000000000"}));
    QCOMPARE(r.station->queues.CounterQueue[1].Status[1], queue::StatusDone);

    // ---- counter 2 moves its number to counter 3, whose next call is that number.
    r.bus.pressTransfer(2, "03", "0002");
    sent = r.drive();
    const double moved2 = cmds(sent, 2, "E3").value(0).startTime;
    QCOMPARE(toCounters(sent), QStringList{"2 E3 000000000"});
    QCOMPARE(r.station->queues.CounterQueue[3].Num[1].bytes(), QByteArray("0002"));
    QCOMPARE(r.station->queues.CounterQueue[3].Status[1], queue::StatusWaiting);
    r.bus.pressNext(3);
    sent = r.drive();
    const double called3 = cmds(sent, 3, "E5").value(0).startTime;
    QCOMPARE(toCounters(sent), QStringList{"3 E5 000000002"}); // count 1 again: no display step
    QCOMPARE(r.station->queues.KeyQueue[1].Status[3], queue::StatusWaiting);

    // ---- counter 3 recalls it: "F3" with the number, announced in full (lamp tag "1").
    voiceMark = r.sound.queue.SndWrite;
    r.bus.pressRecall(3, "0002");
    sent = r.drive();
    QCOMPARE(toCounters(sent), QStringList{"3 F3 000000002"});
    QCOMPARE(r.voiceSince(voiceMark), announcement(QStringLiteral(" 30002    2")));

    // ---- counter 4 takes from key 1 through its second group; the display step shifts the boards.
    voiceMark = r.sound.queue.SndWrite;
    r.bus.pressNext(4);
    sent = r.drive();
    const double called4 = cmds(sent, 4, "E5").value(0).startTime;
    QCOMPARE(toCounters(sent), (QStringList{"4 E5 000000003", "4 text 0003"}));
    boards = boardFrames(sent);
    QCOMPARE(boards.size(), 2);
    QCOMPARE(boards[0].dest, QByteArray("0002"));
    QVERIFY(boards[0].data.contains("003 4"));
    QCOMPARE(boards[1].dest, QByteArray("0003"));
    QVERIFY(boards[1].data.contains("002 2"));
    QCOMPARE(r.voiceSince(voiceMark), announcement(QStringLiteral(" 40003    2")));

    // ---- two more calls: the third display step reaches all three boards.
    r.bus.pressNext(1);
    r.bus.pressNext(2);
    sent = r.drive();
    QCOMPARE(toCounters(sent), (QStringList{"1 E5 000000004", "2 E5 000000005", "2 text 0005"}));
    boards = boardFrames(sent);
    QCOMPARE(boards.size(), 3);
    QCOMPARE(boards[0].dest, QByteArray("0002"));
    QVERIFY(boards[0].data.contains("005 2"));
    QCOMPARE(boards[1].dest, QByteArray("0003"));
    QVERIFY(boards[1].data.contains("003 4"));
    QCOMPARE(boards[2].dest, QByteArray("0004"));

    // ---- "00" at counter 3 once nothing waits anywhere: its call is closed, "E1".
    r.bus.keypadIdle(3);
    sent = r.drive();
    QCOMPARE(toCounters(sent), (QStringList{"3 E1 000000000", "3 text %1B   "}));
    QCOMPARE(r.station->queues.CounterQueue[3].Status[1], queue::StatusDone);

    // ---- the day file on disk holds every call and finish, with time stamps and durations.
    const QByteArray file = r.env.readFile(dayFile);
    QCOMPARE(file, queue::buildDayFile(r.station->queues, Today, r.station->keyLocks.line()));
    const QList<QByteArray> lines = file.split('\n');
    struct Slot {
        int counter;
        int slot;
        QByteArray num;
        char status;
        QByteArray time, dur;
    };
    const Slot rows[] = {
        {1, 1, "0001", '4', stampAt(called1), durationBetween(called1, finished1)}, // finished
        {2, 1, "0002", '4', stampAt(called2), durationBetween(called2, moved2)},    // moved away
        {3, 1, "0002", '4', stampAt(called3), "0000"}, // closed by "00": no duration
        {4, 1, "0003", '3', stampAt(called4), "0000"}, // called
    };
    for (const Slot& s : rows) {
        const int first = 8 + 4 * (s.counter - 1);
        const QByteArray nums = dayFileValue(lines, first + 1);
        const QByteArray states = dayFileValue(lines, first + 2);
        const QByteArray times = dayFileValue(lines, first + 3);
        QCOMPARE(nums.size(), 999 * 4);
        QCOMPARE(times.size(), 999 * 24);
        QCOMPARE(nums.mid(4 * (s.slot - 1), 4), s.num);
        QCOMPARE(states.at(4 * (s.slot - 1) + 3), s.status);
        QCOMPARE(times.mid(24 * (s.slot - 1), 20), s.time);
        QCOMPARE(times.mid(24 * (s.slot - 1) + 20, 4), s.dur);
    }
    QVERIFY(durationBetween(called1, finished1) != "0000"); // real seconds went by
}

// An installer without a display reads the day in the log: one info line per event.
void TstRoads::aTicketACallAndAFinishEachLogOneInfoLine() {
    Road r;
    r.startUp();
    LogCapture log;
    const QString tickets = QStringLiteral("quintaro.queue.tickets");
    const QString counters = QStringLiteral("quintaro.queue.counters");

    r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
    r.drive();
    QCOMPARE(log.messages(QtInfoMsg, tickets),
             QStringList{"ticket 0001 issued at key 1 for keypad FF, printed through the printer board"});

    r.bus.pressNext(1);
    r.drive();
    QCOMPARE(log.messages(QtInfoMsg, counters), QStringList{"counter 1 calls 0001"});

    log.clear();
    r.bus.pressFinish(1, "0001");
    r.drive();
    QCOMPARE(log.messages(QtInfoMsg, counters), QStringList{"counter 1 finishes 0001"});
    QCOMPARE(log.messages(QtInfoMsg, tickets), QStringList{});
}

void TstRoads::boxesFromTheBusTheTickAndTimersDoNotWait_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("box"); // how the one box shown begins
    QTest::addColumn<bool>("waited");
    const QString notWritten = QStringLiteral("Cannot write the day file");
    const QString notRead = QStringLiteral("Cannot read the day file");
    QTest::newRow("ticket press") << "ticket" << notWritten << false;
    QTest::newRow("counter call") << "call" << notWritten << false;
    QTest::newRow("counter finish") << "finish" << notWritten << false;
    QTest::newRow("50-second save") << "fifty" << notWritten << false;
    QTest::newRow("clock tick at midnight") << "midnight" << notWritten << false;
    QTest::newRow("new day's file unreadable at the tick") << "midnight unreadable" << notRead << false;
    QTest::newRow("ticket press after midnight, before the tick")
        << "ticket after midnight" << notWritten << false;
    QTest::newRow("operator's test printer") << "test printer" << notWritten << true;
}

// Every box the bus handlers, the clock tick and the timers can bring up is
// shown without waiting for anyone; a box of the operator's own action waits.
void TstRoads::boxesFromTheBusTheTickAndTimersDoNotWait() {
    QFETCH(QString, road);
    QFETCH(QString, box);
    QFETCH(bool, waited);
    Road r;
    r.startUp();
    const QDate tomorrow = Today.addDays(1);
    auto beforeMidnight = [&] { r.env.clock().setWall(QDateTime(Today, QTime(23, 59, 58))); };
    const QHash<QString, std::function<void()>> roads{
        {"ticket",
         [&] {
             blockDayFile(r, Today);
             r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
             r.drive();
         }},
        {"call",
         [&] {
             r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
             r.drive();
             blockDayFile(r, Today);
             r.bus.pressNext(1);
             r.drive();
         }},
        {"finish",
         [&] {
             r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
             r.bus.pressNext(1);
             r.drive();
             blockDayFile(r, Today);
             r.bus.pressFinish(1, "0001");
             r.drive();
         }},
        {"fifty",
         [&] {
             blockDayFile(r, Today);
             r.env.clock().advance(50.0);
         }},
        {"midnight",
         [&] {
             blockDayFile(r, Today);
             beforeMidnight();
             r.env.clock().advance(10.0);
             QCOMPARE(r.station->queues.Day, tomorrow);
         }},
        {"midnight unreadable",
         [&] {
             blockDayFile(r, tomorrow);
             beforeMidnight();
             r.env.clock().advance(10.0);
             QCOMPARE(r.ender.ends, 1);
         }},
        {"ticket after midnight",
         [&] {
             r.station->tmrTime.stop(); // only the ticket finds the new date
             blockDayFile(r, Today);
             r.env.clock().setWall(QDateTime(tomorrow, QTime(0, 0, 1)));
             r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1);
             r.drive();
             QCOMPARE(r.station->queues.Day, tomorrow);
         }},
        {"test printer",
         [&] {
             blockDayFile(r, Today);
             auto& w = static_cast<station::frmMain&>(r.station->mainWindow());
             w.Text7()->setText(QStringLiteral("1"));
             QVERIFY(w.cmdSelectCom()->isEnabled());
             w.cmdSelectCom()->click();
         }},
    };
    QVERIFY(roads.contains(road));
    QCOMPARE(r.env.boxes().shown.size(), 0);
    roads[road]();
    const auto& shown = r.env.boxes().shown;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.startsWith(box), qPrintable(shown[0].text));
    QCOMPARE(shown[0].waited, waited);
}

void TstRoads::unsavedDayHoldsNeitherTheBusNorTheNextSave_data() {
    QTest::addColumn<bool>("firstAtTicket"); // else the 50-second save fails first
    QTest::newRow("first failed save at a ticket") << true;
    QTest::newRow("first failed save at the 50-second save") << false;
}

// With the day file unwritable the operator is told, and meanwhile a ticket is
// printed and the polling goes on; once the file can be written the next
// 50-second save writes it and the caption is as before, with nobody having
// closed the box (the operator comes only long after).
void TstRoads::unsavedDayHoldsNeitherTheBusNorTheNextSave() {
    QFETCH(bool, firstAtTicket);
    OperatorBoxes boxes; // outlives the station
    Road r;
    boxes.operatorComesAt = 1000;
    platform::setMessageBox(&boxes);
    r.startUp(); // stopped at 6 s
    auto& w = static_cast<station::frmMain&>(r.station->mainWindow());
    const QString dayFile = queue::dayFileName(Today);
    const QString caption = QStringLiteral("Quintaro- Connected to COM2");
    blockDayFile(r, Today);
    r.at(firstAtTicket ? 7.0 : 55.0, [&] { r.bus.pressTicketKeys(sim::SimBus::KeypadFF, 0x1); });

    qsizetype printedAt75 = -1, boxesAt75 = -1, pollsAt75 = 0;
    QString captionAt75;
    qint16 statusAt75 = -1;
    r.at(75.0, [&] {
        printedAt75 = r.bus.printed().size();
        boxesAt75 = boxes.shown.size();
        pollsAt75 = r.bus.polls().size();
        captionAt75 = w.windowTitle();
        statusAt75 = r.station->queues.KeyQueue[1].Status[1];
        QVERIFY(QDir(r.env.path(dayFile)).removeRecursively()); // the day file can be written again
    });
    qsizetype pollsAt110 = 0;
    QString captionAt110;
    QByteArray fileAt110;
    r.at(110.0, [&] { // the 50-second save at 100 s has run
        pollsAt110 = r.bus.polls().size();
        captionAt110 = w.windowTitle();
        fileAt110 = r.env.readFile(dayFile);
        r.station->cmdStop_Click();
    });
    r.station->Command4_Click(); // polls until the Stop at 110 s

    QCOMPARE(printedAt75, 1);
    QCOMPARE(statusAt75, queue::StatusWaiting);
    QCOMPARE(boxesAt75, 1);
    QVERIFY(boxes.shown[0].text.startsWith(QLatin1String("Cannot write the day file")));
    QVERIFY(!boxes.shown[0].waited);
    QCOMPARE(captionAt75, caption + QStringLiteral(" - THE DAY IS NOT BEING SAVED"));
    QVERIFY2(pollsAt110 > pollsAt75 + 10,
             qPrintable(QStringLiteral("%1 -> %2").arg(pollsAt75).arg(pollsAt110)));
    QCOMPARE(captionAt110, caption);
    QCOMPARE(fileAt110, queue::buildDayFile(r.station->queues, Today, r.station->keyLocks.line()));
    QCOMPARE(r.station->queues.KeyQueue[1].Status[1], queue::StatusWaiting);
    QCOMPARE(boxes.shown.size(), 1);
}

QTEST_MAIN(TstRoads)
#include "tst_roads.moc"
