// The real station killed at random moments of its shut-down saves, a few
// hundred times over one program folder and settings store: every file is
// always the old one or the new one, whole; the copies a kill leaves behind
// are cleared by the next start and never delay the next shut-down, and no
// lock of any kind outlives a station. The rounds run in shares, each over a
// sandbox of its own and a CTest entry of its own (see CMakeLists.txt), so the
// shares run side by side.
#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

using sim::StationProcess;

namespace {

QByteArray dayFileWithTickets(const QDate& date) {
    queue::Queues q;
    q.InitDefault();
    for (int i = 1; i <= 5; ++i) {
        q.KeyQueue[1].Num[i] = QByteArray("000") + char('0' + i);
        q.KeyQueue[1].Status[i] = queue::StatusWaiting;
    }
    q.KeyQueue[1].Next = 6;
    q.TicketCount = 6;
    return queue::buildDayFile(q, date, queue::LockLine{});
}

// Files in `folder` that are neither `keep` nor expected there.
QStringList strays(const QString& folder, const QStringList& keep) {
    QStringList out;
    for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!keep.contains(n)) out << n;
    return out;
}

constexpr int Shares = 4;

} // namespace

class TstKillSaves : public QObject {
    Q_OBJECT
private slots:
    void killsDuringTheShutDownSavesLeaveWholeFiles_data();
    void killsDuringTheShutDownSavesLeaveWholeFiles();
};

void TstKillSaves::killsDuringTheShutDownSavesLeaveWholeFiles_data() {
    QTest::addColumn<int>("share");
    // The tags name the CTest entries: see CMakeLists.txt.
    for (int share = 1; share <= Shares; ++share)
        QTest::addRow("share%d", share) << share;
}

void TstKillSaves::killsDuringTheShutDownSavesLeaveWholeFiles() {
    QFETCH(int, share);
    // QUINTARO_KILL_ROUNDS: the rounds of all shares together.
    const int allRounds = qEnvironmentVariableIntValue("QUINTARO_KILL_ROUNDS") > 0
                              ? qEnvironmentVariableIntValue("QUINTARO_KILL_ROUNDS")
                              : 200;
    const int rounds = std::max(1, allRounds / Shares);
    StationProcess station{QStringLiteral(QUINTARO_EXECUTABLE)};
    QVERIFY(station.valid());
    // A port that does not exist: the station starts, says so on its log, and shuts down as usual.
    QVERIFY(station.mapPort(station.sandboxPath(QStringLiteral("no-such-port"))));
    const QDate today = QDate::currentDate();
    const QString dayName = StationProcess::dayFileName(today);
    const QByteArray day = dayFileWithTickets(today);
    station.writeProgramFile(dayName, day);
    station.writeProgramFile(QStringLiteral("VNICode.mdx"), QByteArray());
    const QString configDir = QFileInfo(station.settingsPath()).absolutePath();
    // The station's own files: those there before, and the sound list it writes at each exit.
    const QStringList programFiles = strays(station.programDir(), {}) << QStringLiteral("sound.txt");

    auto checkFiles = [&](int round) {
        // The day file is the old one or the new one, and both hold the same queues.
        QCOMPARE(station.readProgramFile(dayName), day);
        QSettings s(station.settingsPath(), QSettings::IniFormat);
        QCOMPARE(s.status(), QSettings::NoError);
        QCOMPARE(s.value(QStringLiteral("Ports/COM2")).toString(),
                 station.sandboxPath(QStringLiteral("no-such-port")));
        const QStringList startup = s.childGroups().contains(QStringLiteral("STARTUP"))
                                        ? QStringList{"COMPORT", "PORTSPEED", "POSX", "POSY"}
                                        : QStringList{};
        for (const QString& key : startup)
            QVERIFY2(s.contains(QStringLiteral("STARTUP/") + key), qPrintable(QString::number(round)));
    };

    int leftoversSeen = 0, maxLeftovers = 0, killedInSaves = 0;
    QRandomGenerator rng(20261213 + share);
    for (int round = 0; round < rounds; ++round) {
        station.clearOutput();
        QVERIFY(station.start());
        // Up, its day loaded: the port it could not open is on the log.
        QVERIFY2(
            StationProcess::waitFor([&] { return station.output().contains("cannot open COM2"); }, 30000),
            station.output().constData());
        station.terminate();
        // Somewhere in the shut-down (its saves take some 5 to 30 ms), now and then after it.
        const int delayUs = int(rng.bounded(40000));
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < qint64(delayUs) * 1000 && station.isRunning())
            QThread::usleep(200);
        if (station.isRunning()) {
            station.kill();
            ++killedInSaves;
        }
        QVERIFY(station.waitForExit(10000));
        checkFiles(round);
        const QStringList leftFiles =
            strays(station.programDir(), programFiles) + strays(configDir, {QStringLiteral("NORVELT.conf")});
        const int left = int(leftFiles.size());
        // What one kill can leave: one copy of ours (the file being written, in the
        // program folder or beside the settings), and no lock of any kind. Two copies
        // would mean an earlier kill's leftovers survived a start: they pile up.
        int ours = 0, others = 0;
        for (const QString& n : leftFiles) {
            if (n.contains(QLatin1String(".quintaro-tmp-")))
                ++ours;
            else
                ++others;
        }
        QVERIFY2(
            ours <= 1 && others == 0,
            qPrintable(QStringLiteral("round %1 left %2").arg(round).arg(leftFiles.join(QLatin1Char(' ')))));
        leftoversSeen += left > 0;
        maxLeftovers = std::max(maxLeftovers, left);
    }
    qInfo("%d rounds, %d killed in the shut-down, %d left something behind (at most %d files)", rounds,
          killedInSaves, leftoversSeen, maxLeftovers);
    QVERIFY(killedInSaves > rounds / 2);

    // A last run ends normally: quickly, and leaves nothing but its files.
    station.clearOutput();
    QVERIFY(station.start());
    QVERIFY(StationProcess::waitFor([&] { return station.output().contains("cannot open COM2"); }, 30000));
    QElapsedTimer shutDown;
    shutDown.start();
    station.terminate();
    // Under the sanitizers the station's leak check follows its shut-down (a line on its log marks it).
    QVERIFY(StationProcess::waitFor(
        [&] { return !station.isRunning() || station.output().contains("quintaro: leak check"); }, 20000));
    const qint64 took = shutDown.elapsed();
    QVERIFY(station.waitForExit(20000));
    QVERIFY2(took < 3000, qPrintable(QStringLiteral("shut-down took %1 ms").arg(took)));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
    checkFiles(rounds);
    const QStringList left =
        strays(station.programDir(), programFiles) + strays(configDir, {QStringLiteral("NORVELT.conf")});
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TstKillSaves)
#include "tst_killsaves.moc"
