// The real station killed, or ended by SIGTERM, the moment a ticket's last
// frame has reached the bus, on each route: the printed number is waiting after
// the restart, and the next ticket gets the next number. Each case is a CTest
// entry of its own (see CMakeLists.txt), so the cases wait side by side.
#include "KeyQueueOnDisk.h"
#include "PtyBus.h"
#include "SimBus.h"
#include "SimCodec.h"
#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using sim::SimBus;
using sim::SimCodec;
using sim::SimFrame;
using sim::StationProcess;

namespace {

enum class Route { Lpt, BoardText, Template };
enum class End { Kill, Term };

// The rig's line runs at 9600 baud (speed index 5): these cases test where the
// station is when it ends, not the line speed, and at the default 600 baud a
// text ticket's frames alone take 23 s.
constexpr int SpeedIndex = 5;
constexpr int Baud = 150 << (SpeedIndex + 1);

// The station's own pacing: its start delay before the first poll, and for each
// ticket frame the answer wait after the frame has left the line and the pause
// before the next one.
constexpr double StartDelay = 5.0;
constexpr double AnswerWait = 0.25;
constexpr double ChunkPause = 0.02;
// The frames of a ticket at most (a text ticket is 42 frames of 8 bytes; each
// printed ticket is checked against it, see checkLength).
constexpr int MaxTicketFrames = 48;

// How long to wait for what a station start must do before it is seen: the
// start delay, then `frames` ticket frames each waiting its full answer wait
// (none answered), with a margin for a machine whose every core is busy: three
// times that, and 15 s more for the process to start and load.
int deadlineMs(int frames) {
    const double frameSeconds =
        double(SimCodec::cmdFrame(SimBus::PrinterFE, "F2", QByteArray()).size()) * 10.0 / Baud + AnswerWait +
        ChunkPause;
    const double must = StartDelay + frames * frameSeconds;
    return int(std::lround((3.0 * must + 15.0) * 1000.0));
}
const int TicketDeadlineMs = deadlineMs(MaxTicketFrames);
const int CallDeadlineMs = deadlineMs(0);

// A printed text ticket is within the frames the deadlines allow for.
bool checkLength(const sim::PrintJob& job) {
    return job.fromTemplate || job.bytes.size() <= MaxTicketFrames * 8;
}

QByteArray titleFile(Route route) {
    // Lines 5 and 6: chkPrint ("PRINT IN ROM") and chkLPT.
    const QByteArray switches = route == Route::Lpt        ? "\"0\"\r\n\"1\"\r\n"
                                : route == Route::Template ? "\"1\"\r\n\"0\"\r\n"
                                                           : "\"0\"\r\n\"0\"\r\n";
    return "\"BANK\"\r\n\"\"\r\n\"THANK YOU\"\r\n\"\"\r\n" + switches;
}

bool waitingOnDisk(const StationProcess& station, const QDate& day, int slot) {
    const auto q = keyQueueOnDisk(station, day);
    return q && q->Status[slot] == queue::StatusWaiting;
}

struct Rig {
    SimBus bus;
    sim::PtyBus pty{bus};
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QString lp;

    bool setUp(Route route, const QDate& today) {
        if (!station.valid() || !pty.open()) return false;
        const QString link =
            station.sandboxPath(QStringLiteral("ttyBUS%1").arg(QCoreApplication::applicationPid()));
        if (!pty.createLink(link) || !station.mapPort(link)) return false;
        lp = station.sandboxPath(QStringLiteral("lp0"));
        QFile printer(lp);
        if (!printer.open(QIODevice::WriteOnly)) return false;
        {
            QSettings s(station.settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Ports/LPT1"), lp);
            s.setValue(QStringLiteral("STARTUP/PORTSPEED"), QString::number(SpeedIndex));
        }
        const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
        for (const QString& name : demo.entryList(QDir::Files)) {
            QFile f(demo.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) return false;
            station.writeProgramFile(name, f.readAll());
        }
        station.writeProgramFile(QStringLiteral("title.txt"), titleFile(route));
        queue::Queues empty;
        empty.InitDefault();
        station.writeProgramFile(StationProcess::dayFileName(today),
                                 queue::buildDayFile(empty, today, queue::LockLine{}));
        bus.setAck(SimBus::PrinterFE, "XC");
        return true;
    }
    QByteArray lpBytes() const {
        QFile f(lp);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // On a loaded machine a key press can go untaken (its answer reaching the
    // station after the answer wait, say): the keypad's scripted answer is spent
    // and nothing follows. keepPressed(taken), called in each wait for the
    // press's effect, presses anew once two more polls of the keypad have gone
    // by and the press has still not been taken. A press taken twice shows as a
    // second ticket, which the cases count.
    void press(quint8 addr, std::function<void()> pressOnce) {
        pressAddr_ = addr;
        pressOnce_ = std::move(pressOnce);
        pressOnce_();
        pollsAtTake_ = -1;
    }
    void keepPressed(bool taken) {
        if (taken || !pressOnce_) return;
        if (bus.pendingAnswers(pressAddr_) > 0) return; // not yet polled
        qsizetype polls = 0;
        for (const SimFrame& f : bus.frames())
            polls += f.isPollOf(pressAddr_);
        if (pollsAtTake_ < 0) {
            pollsAtTake_ = polls;
        } else if (polls - pollsAtTake_ >= 2) {
            ++pressesLost;
            press(pressAddr_, pressOnce_);
        }
    }
    // The station has issued the ticket of the last press.
    bool ticketIssued() { return station.output().contains("issued at key 1"); }
    // Starts the station with ticket key 1 pressed and waits until done() holds.
    bool startWithTicketKey(const std::function<bool()>& done) {
        press(SimBus::KeypadFF, [this] { bus.pressTicketKeys(SimBus::KeypadFF, 0x1); });
        if (!station.start()) return false;
        return StationProcess::waitFor(
            [&] {
                const bool d = done();
                keepPressed(d || ticketIssued());
                return d;
            },
            TicketDeadlineMs);
    }
    int pressesLost = 0;
    ~Rig() {
        if (pressesLost > 0) qInfo("presses made again after a lost answer: %d", pressesLost);
    }

    // The station's log and the bus's last frames.
    QString diagnostics() {
        QString out = QString::fromLocal8Bit(station.output());
        out += QStringLiteral("presses made again: %1\n").arg(pressesLost);
        const QList<SimFrame>& frames = bus.frames();
        for (qsizetype i = std::max<qsizetype>(0, frames.size() - 12); i < frames.size(); ++i)
            out += QStringLiteral("bus: %1\n").arg(frames[i].describe());
        return out;
    }

private:
    quint8 pressAddr_ = 0;
    std::function<void()> pressOnce_;
    qsizetype pollsAtTake_ = -1;
};

} // namespace

class TstKillPrints : public QObject {
    Q_OBJECT
private slots:
    void printedTicketWaitsAfterAnEndInItsLastAnswerWait_data();
    void printedTicketWaitsAfterAnEndInItsLastAnswerWait();
    void killedTheMomentTheLastFrameArrives();
};

void TstKillPrints::printedTicketWaitsAfterAnEndInItsLastAnswerWait_data() {
    QTest::addColumn<int>("routeNo");
    QTest::addColumn<int>("endNo");
    for (Route r : {Route::Lpt, Route::BoardText, Route::Template})
        for (End e : {End::Kill, End::Term}) {
            // The tags name the CTest entries: see CMakeLists.txt.
            const char* name = r == Route::Lpt ? "lpt1" : r == Route::BoardText ? "boardtext" : "template";
            QTest::addRow("%s-%s", name, e == End::Kill ? "kill" : "term") << int(r) << int(e);
        }
}

void TstKillPrints::printedTicketWaitsAfterAnEndInItsLastAnswerWait() {
    QFETCH(int, routeNo);
    QFETCH(int, endNo);
    const Route route = Route(routeNo);
    const End end = End(endNo);
    const QDate today = QDate::currentDate();
    // The demo's working hours leave out the minute after midnight and the last one of the day.
    const QTime now = QTime::currentTime();
    if (route != Route::Lpt && (now < QTime(0, 2) || now >= QTime(23, 57)))
        QSKIP("outside the demo's working hours");
    Rig rig;
    QVERIFY(rig.setUp(route, today));

    // The moment the ticket's last frame has reached the bus (for LPT1, whose
    // bytes go to the printer first, the keypad's "F3" after them): its answer
    // is held back, so the station is in that frame's answer wait.
    bool triggered = false;
    const auto trigger = [&](quint8 silence) {
        if (triggered) return;
        triggered = true;
        rig.bus.setAck(silence, QByteArray());
        if (end == End::Term)
            rig.station.terminate();
        else
            rig.station.kill();
    };
    auto onPrinted = QObject::connect(&rig.bus, &SimBus::ticketPrinted, &rig.bus,
                                      [&](const sim::PrintJob& job) { trigger(quint8(job.board)); });
    auto onFrame = QObject::connect(&rig.bus, &SimBus::frameReceived, &rig.bus, [&](const SimFrame& f) {
        if (route == Route::Lpt && f.code == "F3" && f.addrValue() == SimBus::KeypadFF)
            trigger(SimBus::KeypadFF);
    });

    QVERIFY2(rig.startWithTicketKey([&] { return triggered; }), qPrintable(rig.diagnostics()));
    QVERIFY(rig.station.waitForExit(15000));
    QVERIFY2(rig.diagnostics().contains(QStringLiteral(" opened at %1 baud").arg(Baud)),
             qPrintable(rig.diagnostics()));
    QObject::disconnect(onPrinted);
    QObject::disconnect(onFrame);
    if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
    {
        const auto q = keyQueueOnDisk(rig.station, today);
        QVERIFY(q);
        QCOMPARE(q->Num[1], "0001");
        QCOMPARE(q->Status[1], queue::StatusWaiting);
        QCOMPARE(q->Next, 2);
    }

    // After the restart the next ticket gets the next number.
    rig.bus.setAck(SimBus::PrinterFE, "XC");
    rig.bus.setAck(SimBus::KeypadFF, "XC");
    const qsizetype jobsBefore = rig.bus.printed().size();
    rig.station.clearOutput();
    QVERIFY2(rig.startWithTicketKey([&] { return waitingOnDisk(rig.station, today, 2); }),
             qPrintable(rig.diagnostics()));
    rig.station.terminate();
    QVERIFY(rig.station.waitForExit(15000));
    // Its shut-down ran whole (under the sanitizers, its leak check too).
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QVERIFY2(rig.station.exitCode() == 0, qPrintable(rig.diagnostics()));
    if (route != Route::Lpt)
        QVERIFY(StationProcess::waitFor([&] { return rig.bus.printed().size() > jobsBefore; }, 5000));
    const auto q = keyQueueOnDisk(rig.station, today);
    QVERIFY(q);
    QCOMPARE(q->Num[1], "0001");
    QCOMPARE(q->Status[1], queue::StatusWaiting);
    QCOMPARE(q->Num[2], "0002");
    QCOMPARE(q->Status[2], queue::StatusWaiting);
    QCOMPARE(q->Next, 3);
    // Each number was printed once.
    QByteArrayList printed;
    if (route == Route::Lpt) {
        const QByteArray lp = rig.lpBytes();
        QCOMPARE(lp.count("STT: \x1b\x21\x30"
                          "0001"),
                 1);
        QCOMPARE(lp.count("STT: \x1b\x21\x30"
                          "0002"),
                 1);
    } else {
        QCOMPARE(rig.bus.printed().size(), jobsBefore + 1);
        QCOMPARE(jobsBefore, 1);
        for (const sim::PrintJob& job : rig.bus.printed()) {
            QVERIFY(checkLength(job));
            printed << job.text.toLatin1();
        }
        QVERIFY2(printed[0].contains("0001") && printed[1].contains("0002"), printed.join('\n').constData());
    }
}

// Killed the moment the printer board has the whole ticket (the last byte of
// its last frame has reached the bus, before the board answers it), round after
// round on both board routes: after each restart the number is waiting, and a
// counter calls the first of them.
void TstKillPrints::killedTheMomentTheLastFrameArrives() {
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    if (now < QTime(0, 2) || now >= QTime(23, 55)) QSKIP("outside the demo's working hours");
    Rig rig;
    QVERIFY(rig.setUp(Route::BoardText, today));
    constexpr int Rounds = 4;
    bool killed = false;
    auto onPrinted =
        QObject::connect(&rig.bus, &SimBus::ticketPrinted, &rig.bus, [&](const sim::PrintJob& job) {
            if (killed) return;
            killed = true;
            rig.station.kill();
            rig.bus.setAck(quint8(job.board), QByteArray());
        });
    for (int round = 1; round <= Rounds; ++round) {
        const Route route = round % 2 ? Route::BoardText : Route::Template;
        rig.station.writeProgramFile(QStringLiteral("title.txt"), titleFile(route));
        killed = false;
        rig.bus.setAck(SimBus::PrinterFE, "XC");
        rig.station.clearOutput();
        QVERIFY2(rig.startWithTicketKey([&] { return killed; }), qPrintable(rig.diagnostics()));
        QVERIFY(rig.station.waitForExit(15000));
        if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
        const QByteArray num = QByteArray::number(round).rightJustified(4, '0');
        QCOMPARE(rig.bus.printed().size(), round);
        QCOMPARE(rig.bus.printed().last().fromTemplate, route == Route::Template);
        QVERIFY(checkLength(rig.bus.printed().last()));
        QVERIFY(rig.bus.printed().last().bytes.contains(num));
        const auto q = keyQueueOnDisk(rig.station, today);
        QVERIFY(q);
        QCOMPARE(q->Num[round], num);
        QVERIFY2(q->Status[round] == queue::StatusWaiting,
                 qPrintable(QStringLiteral("ticket %1 is not waiting").arg(QString::fromLatin1(num))));
        QCOMPARE(q->Next, round + 1);
    }
    QObject::disconnect(onPrinted);

    // After the restart counter 1 calls the first of them.
    const qsizetype framesBefore = rig.bus.frames().size();
    rig.press(1, [&] { rig.bus.pressNext(1); });
    rig.station.clearOutput();
    QVERIFY(rig.station.start());
    QByteArray called;
    QVERIFY2(StationProcess::waitFor(
                 [&] {
                     for (qsizetype i = framesBefore; i < rig.bus.frames().size() && called.isEmpty(); ++i) {
                         const SimFrame& f = rig.bus.frames()[i];
                         if (f.code == "E5" && f.addrValue() == 1) called = f.data.right(4);
                     }
                     rig.keepPressed(!called.isEmpty());
                     return !called.isEmpty();
                 },
                 CallDeadlineMs),
             qPrintable(rig.diagnostics()));
    QCOMPARE(called, "0001");
    rig.station.kill();
    QVERIFY(rig.station.waitForExit(15000));
}

QTEST_GUILESS_MAIN(TstKillPrints)
#include "tst_killprints.moc"
