// The real station against a sound server of the test's own that hangs
// (SIGSTOP), dies (SIGKILL) and is started again on its socket: the bus, the
// tickets and the shut-down never wait for the server, and once a server
// answers again the calls are heard whole. Every sound file is a tone of its
// own frequency, so the recording of the server's output tells which sounded.

#include "KeyQueueOnDisk.h"
#include "PtyBus.h"
#include "SimBus.h"
#include "StationProcess.h"

#include "queue/DayFile.h"
#include "support/PrivatePulse.h"
#include "support/WavFile.h"
#include "voice/SoundFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

using sim::SimBus;
using sim::SimFrame;
using sim::StationProcess;

namespace {

constexpr int Sounds = 18;        // the sounds of a language list
constexpr double FileMs = 200;    // every sound file
constexpr double Peak = 8000;     // the tones' peak sample value (writeToneWav)
constexpr double WholePart = 0.9; // an entry is heard for at least this part of its length
constexpr int Notify = 15, BeforeNumber = 10, BeforeCounter = 11, BeforeFloor = 16;
// The bus is never quiet longer than the station's longest normal hold and
// 1 s. That hold is a display board's line: its frame at 600 baud and the
// board pause keep the bus about 1 s (0.98 s measured); a keypad's answer wait
// and the pacing keep it 0.35 s, a ticket printed in ROM 0.7 s a frame.
constexpr double MaxQuietSec = 1.0 + 1.0;
// How long the bus is watched with the server stopped: past the player's
// 3 s stall watchdog (StallMs) and a file's start.
constexpr double StoppedWatchSec = 8.0;
constexpr double CounterPressSec = 4.0; // a counter presses Next this long after the stop
constexpr int TermMs = 2000;            // SIGTERM ends the station within this
// How often the station's player asks for a server while it has none: for
// this test, not the 30 s of an operator's station.
constexpr int ReprobeMs = 1000;
constexpr const char* ReprobeVariable = "QUINTARO_VOICE_REPROBE_MS";
// Key 1 holds 0001..0020 waiting; the next ticket is 0021.
constexpr int Waiting = 20;

int frequencyOf(int sound) {
    return 500 + 150 * sound; // on the 50 Hz grid of the analyser's windows, 3 bins apart
}

// What a call sounds: counter `counter` (floor 1 for counters 1 and 2, as the
// demo's stair file has it) calls `number`, in Vietnamese only.
std::vector<int> callSounds(int counter, const QByteArray& number) {
    std::vector<int> s{Notify, BeforeNumber};
    for (char ch : number)
        s.push_back(ch - '0');
    s.insert(s.end(), {BeforeCounter, counter, BeforeFloor, counter <= 2 ? 1 : 2});
    return s;
}

QString toneName(int sound) {
    return QStringLiteral("s%1").arg(sound);
}

QStringList toneNames() {
    QStringList names;
    for (int i = 0; i < Sounds; ++i)
        names << toneName(i);
    return names;
}

// The longest stretch the bus went without a frame from the station between
// `from` and `to` (seconds of the bus's clock), and when it began.
struct Quiet {
    double sec = 0;
    double from = 0;
};
Quiet longestQuiet(const QList<SimFrame>& frames, double from, double to) {
    Quiet q;
    double last = from;
    for (const SimFrame& f : frames) {
        if (f.startTime > to) break;
        if (f.endTime < from) {
            last = f.endTime; // the stretch under way at `from` counts whole
            continue;
        }
        if (f.startTime - last > q.sec) q = {f.startTime - last, last};
        last = std::max(last, f.endTime);
    }
    if (to - last > q.sec) q = {to - last, last};
    return q;
}

QString termText(qint64 ms, int waitedMs) {
    return ms < 0 ? QStringLiteral("had not ended the station %1 ms after it").arg(waitedMs)
                  : QStringLiteral("ended the station after %1 ms").arg(ms);
}

bool inWorkingHours() {
    // The demo's working hours leave out the minute after midnight and the last one of the day.
    const QTime now = QTime::currentTime();
    return now >= QTime(0, 2) && now < QTime(23, 57);
}

struct Rig {
    // Declared first, so it goes last: the station and the recorder are its clients.
    PrivatePulse pulse;
    SimBus bus;
    sim::PtyBus pty{bus};
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    std::unique_ptr<ToneAnalyser> heard;
    std::unique_ptr<PulseRecorder> recorder;
    const QDate today = QDate::currentDate();

    ~Rig() {
        recorder.reset();
        station.kill();
        station.waitForExit(5000);
    }

    // The sound server, the bus on a pseudo-terminal, the demo's settings, key 1
    // with its waiting tickets, and the sounds; false with the reason in `why`.
    bool setUp(QString* why) {
        if (!pulse.start()) {
            *why = pulse.error();
            return false;
        }
        if (!station.valid() || !pty.open()) {
            *why = QStringLiteral("no sandbox or no pseudo-terminal: %1").arg(pty.errorString());
            return false;
        }
        const QString link =
            station.sandboxPath(QStringLiteral("ttyBUS%1").arg(QCoreApplication::applicationPid()));
        if (!pty.createLink(link) || !station.mapPort(link)) {
            *why = QStringLiteral("cannot link the bus at %1").arg(link);
            return false;
        }
        const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
        for (const QString& name : demo.entryList(QDir::Files)) {
            QFile f(demo.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                *why = QStringLiteral("cannot read %1").arg(f.fileName());
                return false;
            }
            station.writeProgramFile(name, f.readAll());
        }
        // Tickets printed by the printer board's own template ("PRINT IN ROM"); it answers at once.
        station.writeProgramFile(QStringLiteral("title.txt"), "\"BANK\"\r\n\"\"\r\n\"THANK YOU\"\r\n\"\"\r\n"
                                                              "\"1\"\r\n\"0\"\r\n");
        bus.setAck(SimBus::PrinterFE, "XC");
        queue::Queues q;
        q.InitDefault();
        for (int n = 1; n <= Waiting; ++n)
            q.KeyQueue[1].append(QByteArray::number(n).rightJustified(4, '0'), queue::StatusWaiting);
        q.TicketCount = Waiting + 1;
        station.writeProgramFile(StationProcess::dayFileName(today),
                                 queue::buildDayFile(q, today, queue::LockLine{}));

        // Vietnamese only, every call announced ("Version 2.0").
        voice::SoundSettings s;
        QStringList files;
        for (int i = 0; i < Sounds; ++i) {
            files << QDir(station.programDir()).filePath(QStringLiteral("s%1.wav").arg(i));
            if (!writeToneWav(files.last(), FileMs / 1000, frequencyOf(i), PrivatePulse::Rate)) {
                *why = QStringLiteral("cannot write %1").arg(files.last());
                return false;
            }
        }
        const QString ringin = QDir(station.programDir()).filePath(QStringLiteral("ringin.wav"));
        if (!writeToneWav(ringin, 0.1, 440, PrivatePulse::Rate)) {
            *why = QStringLiteral("cannot write %1").arg(ringin);
            return false;
        }
        s.lstSpeaKer = {files, files, files};
        s.lstFilename << files[Notify];
        s.chkLanguage = {1, 0, 0};
        s.chkVersion = 1;
        station.writeProgramFile(QStringLiteral("sound.txt"), voice::writeSoundFile(s).value());

        station.setEnvironment(QStringLiteral("PULSE_SERVER"), pulse.server());
        station.setEnvironment(QString::fromLatin1(ReprobeVariable), QString::number(ReprobeMs));
        // The voice core logs each entry it plays and each end it sees.
        station.setEnvironment(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("quintaro.voice.announce.debug=true"));
        return true;
    }

    // Records the server's output from now on, anew.
    bool record(QString* why) {
        recorder.reset();
        std::vector<int> freqs;
        for (int i = 0; i < Sounds; ++i)
            freqs.push_back(frequencyOf(i));
        heard = std::make_unique<ToneAnalyser>(freqs, Peak);
        recorder = std::make_unique<PulseRecorder>(
            pulse, [this](const qint16* samples, qsizetype n) { heard->feed(samples, n); });
        if (recorder->start()) return true;
        *why = recorder->error();
        return false;
    }

    bool heardSound(int sound) const {
        for (const ToneSegment& s : heard->segments())
            if (s.tone == sound) return true;
        return false;
    }

    // The entries the voice core has seen end (its log).
    int entriesEnded() { return int(station.output().count("mci ended play ")); }

    // The number in the first E5 to `counter` among the frames from `from`; empty while none came.
    QByteArray calledNumber(qsizetype from, int counter) const {
        const QList<SimFrame>& frames = bus.frames();
        for (qsizetype i = from; i < frames.size(); ++i)
            if (frames[i].code == "E5" && frames[i].addrValue() == counter) return frames[i].data.right(4);
        return {};
    }

    // Counter `counter` finishes the number it serves, if any, and presses
    // Next: the number its E5 carried, or empty when none came within `ms`.
    QByteArray callNext(int counter, int ms) {
        const qsizetype mark = bus.frames().size();
        if (!serving[counter].isEmpty()) bus.pressFinish(counter, serving[counter]);
        bus.pressNext(counter);
        StationProcess::waitFor([&] { return !calledNumber(mark, counter).isEmpty(); }, ms);
        serving[counter] = calledNumber(mark, counter);
        return serving[counter];
    }
    QHash<int, QByteArray> serving; // the number each counter called last

    // SIGTERM: the milliseconds until the station ended, -1 when it had not within `ms`.
    qint64 terminate(int ms) {
        QElapsedTimer t;
        t.start();
        station.terminate();
        return station.waitForExit(ms) ? t.elapsed() : -1;
    }

    // Today's day file taken away, then SIGTERM: why the station did not end
    // as it should within TermMs, with the day file written anew; empty when it did.
    QString shutDown(const QString& when) {
        station.removeProgramFile(StationProcess::dayFileName(today));
        const qint64 ms = terminate(10000);
        if (ms < 0 || ms > TermMs)
            return QStringLiteral("%1, SIGTERM %2 (at most %3 ms allowed)")
                       .arg(when, termText(ms, 10000))
                       .arg(TermMs) +
                   diagnostics();
        if (station.exitStatus() != QProcess::NormalExit || station.exitCode() != 0)
            return QStringLiteral("%1, the station ended on SIGTERM with status %2")
                       .arg(when)
                       .arg(station.exitCode()) +
                   diagnostics();
        if (!station.programFileExists(StationProcess::dayFileName(today)))
            return QStringLiteral("%1, no day file was written at SIGTERM").arg(when) + diagnostics();
        return {};
    }

    QString diagnostics() {
        QString out = QString::fromLocal8Bit(station.output());
        if (out.size() > 3000) out = QStringLiteral("...") + out.right(3000);
        return QStringLiteral("\nthe station's output:\n") + out;
    }
};

// What is wrong with a call as heard: entries missing, cut short or out of order.
QStringList faultsOf(const std::vector<HeardRun>& runs) {
    QStringList faults;
    for (const HeardRun& r : runs) {
        const QString name = toneName(r.tone);
        if (!r.heard)
            faults << QStringLiteral("%1 (x%2) never heard").arg(name).arg(r.entries);
        else if (r.entries == 0)
            faults << QStringLiteral("%1 heard out of place at %2 ms").arg(name).arg(r.startMs, 0, 'f', 0);
        else if (r.heardMs < WholePart * r.entries * FileMs)
            faults << QStringLiteral("%1 (x%2) heard for %3 of %4 ms")
                          .arg(name)
                          .arg(r.entries)
                          .arg(r.heardMs, 0, 'f', 0)
                          .arg(r.entries * FileMs, 0, 'f', 0);
    }
    return faults;
}

} // namespace

class TstSoundServer : public QObject {
    Q_OBJECT
private slots:
    void stoppedKilledAndRestartedServer();
    void startedWhileTheServerIsStopped();
};

// One station through a sound server stopped in the middle of a call, killed,
// started again on its socket, and stopped again at its shut-down.
void TstSoundServer::stoppedKilledAndRestartedServer() {
    if (!inWorkingHours()) QSKIP("outside the demo's working hours");
    Rig rig;
    QString why;
    QVERIFY2(rig.setUp(&why), qPrintable(why));
    QVERIFY(rig.station.start());
    QVERIFY2(rig.record(&why), qPrintable(why));
    QVERIFY2(StationProcess::waitFor([&] { return !rig.bus.polls().isEmpty(); }, 15000),
             qPrintable(rig.diagnostics()));
    const double firstPoll = rig.bus.polls().first().startTime;

    // Counter 1 calls 0001; the server stops while the call sounds.
    QCOMPARE(rig.callNext(1, 5000), QByteArray("0001"));
    QVERIFY2(StationProcess::waitFor([&] { return rig.heardSound(BeforeNumber); }, 10000),
             qPrintable(QStringLiteral("the call of 0001 was not heard on the sound server:\n%1%2")
                            .arg(describeSegments(rig.heard->segments(), toneNames()), rig.diagnostics())));
    const Quiet up = longestQuiet(rig.bus.frames(), firstPoll, SimBus::steadySeconds());
    QVERIFY2(up.sec <= MaxQuietSec,
             qPrintable(QStringLiteral("with the sound server up, the bus went %1 s without a frame (at most "
                                       "%2 s allowed)")
                            .arg(up.sec, 0, 'f', 2)
                            .arg(MaxQuietSec) +
                        rig.diagnostics()));
    rig.pulse.signal(SIGSTOP);
    const double stoppedAt = SimBus::steadySeconds();

    // A ticket, a counter's call and the polling go on without the server:
    // the ticket key is pressed at once, the counter's Next once the player's
    // stall watchdog has found the sound stopped.
    const qsizetype printedBefore = rig.bus.printed().size();
    rig.bus.pressTicketKeys(SimBus::KeypadFF, 0x1);
    StationProcess::waitFor([&] { return SimBus::steadySeconds() - stoppedAt >= CounterPressSec; },
                            int(CounterPressSec * 1000) + 1000);
    const qsizetype mark = rig.bus.frames().size();
    rig.bus.pressNext(2);
    auto printed = [&] { return rig.bus.printed().size() > printedBefore; };
    auto called = [&] {
        rig.serving[2] = rig.calledNumber(mark, 2);
        return !rig.serving[2].isEmpty();
    };
    StationProcess::waitFor(
        [&] { return printed() && called() && SimBus::steadySeconds() - stoppedAt >= StoppedWatchSec; },
        int(StoppedWatchSec * 1000) + 6000);
    const double watchedTo = SimBus::steadySeconds();
    const Quiet stopped = longestQuiet(rig.bus.frames(), stoppedAt, watchedTo);
    if (stopped.sec > MaxQuietSec || !printed() || !called()) {
        const QString what =
            QStringLiteral("with the sound server stopped in the middle of a call, over the %1 s after:\n"
                           "  the bus went %2 s without a frame (from %3 s after the stop; at most %4 s "
                           "allowed, %5 s with the server up)\n"
                           "  the ticket key's ticket: %6\n"
                           "  counter 2's Next: %7\n")
                .arg(watchedTo - stoppedAt, 0, 'f', 1)
                .arg(stopped.sec, 0, 'f', 2)
                .arg(stopped.from - stoppedAt, 0, 'f', 2)
                .arg(MaxQuietSec)
                .arg(up.sec, 0, 'f', 2)
                .arg(printed() ? QStringLiteral("printed") : QStringLiteral("not printed"))
                .arg(called() ? QStringLiteral("E5 ") + QString::fromLatin1(rig.serving[2])
                              : QStringLiteral("no E5"));
        const qint64 term = rig.terminate(10000);
        QFAIL(qPrintable(what + QStringLiteral("  SIGTERM then %1").arg(termText(term, 10000)) +
                         rig.diagnostics()));
    }
    const QByteArray ticket = QByteArray::number(Waiting + 1).rightJustified(4, '0');
    QVERIFY(rig.bus.printed().last().fromTemplate);
    QVERIFY2(rig.bus.printed().last().bytes.contains(ticket), qPrintable(rig.bus.printed().last().text));
    QCOMPARE(rig.serving[2], QByteArray("0002"));

    // The server dies; what is left of both calls ends without it.
    rig.pulse.signal(SIGKILL);
    const int entries = int(callSounds(1, "0001").size() + callSounds(2, "0002").size());
    QVERIFY2(StationProcess::waitFor([&] { return rig.entriesEnded() >= entries; }, 20000),
             qPrintable(QStringLiteral("after the stopped server was killed, %1 of the %2 entries of the two "
                                       "calls ended within 20 s%3")
                            .arg(rig.entriesEnded())
                            .arg(entries)
                            .arg(rig.diagnostics())));
    const double idleAt = SimBus::steadySeconds();

    // A new server on the same socket. Once the player may ask again, the next
    // call is the first after its next ask, and is heard whole.
    QVERIFY2(rig.pulse.start(), qPrintable(rig.pulse.error()));
    QVERIFY2(rig.record(&why), qPrintable(why));
    StationProcess::waitFor([&] { return SimBus::steadySeconds() - idleAt >= ReprobeMs / 1000.0 + 0.2; },
                            ReprobeMs + 1000);
    const double callAfter = SimBus::steadySeconds() - idleAt;
    QCOMPARE(rig.callNext(1, 5000), QByteArray("0003"));
    const std::vector<int> call = callSounds(1, "0003");
    const int ended = entries + int(call.size());
    QVERIFY2(
        StationProcess::waitFor([&] { return rig.entriesEnded() >= ended; }, 15000),
        qPrintable(QStringLiteral("the call of 0003 on the new server: %1 of its %2 entries ended within "
                                  "15 s%3")
                       .arg(rig.entriesEnded() - entries)
                       .arg(call.size())
                       .arg(rig.diagnostics())));
    const double overAt = rig.recorder->ms();
    StationProcess::waitFor(
        [&] { return rig.recorder->ms() >= overAt + 400 && rig.heard->silentWindowsAtEnd() >= 15; }, 5000);
    const std::vector<HeardRun> runs = alignHeard(call, rig.heard->takeSegments());
    qInfo().noquote() << "the call of 0003 on the new server, as heard:\n" +
                             describeRuns(runs, toneNames(), FileMs);
    const QStringList faults = faultsOf(runs);
    QVERIFY2(
        faults.isEmpty(),
        qPrintable(
            QStringLiteral("the first call after the server came back, pressed %1 ms after the voice's "
                           "last entry ended (the station asks again every %2 ms: %3), as heard:\n%4%5")
                .arg(qint64(callAfter * 1000))
                .arg(ReprobeMs)
                .arg(QLatin1String(ReprobeVariable), faults.join(QLatin1Char('\n')), rig.diagnostics())));

    // Stopped again in the middle of a call, the server holds no shut-down.
    QCOMPARE(rig.callNext(2, 5000), QByteArray("0004"));
    QVERIFY2(
        StationProcess::waitFor([&] { return rig.heardSound(BeforeNumber); }, 10000),
        qPrintable(QStringLiteral("the call of 0004 was not heard on the sound server") + rig.diagnostics()));
    rig.pulse.signal(SIGSTOP);
    const QString end = rig.shutDown(QStringLiteral("with the sound server stopped in the middle of a call"));
    QVERIFY2(end.isEmpty(), qPrintable(end));
    if (QDate::currentDate() != rig.today) QSKIP("midnight passed during the test");
    const std::optional<queue::NumQueue> key = keyQueueOnDisk(rig.station, rig.today);
    QVERIFY2(key, "no day file of today after SIGTERM");
    for (int slot = 1; slot <= 4; ++slot)
        QVERIFY2(key->Status[slot] == queue::StatusDone,
                 qPrintable(QStringLiteral("called ticket %1 is not taken in the day file").arg(slot)));
    QCOMPARE(key->Num[Waiting + 1], ticket);
    QCOMPARE(key->Status[Waiting + 1], queue::StatusWaiting);
}

// A station started while the server hangs gets through its start-up, polls,
// answers its counters and ends on SIGTERM.
void TstSoundServer::startedWhileTheServerIsStopped() {
    if (!inWorkingHours()) QSKIP("outside the demo's working hours");
    Rig rig;
    QString why;
    QVERIFY2(rig.setUp(&why), qPrintable(why));
    rig.pulse.signal(SIGSTOP);
    QVERIFY(rig.station.start());
    constexpr double StartWait = 5.0; // the station polls 5 s after it starts
    const bool polled = StationProcess::waitFor([&] { return !rig.bus.polls().isEmpty(); },
                                                int((StartWait + MaxQuietSec) * 1000));
    const QByteArray number = polled ? rig.callNext(1, 5000) : QByteArray();
    if (!polled || number != "0001") {
        const QString what =
            polled ? QStringLiteral("the station polled %1 s after its start, then counter 1's Next got %2")
                         .arg(rig.bus.polls().first().startTime - rig.station.startTime(), 0, 'f', 2)
                         .arg(number.isEmpty() ? QStringLiteral("no E5 within 5 s")
                                               : QStringLiteral("E5 ") + QString::fromLatin1(number))
                   : QStringLiteral("the station, started with the sound server stopped, had not polled "
                                    "%1 s after its start")
                         .arg(StartWait + MaxQuietSec);
        const qint64 term = rig.terminate(10000);
        QFAIL(qPrintable(what + QStringLiteral("; SIGTERM then %1").arg(termText(term, 10000)) +
                         rig.diagnostics()));
    }
    const double calledAt = SimBus::steadySeconds();
    StationProcess::waitFor([&] { return SimBus::steadySeconds() - calledAt >= StoppedWatchSec; },
                            int(StoppedWatchSec * 1000) + 1000);
    const Quiet quiet =
        longestQuiet(rig.bus.frames(), rig.bus.polls().first().startTime, SimBus::steadySeconds());
    QVERIFY2(quiet.sec <= MaxQuietSec,
             qPrintable(QStringLiteral("the bus went %1 s without a frame (at most %2 s allowed)")
                            .arg(quiet.sec, 0, 'f', 2)
                            .arg(MaxQuietSec) +
                        rig.diagnostics()));
    const QString end = rig.shutDown(QStringLiteral("with the sound server stopped since the start"));
    QVERIFY2(end.isEmpty(), qPrintable(end));
    if (QDate::currentDate() != rig.today) QSKIP("midnight passed during the test");
    const std::optional<queue::NumQueue> key = keyQueueOnDisk(rig.station, rig.today);
    QVERIFY2(key, "no day file of today after SIGTERM");
    QCOMPARE(key->Status[1], queue::StatusDone);
    QCOMPARE(key->Status[2], queue::StatusWaiting);
}

QTEST_GUILESS_MAIN(TstSoundServer)
#include "tst_soundserver.moc"
