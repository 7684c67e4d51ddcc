// The station executable itself, started as an operator would, talking to the
// simulated bus through a real serial port on a pseudo-terminal.

#include "PtyBus.h"
#include "SimBus.h"
#include "SimCodec.h"
#include "StationProcess.h"

#include "support/LinkedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <csignal>
#include <functional>

#include <memory>
#include <unistd.h>

#include <sys/stat.h>

using sim::SimBus;
using sim::SimCodec;
using sim::SimFrame;
using sim::StationProcess;

namespace {

constexpr double kStartWait = 5.0; // the station polls 5 s after it starts

QByteArray quoted(const QByteArray& v) {
    return '"' + v + "\"\r\n";
}

// Today's day file: key 1 issued 0001..0015, of which 12 are taken by counters
// and 3 wait; key 2 and the counters are empty; no key locked.
QByteArray dayFileWithKey1Counts(const QDate& today) {
    QByteArray nums, states;
    for (int s = 1; s <= 999; ++s) {
        nums += s <= 15 ? QByteArray::number(s).rightJustified(4, '0') : QByteArray(4, ' ');
        states += s <= 12 ? "0004" : s <= 15 ? "0001" : "0000";
    }
    const QByteArray blankNums(3996, ' ');
    QByteArray blankStates;
    QByteArray blankTimes;
    for (int s = 1; s <= 999; ++s) {
        blankStates += "0000";
        blankTimes += "00:00:00    00/00/00"
                      "0000";
    }
    QByteArray f = quoted("0016");
    f += quoted("0016") + quoted(nums) + quoted(states);
    f += quoted("0001") + quoted(blankNums) + quoted(blankStates);
    for (int c = 1; c <= 4; ++c)
        f += quoted("0001") + quoted(blankNums) + quoted(blankStates) + quoted(blankTimes);
    f += quoted(QByteArray::number(today.month() * 31 + today.day()));
    f += quoted(QByteArray(19, '0'));
    return f;
}

// The station under test and the bus it talks to.
// Makes a folder read-only while it lives. Root writes through any mode bits;
// the immutable attribute stops it too.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(const QString& path) : folder(path) {
        made = root ? chattr(QStringLiteral("+i"))
                    : QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder() {
        if (root)
            chattr(QStringLiteral("-i"));
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool chattr(const QString& flag) const {
        return QProcess::execute(QStringLiteral("chattr"), {flag, folder}) == 0;
    }
    const QString folder;
    const bool root = ::geteuid() == 0;
    bool made = false;
};

struct Rig {
    SimBus bus;
    sim::PtyBus pty{bus};
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};

    bool setUp() {
        if (!station.valid() || !pty.open()) return false;
        // A name of its own: serial-port lock files are named after the device.
        const QString link =
            station.sandboxPath(QStringLiteral("ttyBUS%1").arg(QCoreApplication::applicationPid()));
        return pty.createLink(link) && station.mapPort(link);
    }
    bool waitForPolls(int n, int ms) {
        return StationProcess::waitFor([&] { return bus.polls().size() >= n; }, ms);
    }
    QString diagnostics() { return QString::fromLocal8Bit(station.output()); }
};

// The poll a cycle sends: FF and AA carry the status of key k, counters "0000".
QByteArray pollOf(int addr, const QByteArray& data) {
    return SimCodec::cmdFrame(addr, "EE", data);
}

double gapAfter(const QList<SimFrame>& frames, int i) {
    return frames[i + 1].startTime - frames[i].endTime;
}

} // namespace

class TstE2eStation : public QObject {
    Q_OBJECT
private slots:
    void pollsInOrderSkipsASilentKeypadAndSavesAtSigterm();
    void dayFileAndSettingsStoreThatAreLinksStayLinks();
    void rejectedAnswersDoNotEndTheAnswerWait();
    void vanishingPortNeitherCrashesNorHangs();
    void freshFolderWithAMissingPortKeepsRunning();
    void sigtermDuringTheTableMessageKeepsTheDayFile();
    void sighupRunsTheShutDown();
    void secondStationInTheSameFolderEndsAndWritesNothing();
    void readOnlyProgramFolderTellsTheOperatorAndShutsDown();
    void readOnlyProgramFolderStillPrintsAndPolls();
    void unreadableStartupFileIsNamedAndKept_data();
    void unreadableStartupFileIsNamedAndKept();
    void fifoSetupFilesDoNotHangTheStation();
    void unreadableSettingsStoreKeepsTheGuardedMenusShut();
};

void TstE2eStation::pollsInOrderSkipsASilentKeypadAndSavesAtSigterm() {
    Rig rig;
    QVERIFY(rig.setUp());
    const QDate today = QDate::currentDate();
    const QString dayName = StationProcess::dayFileName(today);
    const QByteArray day = dayFileWithKey1Counts(today);
    rig.station.writeProgramFile(dayName, day);
    rig.bus.setSilent(3, true);

    QVERIFY(rig.station.start());
    QVERIFY2(rig.waitForPolls(1, 15000), qPrintable(rig.diagnostics()));
    const double firstPollAfter = rig.bus.polls().first().startTime - rig.station.startTime();
    QVERIFY2(firstPollAfter >= kStartWait - 0.05, qPrintable(QString::number(firstPollAfter)));

    // Twelve cycles: FF and AA with key 1's and key 2's counts in turn, then the
    // counter keypads 1, 2, 3, 4, 1, ...; the silent 3 is polled twice, then skipped.
    QByteArrayList expected;
    QList<int> counterAt; // index in `expected` of each counter poll, -1 for a skipped turn
    int silentTurns = 0;
    for (int cycle = 0; cycle < 12; ++cycle) {
        const QByteArray status = cycle % 2 == 0 ? "00F121F30" : "00FF02F00";
        expected << pollOf(0xFF, status) << pollOf(0xAA, status);
        const int c = cycle % 4 + 1;
        if (c == 3 && ++silentTurns > 2) continue;
        expected << pollOf(c, "000000000");
    }
    QVERIFY2(rig.waitForPolls(int(expected.size()), 20000), qPrintable(rig.diagnostics()));

    // The known frames, byte for byte.
    QCOMPARE(expected.at(0), QByteArray("\x02"
                                        "FFEE00F121F3007\x03"));
    QCOMPARE(expected.at(1), QByteArray("\x02"
                                        "AAEE00F121F3011\x03"));
    QCOMPARE(expected.at(2), QByteArray("\x02"
                                        "01EE00000000065\x03"));
    QCOMPARE(expected.at(3), QByteArray("\x02"
                                        "FFEE00FF02F00F6\x03"));
    QCOMPARE(expected.at(4), QByteArray("\x02"
                                        "AAEE00FF02F0000\x03"));
    QCOMPARE(expected.at(5), QByteArray("\x02"
                                        "02EE00000000064\x03"));

    // Idle answers ("XC") get no reply: the station sent polls and nothing else.
    const QList<SimFrame> frames = rig.bus.frames().mid(0, expected.size());
    QByteArrayList got;
    for (const SimFrame& f : frames)
        got << f.raw;
    QCOMPARE(got, expected);
    QCOMPARE(rig.bus.noiseBytes(), 0);

    // An answered counter poll is followed by the 0.1 s pacing only; the silent
    // one by its 0.25 s answer wait as well.
    for (int i = 0; i + 1 < frames.size(); ++i) {
        if (!(frames[i].addrValue() >= 1 && frames[i].addrValue() <= 4)) continue;
        const double gap = gapAfter(frames, i);
        if (frames[i].addrValue() == 3)
            QVERIFY2(gap >= 0.32 && gap < 0.8, qPrintable(QString::number(gap)));
        else
            QVERIFY2(gap >= 0.05 && gap < 0.3, qPrintable(QString::number(gap)));
    }

    // SIGTERM ends the session: exit 0, the day file written anew (unchanged
    // queues give the same bytes), the STARTUP settings stored.
    rig.station.removeProgramFile(dayName);
    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.station.exitCode(), 0);
    if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
    QCOMPARE(rig.station.readProgramFile(dayName), day);

    QSettings settings(rig.station.settingsPath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("1"));
    QCOMPARE(settings.value(QStringLiteral("STARTUP/PORTSPEED")).toString(), QStringLiteral("1"));
    bool okX = false, okY = false;
    settings.value(QStringLiteral("STARTUP/POSX")).toString().toInt(&okX);
    settings.value(QStringLiteral("STARTUP/POSY")).toString().toInt(&okY);
    QVERIFY(okX && okY);
    QCOMPARE(settings.value(QStringLiteral("Ports/COM2")).toString(), rig.pty.linkPath());
}

// The station's own saves at SIGTERM go through symbolic links: a day file
// linked to another folder (its target removed while the station runs, so
// the save must make it) and a settings store behind a chain of links stay
// links, and their targets hold what was saved.
void TstE2eStation::dayFileAndSettingsStoreThatAreLinksStayLinks() {
    Rig rig;
    QVERIFY(rig.setUp());
    QTemporaryDir elsewhere;
    const QDate today = QDate::currentDate();
    const QByteArray day = dayFileWithKey1Counts(today);
    const LinkedFile dayFile(LinkedFile::Kind::Relative,
                             QDir(rig.station.programDir()).filePath(StationProcess::dayFileName(today)),
                             elsewhere.filePath(QStringLiteral("day")), day);
    QFile mapped(rig.station.settingsPath()); // the store mapPort() wrote, moved behind the links
    QVERIFY(mapped.open(QIODevice::ReadOnly));
    const QByteArray store = mapped.readAll();
    mapped.close();
    QVERIFY(mapped.remove());
    const LinkedFile storeFile(LinkedFile::Kind::Chained, rig.station.settingsPath(),
                               elsewhere.filePath(QStringLiteral("store")), store);

    QVERIFY(rig.station.start());
    QVERIFY2(rig.waitForPolls(1, 15000), qPrintable(rig.diagnostics()));
    QVERIFY(QFile::remove(dayFile.target));
    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.station.exitCode(), 0);
    QVERIFY2(dayFile.changed().isEmpty(), qPrintable(dayFile.changed()));
    QVERIFY2(storeFile.changed().isEmpty(), qPrintable(storeFile.changed()));
    if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
    QCOMPARE(dayFile.targetBytes(), day);
    QSettings settings(storeFile.target, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("1"));
    QCOMPARE(settings.value(QStringLiteral("Ports/COM2")).toString(), rig.pty.linkPath());
}

void TstE2eStation::rejectedAnswersDoNotEndTheAnswerWait() {
    Rig rig;
    QVERIFY(rig.setUp());
    // Each counter keypad's first answer is one the station must not accept:
    // line noise, wrong check digits, a frame from another keypad, an overlong frame.
    rig.bus.queueRawAnswer(1, QByteArray("\xFF\x7Fnoise\x03\x00\x1B", 10));
    rig.bus.answerWithBadChecksum(2);
    rig.bus.answerFromAddress(3, 4);
    const QByteArray longBody = "04XC" + QByteArray(15, '0');
    rig.bus.queueRawAnswer(4, '\x02' + longBody + SimCodec::cmdCheck(longBody.left(13)) + '\x03');

    QVERIFY(rig.station.start());
    // Two rounds of the four counter keypads: 8 cycles of 3 polls.
    QVERIFY2(rig.waitForPolls(25, 25000), qPrintable(rig.diagnostics()));
    const QList<SimFrame> frames = rig.bus.frames();

    QVERIFY(frames.size() >= 25);
    int counterPolls = 0;
    for (int i = 0; i < 24; ++i) {
        QVERIFY2(frames[i].isPoll(), qPrintable(frames[i].describe())); // no reply to anything
        const int a = frames[i].addrValue();
        if (a < 1 || a > 4) continue;
        QCOMPARE(a, counterPolls % 4 + 1);
        const double gap = gapAfter(frames, i);
        if (counterPolls < 4) // rejected: the wait runs its 0.25 s, then the 0.1 s pacing
            QVERIFY2(gap >= 0.32 && gap < 0.8, qPrintable(QStringLiteral("%1: %2").arg(a).arg(gap)));
        else // accepted idle answer: pacing only
            QVERIFY2(gap < 0.3, qPrintable(QStringLiteral("%1: %2").arg(a).arg(gap)));
        ++counterPolls;
    }
    QCOMPARE(counterPolls, 8);

    rig.station.terminate();
    QVERIFY(rig.station.waitForExit(15000));
    QCOMPARE(rig.station.exitCode(), 0);
}

void TstE2eStation::vanishingPortNeitherCrashesNorHangs() {
    Rig rig;
    QVERIFY(rig.setUp());
    const QDate today = QDate::currentDate();
    QVERIFY(rig.station.start());
    QVERIFY2(rig.waitForPolls(3, 15000), qPrintable(rig.diagnostics()));

    rig.pty.closeMaster();
    QTest::qWait(1000);
    QVERIFY2(rig.station.isRunning(), qPrintable(rig.diagnostics()));
    // Polling on without a port must wait, not spin.
    const double cpu0 = rig.station.cpuSeconds();
    QTest::qWait(1500);
    const double cpu = rig.station.cpuSeconds() - cpu0;
    QVERIFY2(cpu0 >= 0 && cpu < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 1.5 s").arg(cpu)));
    QVERIFY(rig.station.isRunning());

    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(rig.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.station.exitCode(), 0);
    if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
    const QByteArray day = rig.station.readProgramFile(StationProcess::dayFileName(today));
    QVERIFY(day.endsWith("\"0000000000000000000\"\r\n"));
    QCOMPARE(day.count("\r\n"), 25);
}

// A first start whose port device is missing: the starting-number dialog
// counts down and closes while the automatic Start's port message is up (a
// real box, offscreen); the station runs on and ends normally on SIGTERM.
void TstE2eStation::freshFolderWithAMissingPortKeepsRunning() {
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QVERIFY(station.valid());
    QVERIFY(station.mapPort(station.sandboxPath(QStringLiteral("no-such-device"))));
    const QDate today = QDate::currentDate();
    QVERIFY(station.start());
    QTest::qWait(22000);
    QVERIFY2(station.isRunning(), station.output().constData());
    station.terminate();
    QVERIFY2(station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
    if (QDate::currentDate() != today) QSKIP("midnight passed during the test");
    const QByteArray day = station.readProgramFile(StationProcess::dayFileName(today));
    QCOMPARE(day.count("\r\n"), 25);
    QVERIFY(station.output().contains("no-such-device")); // the failed open is logged with its device
}

// SIGTERM while "Can't load VNI code table!" is up: today's queues were never
// loaded, so today's day file stays as it was; the start-up failed, so the
// exit status says so.
void TstE2eStation::sigtermDuringTheTableMessageKeepsTheDayFile() {
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QVERIFY(station.valid());
    const QDate today = QDate::currentDate();
    const QString dayName = StationProcess::dayFileName(today);
    const QByteArray day = dayFileWithKey1Counts(today);
    station.writeProgramFile(dayName, day);
    QByteArray table;
    for (int i = 0; i < 229; ++i)
        table += "ab\r\n";
    station.writeProgramFile(QStringLiteral("VNICode.mdx"), table);
    QVERIFY(station.start());
    QTest::qWait(2000);
    QVERIFY2(station.isRunning(), station.output().constData());
    station.terminate();
    QVERIFY2(station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QVERIFY(station.exitCode() != 0);
    QCOMPARE(station.readProgramFile(dayName), day);
}

namespace {

// A station in a sandbox of its own, its port a device that does not exist,
// today's day file and the board table in its folder.
struct QuietStation {
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QDate today = QDate::currentDate();
    QString dayName = StationProcess::dayFileName(today);
    QByteArray day = dayFileWithKey1Counts(today);

    bool setUp() {
        if (!station.valid() || !station.mapPort(station.sandboxPath(QStringLiteral("no-such-port"))))
            return false;
        station.writeProgramFile(dayName, day);
        station.writeProgramFile(QStringLiteral("VNICode.mdx"), QByteArray());
        return true;
    }
    // Started, its day loaded (the port it could not open is on the log).
    bool startAndLoad() {
        return station.start() &&
               StationProcess::waitFor([&] { return station.output().contains("cannot open COM2"); }, 15000);
    }
};

// Every file of the folders, with its bytes, size and time of change.
QStringList snapshot(const QStringList& folders) {
    QStringList out;
    for (const QString& folder : folders) {
        for (const QFileInfo& fi :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            QFile f(fi.filePath());
            const QByteArray bytes = fi.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(fi.filePath())
                       .arg(fi.size())
                       .arg(fi.lastModified().toMSecsSinceEpoch())
                       .arg(QString::fromLatin1(bytes.toHex()));
        }
    }
    return out;
}

} // namespace

// Closing the terminal the station runs in ends it as the end of a session
// does: the day file and the settings are written.
void TstE2eStation::sighupRunsTheShutDown() {
    QuietStation q;
    QVERIFY(q.setUp());
    QVERIFY2(q.startAndLoad(), q.station.output().constData());
    q.station.removeProgramFile(q.dayName);
    q.station.sendSignal(SIGHUP);
    QVERIFY2(q.station.waitForExit(15000), "the station did not end on SIGHUP");
    QCOMPARE(q.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(q.station.exitCode(), 0);
    if (QDate::currentDate() != q.today) QSKIP("midnight passed during the test");
    QCOMPARE(q.station.readProgramFile(q.dayName), q.day);
    QSettings settings(q.station.settingsPath(), QSettings::IniFormat);
    for (const char* key : {"COMPORT", "PORTSPEED", "POSX", "POSY"})
        QVERIFY2(settings.contains(QStringLiteral("STARTUP/") + QLatin1String(key)), key);
}

// A second station started in the folder of a running one says so and does
// nothing else: it tries no port and writes no file, and its end leaves the
// first one running.
void TstE2eStation::secondStationInTheSameFolderEndsAndWritesNothing() {
    QuietStation q;
    QVERIFY(q.setUp());
    QVERIFY2(q.startAndLoad(), q.station.output().constData());
    const QStringList folders{q.station.programDir(), QFileInfo(q.station.settingsPath()).absolutePath()};
    const QStringList before = snapshot(folders);

    StationProcess second(QStringLiteral(QUINTARO_EXECUTABLE), q.station);
    QVERIFY(second.start());
    QVERIFY2(StationProcess::waitFor([&] { return second.output().contains("already running"); }, 15000),
             second.output().constData());
    QVERIFY(second.output().contains(QFile::encodeName(q.station.programDir())));
    QTest::qWait(300);
    second.terminate();
    QVERIFY2(second.waitForExit(5000), "the second station did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(!second.output().contains("COM2"), second.output().constData());
    QCOMPARE(snapshot(folders), before);

    QVERIFY(q.station.isRunning());
    q.station.terminate();
    QVERIFY(q.station.waitForExit(15000));
    QCOMPARE(q.station.exitCode(), 0);
    // The first station's end frees the folder for the next one.
    StationProcess third(QStringLiteral(QUINTARO_EXECUTABLE), q.station);
    QVERIFY(third.start());
    QVERIFY2(StationProcess::waitFor([&] { return third.output().contains("cannot open COM2"); }, 15000),
             third.output().constData());
    QVERIFY(!third.output().contains("already running"));
    third.terminate();
    QVERIFY(third.waitForExit(15000));
}

// A program folder in which nothing can be written, even by root: the
// shut-down reports each failed write without waiting for anyone, still
// writes the settings, and ends.
void TstE2eStation::readOnlyProgramFolderTellsTheOperatorAndShutsDown() {
    QuietStation q;
    QVERIFY(q.setUp());
    const QString folder = q.station.programDir();
    const ReadOnlyFolder readOnly(folder);
    if (!readOnly.made) QSKIP("no way to make a folder read-only here");
    QVERIFY(!QFile(QDir(folder).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));

    QVERIFY2(q.startAndLoad(), q.station.output().constData());
    q.station.terminate();
    QVERIFY2(q.station.waitForExit(15000), "the shut-down did not complete");
    QCOMPARE(q.station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(q.station.exitCode(), 0);
    const QByteArray log = q.station.output();
    // The operator is told of the sound list and of the day file, without a wait.
    QVERIFY2(log.contains("not waited for): Cannot write the file \"sound.txt\""), log.constData());
    QVERIFY2(log.contains("not waited for): Cannot write the day file"), log.constData());
    QVERIFY2(log.contains("the day is not being saved"), log.constData());
    QCOMPARE(q.station.readProgramFile(q.dayName), q.day);
    QSettings settings(q.station.settingsPath(), QSettings::IniFormat);
    QVERIFY(settings.contains(QStringLiteral("STARTUP/POSX")));
}

// A day file that cannot be saved while the station runs: the operator is
// told (a box nobody closes here, the log), and the ticket that ran into it is
// still printed and the polling goes on after it.
void TstE2eStation::readOnlyProgramFolderStillPrintsAndPolls() {
    // The demo's working hours leave out the minute after midnight and the last one of the day.
    const QTime now = QTime::currentTime();
    if (now < QTime(0, 2) || now >= QTime(23, 57)) QSKIP("outside the demo's working hours");
    Rig rig;
    QVERIFY(rig.setUp());
    const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
    for (const QString& name : demo.entryList(QDir::Files)) {
        QFile f(demo.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        rig.station.writeProgramFile(name, f.readAll());
    }
    // The ticket goes to printer board FE as text, which takes it at once.
    rig.station.writeProgramFile(QStringLiteral("title.txt"),
                                 "\"BANK\"\r\n\"\"\r\n\"THANK YOU\"\r\n\"\"\r\n\"0\"\r\n\"0\"\r\n");
    rig.station.writeProgramFile(QStringLiteral("VNICode.mdx"), QByteArray());
    const QDate today = QDate::currentDate();
    rig.station.writeProgramFile(StationProcess::dayFileName(today), dayFileWithKey1Counts(today));
    rig.bus.setAck(SimBus::PrinterFE, "XC");
    {
        QSettings settings(rig.station.settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("STARTUP/PORTSPEED"), QStringLiteral("5")); // 9600 baud
    }

    const QString folder = rig.station.programDir();
    const ReadOnlyFolder readOnly(folder);
    if (!readOnly.made) QSKIP("no way to make a folder read-only here");

    QVERIFY(rig.station.start());
    QVERIFY2(rig.waitForPolls(3, 15000), qPrintable(rig.diagnostics()));
    rig.bus.pressTicketKeys(SimBus::KeypadFF, 0x1);
    QVERIFY2(StationProcess::waitFor([&] { return !rig.bus.printed().isEmpty(); }, 20000),
             qPrintable(rig.diagnostics()));
    QVERIFY(rig.bus.printed().first().bytes.contains("0016"));
    const qsizetype polls = rig.bus.polls().size();
    QVERIFY2(rig.waitForPolls(int(polls) + 9, 15000), qPrintable(rig.diagnostics()));
    const QByteArray log = rig.station.output();
    QVERIFY2(log.contains("not waited for): Cannot write the day file"), log.constData());
    rig.station.terminate();
    QVERIFY2(rig.station.waitForExit(15000), "the shut-down did not complete");
    QCOMPARE(rig.station.exitCode(), 0);
}

void TstE2eStation::unreadableStartupFileIsNamedAndKept_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    const QString day = StationProcess::dayFileName(QDate::currentDate());
    QTest::newRow("day file is a folder") << day << "folder";
    QTest::newRow("day file is a FIFO") << day << "fifo";
    QTest::newRow("board table is a FIFO") << "VNICode.mdx"
                                           << "fifo";
}

// Something under today's day-file name (or the board table's) that cannot
// be read: the station neither hangs nor starts a fresh day over it; it names
// the file in its log, writes nothing and ends with an error.
void TstE2eStation::unreadableStartupFileIsNamedAndKept() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QVERIFY(station.valid());
    const QString path = QDir(station.programDir()).filePath(name);
    if (kind == u"folder") QVERIFY(QDir().mkdir(path));
    if (kind == u"fifo") QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    if (name != u"VNICode.mdx") station.writeProgramFile(QStringLiteral("VNICode.mdx"), QByteArray());
    const QStringList before =
        QDir(station.programDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(station.start());
    QVERIFY2(
        StationProcess::waitFor([&] { return station.output().contains(QFile::encodeName(path)); }, 10000),
        station.output().constData());
    station.terminate();
    QVERIFY2(station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QVERIFY(station.exitCode() != 0);
    struct stat after;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    QVERIFY(kind == u"folder" ? S_ISDIR(after.st_mode) : S_ISFIFO(after.st_mode));
    QCOMPARE(QDir(station.programDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             before);
}

// FIFOs in place of the sound setup and the timed-sound settings read at
// start-up: the station logs each and goes on to poll.
void TstE2eStation::fifoSetupFilesDoNotHangTheStation() {
    Rig rig;
    QVERIFY(rig.setUp());
    QStringList fifos;
    for (const char* name : {"sound.txt", "time.tmr"}) {
        fifos << QDir(rig.station.programDir()).filePath(QString::fromLatin1(name));
        QVERIFY(::mkfifo(QFile::encodeName(fifos.last()).constData(), 0644) == 0);
    }
    QVERIFY(rig.station.start());
    QVERIFY2(rig.waitForPolls(3, 15000), qPrintable(rig.diagnostics()));
    QVERIFY2(StationProcess::waitFor(
                 [&] {
                     const QByteArray out = rig.station.output();
                     return out.contains(QFile::encodeName(fifos[0])) &&
                            out.contains(QFile::encodeName(fifos[1]));
                 },
                 10000),
             qPrintable(rig.diagnostics()));
    QVERIFY(rig.waitForPolls(int(rig.bus.polls().size()) + 3, 5000));
    // Killed rather than ended: the sound window's save over a FIFO at the
    // shut-down is another matter than the reading tested here.
    rig.station.kill();
    QVERIFY(rig.station.waitForExit(15000));
}

// A settings store holding a password and then more than a store can hold:
// an operator who runs each of the six guarded menus and presses OK on an
// empty entry is told that the store cannot be read, with its path and why;
// no guarded window opens, and the store stays as it was, the shut-down's
// save included. The menus are run inside the station by the menu driver.
void TstE2eStation::unreadableSettingsStoreKeepsTheGuardedMenusShut() {
    QuietStation q;
    QVERIFY(q.setUp());
    const QString path = q.station.settingsPath();
    QByteArray store("[Password]\nNow=secret\n");
    while (store.size() < 1100 * 1024)
        store += "; a comment line, one of many more than a settings store holds\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(store);
    }
    q.station.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUINTARO_MENU_DRIVER));
    // Under the sanitizer its runtime must come first, which a preloaded library changes.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    q.station.setEnvironment(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                                 QStringLiteral("verify_asan_link_order=0"));
    QVERIFY2(q.startAndLoad(), q.station.output().constData());
    q.station.writeProgramFile(QStringLiteral("drive-menus"), QByteArray());
    QVERIFY2(StationProcess::waitFor([&] { return q.station.output().contains("menu driver: done"); }, 30000),
             q.station.output().constData());
    q.station.terminate();
    QVERIFY2(q.station.waitForExit(15000), "the station did not end on SIGTERM");
    QCOMPARE(q.station.exitStatus(), QProcess::NormalExit);
    QVERIFY2(q.station.exitCode() == 0, q.station.output().constData());

    const QByteArray log = q.station.output();
    const QByteArray told = "menu driver: box: Cannot read the settings store " + QFile::encodeName(path) +
                            " (larger than 1048576 bytes)";
    QCOMPARE(log.count("menu driver: menu: "), 6);
    QCOMPARE(log.count("menu driver: prompt: OK with an empty entry"), 6);
    QVERIFY2(log.count(told) == 6, log.constData());
    QVERIFY2(!log.contains("menu driver: opened:"), log.constData());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == store);
}

QTEST_GUILESS_MAIN(TstE2eStation)
#include "tst_e2e_station.moc"
