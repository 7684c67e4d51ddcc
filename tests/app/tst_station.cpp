// The station's spine in virtual time: start-up, the day file, the day reset,
// Start and Stop, the midnight reset and the shut-down.
#include "support/FakeSerialPort.h"
#include "support/TestEnv.h"

#include "queue/DayFile.h"
#include "queue/ui/frmReset.h"
#include "station/Station.h"
#include "station/ui/QtStationWindows.h"
#include "station/ui/frmMain.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>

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

struct StationFixture {
    explicit StationFixture(const QDateTime& start = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)))
        : env(start) {
        // A port on which nobody answers; it opens COM 2 only.
        FakeSerialPort::installFactory([this](FakeSerialPort* p) { port = p; });
        station = std::make_unique<station::Station>(windows);
        station->setProgramEnd(&ender);
    }
    ~StationFixture() {
        station.reset();
        FakeSerialPort::removeFactory();
    }
    // Runs Main; `stopAt` seconds later Stop ends the automatic polling so Main returns.
    void runMain(double stopAt = 8.0) {
        env.clock().schedule(stopAt, [this] { station->cmdStop_Click(); });
        station->Main();
    }
    TestEnv env;
    station::QtStationWindows windows;
    EndCounter ender;
    FakeSerialPort* port = nullptr; // the station's
    std::unique_ptr<station::Station> station;
    int& ends = ender.ends;
};

QByteArray dayFileWithTickets(const QDate& date) {
    queue::Queues q;
    q.InitDefault();
    for (int i = 1; i <= 3; ++i) {
        q.KeyQueue[1].Num[i] = QByteArray("000") + char('0' + i);
        q.KeyQueue[1].Status[i] = queue::StatusWaiting;
    }
    q.KeyQueue[1].Next = 4;
    q.TicketCount = 4;
    return queue::buildDayFile(q, date, queue::LockLine{});
}

} // namespace

class TstStation : public QObject {
    Q_OBJECT
private slots:
    void emptyFolderResetsTheDayAndAsksForTheStartingNumber();
    void typedStartingNumberIsAppliedByTheCountdown();
    void todaysDayFileIsLoadedAndWrittenBackUnchanged();
    void damagedDayFileOfTodayIsKeptAsideForAFreshDay_data();
    void damagedDayFileOfTodayIsKeptAsideForAFreshDay();
    void settingsAreReadWithDefaultsAndWrittenAtExit();
    void stopBeforeTheAutomaticStartCancelsIt();
    void startNeverRunsASecondLoop();
    void portThatCannotOpenGivesTheMessage();
    void midnightResetsOncePerNight();
    void missingVniTableFileIsCreatedAndTooLongOneEndsTheProgram();
    void unreadableDayFileEndsTheProgramWithoutReplacingIt_data();
    void unreadableDayFileEndsTheProgramWithoutReplacingIt();
    void endOfSessionDuringAStartUpErrorWritesNothing();
    void endOfSessionBeforeTheWindowWritesNothing();
    void keyLocksClearedOnActivationUnlessKept();
    void exitWhilePollingWritesEverythingAndEnds();
    void positionStoredAtClose_data();
    void positionStoredAtClose();
    void firstClockTickOfMidnightResets_data();
    void firstClockTickOfMidnightResets();
    void captionFollowsThePort_data();
    void captionFollowsThePort();
    void stopWithinFiveSecondsThenStartByHandPolls();
    void startingNumberDialogStaysInFrontOfTheMainWindow();
    void fiftySecondTickClearsMissedPollsAndSavesTheDay();
    void dayFileThatCannotBeWrittenLeavesTheStationRunning();
    void clockTickPrintsOnceAndAFailedStepEndsTheTick_data();
    void clockTickPrintsOnceAndAFailedStepEndsTheTick();
};

void TstStation::emptyFolderResetsTheDayAndAsksForTheStartingNumber() {
    StationFixture f;
    win(*f.station);
    // The reset ran while the window was being created: the dialog is up first.
    QVERIFY(queue::frmReset::isLoaded());
    QVERIFY(!win(*f.station).isVisible());
    QCOMPARE(f.station->queues.TicketCount, qint16(1));
    QVERIFY(QFile::exists(f.env.path("VNICode.mdx")));
    f.env.clock().advance(15.5);
    QVERIFY(!queue::frmReset::isLoaded());
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(1));
}

void TstStation::typedStartingNumberIsAppliedByTheCountdown() {
    StationFixture f;
    win(*f.station);
    queue::frmReset* dlg = queue::frmReset::instance();
    QVERIFY(dlg);
    dlg->txtInput()->setText(QStringLiteral("100"));
    f.env.clock().advance(15.5);
    QVERIFY(!queue::frmReset::isLoaded());
    QCOMPARE(f.station->queues.TicketCount, qint16(100));
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(100));
    QCOMPARE(f.station->queues.KeyQueue[2].Next, qint16(100));
}

void TstStation::todaysDayFileIsLoadedAndWrittenBackUnchanged() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    const QByteArray file = dayFileWithTickets(today);
    f.env.writeFile(queue::dayFileName(today), file);
    f.runMain();
    QVERIFY(!queue::frmReset::isLoaded());
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(4));
    win(*f.station).close();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)), file);
}

void TstStation::damagedDayFileOfTodayIsKeptAsideForAFreshDay_data() {
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<bool>("asideBefore"); // a file from an earlier damage already holds the name
    const QByteArray good = dayFileWithTickets(QDate(2026, 12, 13));
    QTest::newRow("cut off before the day key") << good.left(good.size() / 2) << false;
    QTest::newRow("binary noise") << QByteArray("\x01\xFF\x00garbage\r\n", 13) << false;
    QTest::newRow("day key of another day") << dayFileWithTickets(QDate(2026, 12, 12)) << false;
    QTest::newRow("same second as an earlier one") << good.left(100) << true;
}

void TstStation::damagedDayFileOfTodayIsKeptAsideForAFreshDay() {
    QFETCH(QByteArray, damaged);
    QFETCH(bool, asideBefore);
    StationFixture f;
    const QString name = queue::dayFileName(QDate(2026, 12, 13));
    const QString aside = name + QStringLiteral(".damaged-20261213-080000");
    f.env.writeFile(name, damaged);
    if (asideBefore) f.env.writeFile(aside, "earlier");
    win(*f.station);
    QVERIFY(queue::frmReset::isLoaded()); // a fresh day asks for its starting number
    const QString kept = asideBefore ? aside + QStringLiteral("-2") : aside;
    QCOMPARE(f.env.readFile(kept), damaged);
    if (asideBefore) QCOMPARE(f.env.readFile(aside), QByteArray("earlier"));
    QVERIFY(!QFile::exists(f.env.path(name)));
    f.env.clock().advance(15.5);
    win(*f.station).close();
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    QCOMPARE(queue::loadDayFile(f.env.path(name), QDate(2026, 12, 13), q, locks), queue::LoadResult::Loaded);
    QCOMPARE(f.env.readFile(kept), damaged);
}

void TstStation::settingsAreReadWithDefaultsAndWrittenAtExit() {
    {
        StationFixture f;
        f.station->LoadSettings();
        QCOMPARE(f.station->comm.ComPort, 1);
        QCOMPARE(f.station->comm.PortSpeed, 1);
        {
            auto s = platform::settingsStore();
            s->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("abc"));
            s->setValue(QStringLiteral("STARTUP/PORTSPEED"), QStringLiteral("5"));
        }
        f.station->LoadSettings();
        QCOMPARE(f.station->comm.ComPort, 0);
        QCOMPARE(f.station->comm.PortSpeed, 5);
        platform::settingsStore()->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("1"));
        f.runMain();
        win(*f.station).move(40, 30);
        f.station->cmdExit_Click();
        QCOMPARE(f.ends, 1);
        auto s = platform::settingsStore();
        QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("1"));
        QCOMPARE(s->value(QStringLiteral("STARTUP/PORTSPEED")).toString(), QStringLiteral("5"));
        QCOMPARE(s->value(QStringLiteral("STARTUP/POSX")).toString(),
                 QString::number(win(*f.station).leftTwips()));
        QVERIFY(s->contains(QStringLiteral("STARTUP/POSY")));
        QVERIFY(!f.station->comm.isOpen());
    }
}

void TstStation::stopBeforeTheAutomaticStartCancelsIt() {
    StationFixture f;
    win(*f.station);
    f.env.clock().schedule(2.0, [&] { f.station->cmdStop_Click(); });
    // Nothing polls: after 30 s only the start-up wait is running (Start by hand ends it).
    f.env.clock().schedule(30.0, [&] {
        QVERIFY(!f.station->polling());
        QVERIFY(f.port->written().isEmpty());
        win(*f.station).close();
    });
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QVERIFY(f.port->written().isEmpty());
}

void TstStation::startNeverRunsASecondLoop() {
    StationFixture f;
    int depthSeen = 0;
    f.env.clock().schedule(6.0, [&] {
        QVERIFY(f.station->polling());
        f.station->Command4_Click(); // pressed again while polling: returns at once
        depthSeen = 1;
    });
    f.env.clock().schedule(7.0, [&] { f.station->cmdStop_Click(); });
    f.env.clock().schedule(7.05, [&] { f.station->Command4_Click(); }); // Start before the loop noticed Stop
    f.env.clock().schedule(8.5, [&] {
        QVERIFY(f.station->polling());
        QVERIFY(!win(*f.station).cmdSelectCom()->isEnabled()); // Start disables it, as always
    });
    f.env.clock().schedule(9.0, [&] { f.station->cmdStop_Click(); });
    f.station->Main();
    QCOMPARE(depthSeen, 1);
    QVERIFY(!f.station->polling());
    QVERIFY(f.env.clock().seconds() >= 9.0);
    QVERIFY(f.port->written().contains("\x02"
                                       "FFEE00"));
}

void TstStation::portThatCannotOpenGivesTheMessage() {
    StationFixture f;
    f.port->setAvailableComs({});
    f.station->Main(); // the automatic Start fails and returns
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QCOMPARE(f.env.boxes().shown[0].text,
             QStringLiteral("ComPort can not open! Please select comport and press Start"));
    QCOMPARE(f.env.boxes().shown[0].title, QStringLiteral("Quintaro"));
    QVERIFY(!f.station->polling());
}

void TstStation::midnightResetsOncePerNight() {
    StationFixture f(QDateTime(QDate(2026, 12, 13), QTime(23, 58, 0)));
    f.env.writeFile(queue::dayFileName(QDate(2026, 12, 13)), dayFileWithTickets(QDate(2026, 12, 13)));
    win(*f.station);
    int resets = 0;
    QObject::connect(f.station.get(), &station::Station::dayReset, [&] { ++resets; });
    f.env.clock().advance(60.0 * 4); // to 00:02 on the 14th
    QCOMPARE(resets, 1);
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(1));
    // The next 50-second save wrote the new day's file.
    QVERIFY(QFile::exists(f.env.path(queue::dayFileName(QDate(2026, 12, 14)))));
    f.env.clock().advance(3600.0); // no second reset within the same night
    QCOMPARE(resets, 1);
    f.env.clock().setWall(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 0)));
    f.env.clock().advance(120.0);
    QCOMPARE(resets, 2);
}

void TstStation::missingVniTableFileIsCreatedAndTooLongOneEndsTheProgram() {
    StationFixture f;
    QByteArray lines;
    for (int i = 0; i < 229; ++i)
        lines += "a\r\n";
    f.env.writeFile("VNICode.mdx", lines);
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QCOMPARE(f.env.boxes().shown[0].text, QStringLiteral("Can't load VNI code table!"));
    QCOMPARE(f.env.boxes().shown[0].title, QStringLiteral("Vare zozi re"));
    QCOMPARE(f.env.boxes().shown[0].icon, platform::MsgIcon::Information);
    QVERIFY(!win(*f.station).isVisible());
}

void TstStation::unreadableDayFileEndsTheProgramWithoutReplacingIt_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
}

// No fresh day over a day file that is there but cannot be read: the operator
// is told which file and why, nothing is written, and the program ends.
void TstStation::unreadableDayFileEndsTheProgramWithoutReplacingIt() {
    QFETCH(QString, kind);
    StationFixture f;
    const QString name = queue::dayFileName(QDate(2026, 12, 13));
    const QString path = f.env.path(name);
    if (kind == u"folder") QVERIFY(QDir().mkdir(path));
    if (kind == u"fifo") QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    f.env.writeFile("VNICode.mdx", "");
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.ender.status, 1);
    QVERIFY(!f.station->dayLoaded());
    QVERIFY(!queue::frmReset::isLoaded());
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QVERIFY2(f.env.boxes().shown[0].text.contains(path), qPrintable(f.env.boxes().shown[0].text));
    QVERIFY(!win(*f.station).isVisible());
    f.env.clock().advance(120.0); // no save after the end
    QCOMPARE(QDir(f.env.programDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList({name, QStringLiteral("VNICode.mdx")}));
    QCOMPARE(QFileInfo(path).isDir(), kind == u"folder");
    QVERIFY(!QFile::exists(f.env.settingsPath()));
}

// SIGTERM while the table message is up: the day's queues were never
// loaded, so the day file stays byte for byte and no settings are written;
// the program ends with an error status.
void TstStation::endOfSessionDuringAStartUpErrorWritesNothing() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    const QByteArray dayFile = dayFileWithTickets(today);
    f.env.writeFile(queue::dayFileName(today), dayFile);
    QByteArray lines;
    for (int i = 0; i < 229; ++i)
        lines += "a\r\n";
    f.env.writeFile("VNICode.mdx", lines);
    struct EndingBoxes : platform::MessageBoxService {
        station::Station* station = nullptr;
        int shown = 0;
        void show(const QString&, const QString&, platform::MsgIcon) override {
            ++shown;
            station->endSession(); // the signal arrives while the box runs
        }
    } boxes;
    boxes.station = f.station.get();
    platform::setMessageBox(&boxes);
    f.station->Main();
    platform::setMessageBox(&f.env.boxes());
    QCOMPARE(boxes.shown, 1);
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.ender.status, 1);
    QCOMPARE(f.station->exitStatus(), 1);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)), dayFile);
    QVERIFY(!QFile::exists(f.env.settingsPath()));
}

void TstStation::endOfSessionBeforeTheWindowWritesNothing() {
    StationFixture f;
    f.station->endSession();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.ender.status, 0);
    QVERIFY(QDir(f.env.programDir()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFile::exists(f.env.settingsPath()));
}

void TstStation::keyLocksClearedOnActivationUnlessKept() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    locks.chkLock[1] = 1;
    locks.chkLock[2] = 1;
    locks.optLock = 1;
    f.env.writeFile(queue::dayFileName(today), queue::buildDayFile(q, today, locks));
    f.runMain();
    auto& w = win(*f.station);
    QCOMPARE(w.chkLock(1)->checkState(), Qt::Checked); // kept: optLock is set
    w.optLock()->setCheckState(Qt::Unchecked);
    f.station->Form_Activate();
    QCOMPARE(w.chkLock(1)->checkState(), Qt::Unchecked);
    QCOMPARE(w.chkLock(2)->checkState(), Qt::Unchecked);
    QCOMPARE(f.station->cnt, qint16(5));
}

void TstStation::exitWhilePollingWritesEverythingAndEnds() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    f.env.writeFile(queue::dayFileName(today), dayFileWithTickets(today));
    qsizetype writtenAtExit = -1;
    double exitAt = 0;
    f.env.clock().schedule(7.0, [&] {
        QVERIFY(f.station->polling());
        f.station->queues.KeyQueue[2].Next = 42; // changed since the load: the exit's save must carry it
        win(*f.station).move(40, 30);
        exitAt = f.env.clock().seconds();
        f.station->cmdExit_Click();
        writtenAtExit = f.port->written().size();
    });
    f.station->Main(); // the loop ends with the program, Main returns
    QVERIFY(writtenAtExit > 0);
    QCOMPARE(f.ends, 1);
    QVERIFY(!f.station->polling());
    QVERIFY(f.env.clock().seconds() < exitAt + 0.5); // nothing waited after the end
    QCOMPARE(f.env.readFile(queue::dayFileName(today)),
             queue::buildDayFile(f.station->queues, today, queue::LockLine{}));
    auto s = platform::settingsStore();
    QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("1"));
    QCOMPARE(s->value(QStringLiteral("STARTUP/PORTSPEED")).toString(), QStringLiteral("1"));
    QCOMPARE(s->value(QStringLiteral("STARTUP/POSX")).toString(), QString::number(40 * 15));
    QCOMPARE(s->value(QStringLiteral("STARTUP/POSY")).toString(), QString::number(30 * 15));
    QVERIFY(!f.station->comm.isOpen());

    // Nothing runs on: no poll, no 50-second save, no second end.
    f.station->queues.KeyQueue[2].Next = 43;
    f.env.clock().advance(120.0);
    QCOMPARE(f.port->written().size(), writtenAtExit);
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)).contains("\"0043\""), false);
}

void TstStation::positionStoredAtClose_data() {
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    QTest::newRow("normal: where it stands") << false << QString::number(40 * 15) << QString::number(30 * 15);
    QTest::newRow("minimized: as read at start") << true << QStringLiteral("1500") << QStringLiteral("900");
}

void TstStation::positionStoredAtClose() {
    QFETCH(bool, minimized);
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    StationFixture f;
    {
        auto s = platform::settingsStore();
        s->setValue(QStringLiteral("STARTUP/POSX"), QStringLiteral("1500"));
        s->setValue(QStringLiteral("STARTUP/POSY"), QStringLiteral("900"));
    }
    f.runMain();
    auto& w = win(*f.station);
    w.move(40, 30);
    if (minimized) {
        w.showMinimized();
        QVERIFY(w.isMinimized());
    }
    w.close();
    QCOMPARE(f.ends, 1);
    auto s = platform::settingsStore();
    QCOMPARE(s->value(QStringLiteral("STARTUP/POSX")).toString(), posx);
    QCOMPARE(s->value(QStringLiteral("STARTUP/POSY")).toString(), posy);
}

void TstStation::firstClockTickOfMidnightResets_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("resets");
    // The first tick comes 5 s after the window is created.
    QTest::newRow("started 00:00:30, tick 00:00:35") << QTime(0, 0, 30) << 1;
    QTest::newRow("started 00:00:54, tick 00:00:59") << QTime(0, 0, 54) << 1;
    QTest::newRow("started 00:00:55, tick 00:01:00") << QTime(0, 0, 55) << 0;
    QTest::newRow("started 23:59:57, tick 00:00:02") << QTime(23, 59, 57) << 1;
}

void TstStation::firstClockTickOfMidnightResets() {
    QFETCH(QTime, start);
    QFETCH(int, resets);
    const QDate today(2026, 12, 13);
    StationFixture f(QDateTime(today, start));
    f.env.writeFile(queue::dayFileName(today), dayFileWithTickets(today));
    int seen = 0;
    QObject::connect(f.station.get(), &station::Station::dayReset, [&] { ++seen; });
    win(*f.station);
    QCOMPARE(seen, 0); // today's file was read
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(4));
    f.env.clock().advance(5.0);
    QCOMPARE(seen, resets);
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(resets ? 1 : 4));
    QCOMPARE(queue::frmReset::isLoaded(), resets == 1);
    f.env.clock().advance(40.0); // never twice in one night
    QCOMPARE(seen, resets);
}

void TstStation::captionFollowsThePort_data() {
    QTest::addColumn<int>("comPort");
    QTest::addColumn<bool>("closeAfterOpen");
    QTest::addColumn<QString>("caption");
    QTest::newRow("connected") << 1 << false << QStringLiteral("Quintaro- Connected to COM2");
    QTest::newRow("disconnected") << 1 << true << QStringLiteral("Quintaro - Disconnected COM2");
    QTest::newRow("port that cannot open") << 6 << false << QStringLiteral("Quintaro - Disconnected COM7");
}

void TstStation::captionFollowsThePort() {
    QFETCH(int, comPort);
    QFETCH(bool, closeAfterOpen);
    QFETCH(QString, caption);
    StationFixture f;
    auto& w = win(*f.station);
    f.station->comm.ComPort = comPort;
    f.station->comm.OpenPort();
    if (closeAfterOpen) f.station->comm.ClosePort();
    f.station->SetCommStatu();
    QCOMPARE(w.windowTitle(), caption);
}

void TstStation::stopWithinFiveSecondsThenStartByHandPolls() {
    StationFixture f;
    qsizetype writtenAfterStop = -1;
    f.env.clock().schedule(2.0, [&] { f.station->cmdStop_Click(); });
    f.env.clock().schedule(3.0, [&] { f.station->Command4_Click(); }); // returns at the next Stop
    f.env.clock().schedule(4.0, [&] {
        QVERIFY(f.station->polling());
        QVERIFY(f.port->written().contains("\x02"
                                           "FFEE00"));
        QVERIFY(!win(*f.station).cmdSelectCom()->isEnabled());
        f.station->cmdStop_Click();
    });
    // The automatic start would have come at 5 s: it was cancelled, so the
    // loop the operator stopped stays stopped.
    f.env.clock().schedule(6.0, [&] {
        QVERIFY(!f.station->polling());
        writtenAfterStop = f.port->written().size();
    });
    f.env.clock().schedule(30.0, [&] {
        QVERIFY(!f.station->polling());
        QCOMPARE(f.port->written().size(), writtenAfterStop);
        QVERIFY(win(*f.station).cmdSelectCom()->isEnabled());
        win(*f.station).close();
    });
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QVERIFY(writtenAfterStop > 0);
}

void TstStation::startingNumberDialogStaysInFrontOfTheMainWindow() {
    StationFixture f; // no day file: the load resets the day
    bool mainShownAtReset = true;
    QObject::connect(f.station.get(), &station::Station::dayReset,
                     [&] { mainShownAtReset = win(*f.station).isVisible(); });
    f.env.clock().schedule(1.0, [&] {
        queue::frmReset* dlg = queue::frmReset::instance();
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QVERIFY(win(*f.station).isVisible());
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dlg));
        QVERIFY(dlg->windowHandle());
        QCOMPARE(dlg->windowHandle()->transientParent(), win(*f.station).windowHandle());
    });
    f.runMain();
    QVERIFY(!mainShownAtReset);
}

void TstStation::fiftySecondTickClearsMissedPollsAndSavesTheDay() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    win(*f.station); // no polling: only the timers run
    auto& missed = f.station->link.NoAnswer;
    missed = {0, 2, 1, 2, 0};
    f.env.clock().advance(49.9);
    QCOMPARE(missed[1], quint8(2));
    QVERIFY(!QFile::exists(f.env.path(queue::dayFileName(today))));
    f.env.clock().advance(0.2);
    const std::array<quint8, 5> cleared{0, 0, 1, 0, 0};
    QCOMPARE(missed, cleared);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)),
             queue::buildDayFile(f.station->queues, today, queue::LockLine{}));
    // Every 50 s, not once.
    missed[4] = 2;
    f.station->queues.KeyQueue[1].Next = 7;
    f.env.clock().advance(50.0);
    QCOMPARE(missed[4], quint8(0));
    QCOMPARE(f.env.readFile(queue::dayFileName(today)),
             queue::buildDayFile(f.station->queues, today, queue::LockLine{}));
}

void TstStation::dayFileThatCannotBeWrittenLeavesTheStationRunning() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    // Once the day is loaded, a folder stands where the day file belongs: every save fails.
    f.env.clock().schedule(1.0, [&] { QVERIFY(QDir(f.env.programDir()).mkdir(queue::dayFileName(today))); });
    qsizetype writtenAt60 = 0;
    f.env.clock().schedule(60.0, [&] { writtenAt60 = f.port->written().size(); });
    f.env.clock().schedule(160.0, [&] {
        QVERIFY(f.station->polling());
        QVERIFY(f.port->written().size() > writtenAt60); // still polling after three failed saves
        QVERIFY(f.station->tmrReSet.isActive());
        f.station->cmdExit_Click();
    });
    f.station->Main();
    QVERIFY(f.env.boxes().shown.isEmpty());
    QVERIFY(QFileInfo(f.env.path(queue::dayFileName(today))).isDir());
    QCOMPARE(f.ends, 1); // the failed save at exit does not stop the settings being written
    QCOMPARE(platform::settingsStore()->value(QStringLiteral("STARTUP/COMPORT")).toString(),
             QStringLiteral("1"));
}

void TstStation::clockTickPrintsOnceAndAFailedStepEndsTheTick_data() {
    QTest::addColumn<QString>("printTime");
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<int>("prints");
    QTest::addColumn<int>("soundChecks");
    // Three ticks, at 08:01:03, 08:01:08 and 08:01:13.
    QTest::newRow("print time now: once") << QStringLiteral("08:01") << false << 1 << 12;
    QTest::newRow("one-digit minute") << QStringLiteral("8:1") << false << 1 << 12;
    QTest::newRow("another time") << QStringLiteral("08:02") << false << 0 << 12;
    QTest::newRow("00:00 means none") << QStringLiteral("00:00") << false << 0 << 12;
    QTest::newRow("not a time: tick ends") << QStringLiteral("ab:cd") << false << 0 << 0;
    QTest::newRow("out of range: tick ends") << QStringLiteral("25:01") << false << 0 << 0;
    // A printout that fails is not marked done: the next tick tries again.
    QTest::newRow("printout fails: tick ends") << QStringLiteral("08:01") << true << 3 << 0;
}

void TstStation::clockTickPrintsOnceAndAFailedStepEndsTheTick() {
    QFETCH(QString, printTime);
    QFETCH(bool, printerFails);
    QFETCH(int, prints);
    QFETCH(int, soundChecks);
    StationFixture f(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 58)));
    struct Jobs : station::ClockTickJobs {
        QString time;
        bool fails = false;
        int reads = 0, printed = 0;
        QList<int> slotsChecked;
        QString printTime() override {
            ++reads;
            return time;
        }
        void printDailyStatistics() override {
            ++printed;
            if (fails) throw std::runtime_error("printer");
        }
        bool checkTimeSound(int slot, bool played) override {
            slotsChecked << slot;
            return !played; // fed back: the flags alternate
        }
    } jobs;
    jobs.time = printTime;
    jobs.fails = printerFails;
    f.station->setClockTickJobs(&jobs);
    const int& reads = jobs.reads;
    const int& printed = jobs.printed;
    const QList<int>& slotsChecked = jobs.slotsChecked;
    win(*f.station);
    f.env.clock().advance(15.5);
    QCOMPARE(reads, 3); // a failed tick leaves the timer ticking
    QCOMPARE(printed, prints);
    QCOMPARE(f.station->DayPrinted, !printerFails && prints == 1);
    QCOMPARE(slotsChecked.size(), soundChecks);
    if (soundChecks) {
        QCOMPARE(slotsChecked.mid(0, 4), (QList<int>{0, 2, 3, 1}));
        const std::array<bool, 4> afterThree{true, true, true, true};
        QCOMPARE(f.station->TimeSoundFlag, afterThree);
    }
    QVERIFY(f.station->tmrTime.isActive());
}

QTEST_MAIN(TstStation)
#include "tst_station.moc"
