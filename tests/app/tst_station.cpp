// The station's spine in virtual time: start-up, the day file, the day reset,
// Start and Stop, the midnight reset and the shut-down.
#include "support/FakeSerialPort.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include "queue/DayFile.h"
#include "queue/ui/SettingsWindows.h"
#include "queue/ui/frmReset.h"
#include "station/Station.h"
#include "station/ui/QtStationWindows.h"
#include "station/ui/frmMain.h"
#include "station/ui/frmOptions.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <optional>
#include <stdexcept>
#include <utility>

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

// The statistics printout and timed sounds as the clock tick reaches them,
// with the ways a tick is held up: a printout that takes its time, and a modal
// window opened while the print time is read.
struct FakeTickJobs : queue::ClockTickJobs {
    QString time = QStringLiteral("00:00"); // the print time
    bool fails = false;                     // the printout throws
    double printSeconds = 0;                // how long a printout keeps the tick
    QDateTime modalFrom, modalUntil;        // a modal window held open over that time
    queue::TimeValues times;                // the timed sounds
    int reads = 0;
    QList<QDateTime> printedAt, printEnds;
    QList<int> played;
    QList<QDateTime> playedAt;

    static QDateTime wall() { return platform::clock().wallNow(); }
    QString printTime() override {
        ++reads;
        if (modalFrom.isValid() && wall() >= modalFrom) {
            modalFrom = QDateTime();
            platform::delaySeconds(double(wall().msecsTo(modalUntil)) / 1000.0);
        }
        return time;
    }
    void printDailyStatistics() override {
        printedAt << wall();
        platform::delaySeconds(printSeconds);
        printEnds << wall();
        if (fails) throw std::runtime_error("printer");
    }
    const queue::TimeSettings& timeSettings() override { return times; }
    void playTimedSound(int slot) override {
        played << slot;
        playedAt << wall();
    }
};

// The next numbers of keys 1 and 2 in the day file of `date`, read as that
// day's own file; nothing when it is not one.
std::optional<std::pair<int, int>> keyNextsInDayFile(const TestEnv& env, const QDate& date) {
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    if (queue::loadDayFile(env.path(queue::dayFileName(date)), date, q, locks) != queue::LoadResult::Loaded)
        return std::nullopt;
    return std::pair<int, int>(q.KeyQueue[1].Next, q.KeyQueue[2].Next);
}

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

// Opens the port dialog from the menu (modal, as the operator does) and lets
// `operate` work it while it is open.
void inPortDialog(station::Station& s, const std::function<void(station::frmOptions&)>& operate) {
    QTimer::singleShot(0, [&] {
        station::frmOptions* d = station::frmOptions::instance();
        QVERIFY(d);
        operate(*d);
        if (d->isVisible()) d->CancelButton()->click();
    });
    s.nSelectPort_Click();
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
    void endOfSessionDuringAStartUpErrorWritesNothing();
    void noTimerTicksUnderAStartUpBox_data();
    void noTimerTicksUnderAStartUpBox();
    void endOfSessionBeforeTheWindowWritesNothing();
    void keyLocksClearedOnActivationUnlessKept();
    void exitWhilePollingWritesEverythingAndEnds();
    void positionStoredAtClose_data();
    void positionStoredAtClose();
    void dayResetsAtTheFirstTickOfAnotherDate_data();
    void dayResetsAtTheFirstTickOfAnotherDate();
    void heldUpTickResetsTheDayWhenItComes_data();
    void heldUpTickResetsTheDayWhenItComes();
    void saveBetweenMidnightAndTheResetWritesTheDayBefore_data();
    void saveBetweenMidnightAndTheResetWritesTheDayBefore();
    void minutesTakenByAHeldUpTickStillCount_data();
    void minutesTakenByAHeldUpTickStillCount();
    void captionFollowsThePort_data();
    void captionFollowsThePort();
    void lostPortIsOpenedAgainByStart_data();
    void lostPortIsOpenedAgainByStart();
    void failedOpenInThePortDialogKeepsOnePort_data();
    void failedOpenInThePortDialogKeepsOnePort();
    void keyLocksClearedWhenADialogClosesBackToTheMainWindow_data();
    void keyLocksClearedWhenADialogClosesBackToTheMainWindow();
    void stopWithinFiveSecondsThenStartByHandPolls();
    void startingNumberDialogStaysInFrontOfTheMainWindow();
    void fiftySecondTickClearsMissedPollsAndSavesTheDay();
    void dayFileThatCannotBeWrittenLeavesTheStationRunning();
    void failedWritesAtShutDownDoNotWait();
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

void TstStation::noTimerTicksUnderAStartUpBox_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");
    QTest::newRow("board table too long") << "table"
                                          << "Can't load VNI code table!";
    QTest::newRow("day file unreadable") << "day"
                                         << "Cannot read the day file";
}

// A box of the start-up's load that the operator leaves open for a minute:
// no timer ticks under it, so no clock tick resets the day that was never
// loaded, no count runs, and the start-up ends on its error, writing nothing.
void TstStation::noTimerTicksUnderAStartUpBox() {
    QFETCH(QString, fault);
    QFETCH(QString, box);
    StationFixture f;
    const QDate today(2026, 12, 13);
    if (fault == u"table") {
        f.env.writeFile(queue::dayFileName(today), dayFileWithTickets(today));
        f.env.writeFile("VNICode.mdx", QByteArray(229 * 3, 'a').replace(QByteArray("aaa"), "a\r\n"));
    } else {
        f.env.writeFile("VNICode.mdx", QByteArray());
        QVERIFY(QDir(f.env.programDir()).mkdir(queue::dayFileName(today)));
    }
    const QStringList before = QDir(f.env.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    struct WaitingBoxes : platform::MessageBoxService {
        QStringList shown;
        void show(const QString& text, const QString&, platform::MsgIcon) override {
            shown << text;
            platform::delaySeconds(60); // events and timers run while the box waits
        }
    } boxes;
    platform::setMessageBox(&boxes);
    FakeTickJobs jobs;
    f.station->setClockTickJobs(&jobs);
    int resets = 0;
    QObject::connect(f.station.get(), &station::Station::dayReset, [&] { ++resets; });
    LogCapture log;
    f.station->Main();
    platform::setMessageBox(&f.env.boxes());
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown[0].startsWith(box), qPrintable(boxes.shown[0]));
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.ender.status, 1);
    QCOMPARE(resets, 0);
    QCOMPARE(jobs.reads, 0);
    for (const LogCapture::Line& l : log.lines)
        QVERIFY2(l.category != u"quintaro.queue.clock" && !l.message.contains(u"day reset"),
                 qPrintable(l.message));
    QCOMPARE(QDir(f.env.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(f.env.clock().seconds(), 60.0);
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

void TstStation::dayResetsAtTheFirstTickOfAnotherDate_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("resets");
    // The first tick comes 5 s after the window is created. A start within
    // 00:00 keeps today's file it has just loaded.
    QTest::newRow("started 00:00:30, tick 00:00:35") << QTime(0, 0, 30) << 0;
    QTest::newRow("started 00:00:54, tick 00:00:59") << QTime(0, 0, 54) << 0;
    QTest::newRow("started 00:00:55, tick 00:01:00") << QTime(0, 0, 55) << 0;
    QTest::newRow("started 23:59:57, tick 00:00:02") << QTime(23, 59, 57) << 1;
}

void TstStation::dayResetsAtTheFirstTickOfAnotherDate() {
    QFETCH(QTime, start);
    QFETCH(int, resets);
    const QDate today(2026, 12, 13);
    StationFixture f(QDateTime(today, start));
    const QByteArray todays = dayFileWithTickets(today);
    f.env.writeFile(queue::dayFileName(today), todays);
    int seen = 0;
    QObject::connect(f.station.get(), &station::Station::dayReset, [&] { ++seen; });
    win(*f.station);
    QCOMPARE(seen, 0); // today's file was read
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(4));
    f.env.clock().advance(5.0);
    QCOMPARE(seen, resets);
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(resets ? 1 : 4));
    QCOMPARE(queue::frmReset::isLoaded(), resets == 1);
    f.env.clock().advance(50.0); // never twice in one night; the 50-second save has run
    QCOMPARE(seen, resets);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)), todays);
}

// A tick held up across midnight resets the day when it comes, and only then:
// until the reset every save writes the day before's numbers to the day
// before's file; the new day's file holds the new day's numbers only; the new
// day has its printout and its bells.
void TstStation::heldUpTickResetsTheDayWhenItComes_data() {
    QTest::addColumn<QString>("printTime");
    QTest::addColumn<double>("printSeconds");
    QTest::addColumn<QTime>("modalFrom");
    QTest::addColumn<QDateTime>("wallJump"); // where the wall clock is at 23:59:50 (a suspended PC)
    QTest::addColumn<QDateTime>("delayEnd");
    QTest::addColumn<QString>("bell");
    const QDate next(2026, 12, 14);
    QTest::newRow("printout from 23:59 to 00:01:08")
        << QStringLiteral("23:59") << 126.0 << QTime() << QDateTime() << QDateTime(next, QTime(0, 1, 8))
        << QStringLiteral("00:03");
    QTest::newRow("modal window from 23:59:55 to 00:01:30")
        << QStringLiteral("00:00") << 0.0 << QTime(23, 59, 55) << QDateTime()
        << QDateTime(next, QTime(0, 1, 30)) << QStringLiteral("00:03");
    QTest::newRow("suspended from 23:59:50 to 07:00")
        << QStringLiteral("00:00") << 0.0 << QTime() << QDateTime(next, QTime(7, 0, 0))
        << QDateTime(next, QTime(7, 0, 0)) << QStringLiteral("07:02");
    QTest::newRow("nothing holds the tick") << QStringLiteral("00:00") << 0.0 << QTime() << QDateTime()
                                            << QDateTime(next, QTime(0, 0, 0)) << QStringLiteral("00:03");
}

void TstStation::heldUpTickResetsTheDayWhenItComes() {
    QFETCH(QString, printTime);
    QFETCH(double, printSeconds);
    QFETCH(QTime, modalFrom);
    QFETCH(QDateTime, wallJump);
    QFETCH(QDateTime, delayEnd);
    QFETCH(QString, bell);
    const QDate day(2026, 12, 13), next(2026, 12, 14);
    StationFixture f(QDateTime(day, QTime(23, 58, 2)));
    f.env.writeFile(queue::dayFileName(day), dayFileWithTickets(day));
    FakeTickJobs jobs;
    jobs.time = printTime;
    jobs.printSeconds = printSeconds;
    if (modalFrom.isValid()) {
        jobs.modalFrom = QDateTime(day, modalFrom);
        jobs.modalUntil = delayEnd;
    }
    jobs.times.begin[1] = bell; // On Time's bell
    f.station->setClockTickJobs(&jobs);
    QList<QDateTime> resetsAt;
    bool newFileBeforeReset = false;
    QObject::connect(f.station.get(), &station::Station::dayReset, [&] {
        resetsAt << platform::clock().wallNow();
        newFileBeforeReset = QFile::exists(f.env.path(queue::dayFileName(next)));
    });
    win(*f.station);
    f.env.clock().schedule(100.0, [&] { // 23:59:42: a change not saved yet
        f.station->queues.KeyQueue[2].Next = 42;
    });
    if (wallJump.isValid()) f.env.clock().schedule(108.0, [&] { f.env.clock().setWall(wallJump); });
    f.env.clock().advance(100.0 + 18.0 + printSeconds + 90.0 + 300.0);

    QCOMPARE(resetsAt.size(), 1);
    QVERIFY(resetsAt[0] >= delayEnd);
    QVERIFY(resetsAt[0] <= delayEnd.addSecs(5));
    QVERIFY(!newFileBeforeReset);
    // The day before's file: its numbers, the last change included, under its own key.
    QCOMPARE(keyNextsInDayFile(f.env, day), std::make_pair(4, 42));
    // The new day's file: the new day's numbers only.
    QCOMPARE(keyNextsInDayFile(f.env, next), std::make_pair(1, 1));
    // The printout of the day before ran once; the new day's bell rang.
    QCOMPARE(jobs.printedAt.size(), printSeconds > 0 ? 1 : 0);
    QVERIFY(!f.station->clockTick.DayPrinted);
    QCOMPARE(jobs.played, QList<int>{2});
    QCOMPARE(jobs.playedAt[0].date(), next);
}

// The shut-down, the 50-second save and a save right after a change, between
// midnight and the first tick of the new day: the day before's numbers go to
// the day before's file, under its key; no file of the new day appears.
void TstStation::saveBetweenMidnightAndTheResetWritesTheDayBefore_data() {
    QTest::addColumn<int>("save");
    QTest::newRow("shut-down (SIGTERM)") << 0;
    QTest::newRow("50-second save") << 1;
    QTest::newRow("save after a change") << 2;
}

void TstStation::saveBetweenMidnightAndTheResetWritesTheDayBefore() {
    QFETCH(int, save);
    const QDate day(2026, 12, 13), next(2026, 12, 14);
    StationFixture f(QDateTime(day, QTime(23, 59, 52))); // ticks at 23:59:57 and 00:00:02
    f.env.writeFile(queue::dayFileName(day), dayFileWithTickets(day));
    win(*f.station);
    f.env.clock().advance(8.4); // 00:00:00.4
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(4));
    f.station->queues.KeyQueue[2].Next = 12;
    if (save == 0)
        f.station->endSession();
    else if (save == 1)
        f.station->tmrReset_Timer();
    else
        f.station->SaveNum();
    QVERIFY(!QFile::exists(f.env.path(queue::dayFileName(next))));
    QCOMPARE(keyNextsInDayFile(f.env, day), std::make_pair(4, 12));
}

// A bell or the printout due in a minute that a held-up tick took runs when
// the tick comes, the same day; a time that passed before the start does not.
void TstStation::minutesTakenByAHeldUpTickStillCount_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QString>("printTime");
    QTest::addColumn<double>("printSeconds");
    QTest::addColumn<QTime>("modalFrom");
    QTest::addColumn<QTime>("modalUntil");
    QTest::addColumn<QString>("bell");
    QTest::addColumn<int>("prints");
    QTest::addColumn<QTime>("bellAt"); // null: no bell
    QTest::newRow("bell during a long printout")
        << QTime(7, 58, 58) << QStringLiteral("07:59") << 90.0 << QTime() << QTime()
        << QStringLiteral("08:00") << 1 << QTime(8, 0, 33);
    QTest::newRow("printout and bell during a modal window")
        << QTime(16, 59, 50) << QStringLiteral("17:00") << 0.0 << QTime(16, 59, 55) << QTime(17, 1, 30)
        << QStringLiteral("17:01") << 1 << QTime(17, 1, 30);
    QTest::newRow("passed before the start") << QTime(8, 5, 0) << QStringLiteral("08:04") << 0.0 << QTime()
                                             << QTime() << QStringLiteral("08:00") << 0 << QTime();
}

void TstStation::minutesTakenByAHeldUpTickStillCount() {
    QFETCH(QTime, start);
    QFETCH(QString, printTime);
    QFETCH(double, printSeconds);
    QFETCH(QTime, modalFrom);
    QFETCH(QTime, modalUntil);
    QFETCH(QString, bell);
    QFETCH(int, prints);
    QFETCH(QTime, bellAt);
    const QDate day(2026, 12, 13);
    StationFixture f(QDateTime(day, start));
    FakeTickJobs jobs;
    jobs.time = printTime;
    jobs.printSeconds = printSeconds;
    if (modalFrom.isValid()) {
        jobs.modalFrom = QDateTime(day, modalFrom);
        jobs.modalUntil = QDateTime(day, modalUntil);
    }
    jobs.times.begin[2] = bell; // Off Time's bell
    f.station->setClockTickJobs(&jobs);
    win(*f.station);
    f.env.clock().advance(300.0);
    QCOMPARE(jobs.printedAt.size(), prints);
    QCOMPARE(jobs.played, bellAt.isValid() ? QList<int>{3} : QList<int>{});
    if (bellAt.isValid()) QCOMPARE(jobs.playedAt[0], QDateTime(day, bellAt));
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

// The port goes away while polling and comes back (or not); the operator
// presses Start, with or without Stop first.
void TstStation::lostPortIsOpenedAgainByStart_data() {
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("Start while the loop runs on the lost port") << false << true;
    QTest::newRow("Stop, then Start") << true << true;
    QTest::newRow("Start while the port is still gone") << false << false;
}

void TstStation::lostPortIsOpenedAgainByStart() {
    QFETCH(bool, stopFirst);
    QFETCH(bool, comesBack);
    StationFixture f;
    auto& w = win(*f.station);
    QString captionWhileGone, captionAfterStart;
    bool pollingAfterStart = false;
    qsizetype writtenAfterStart = 0;
    f.env.clock().schedule(6.0, [&] { f.port->vanish(); });
    f.env.clock().schedule(6.5, [&] {
        captionWhileGone = w.windowTitle();
        if (comesBack) f.port->reappear();
    });
    f.env.clock().schedule(7.0, [&] {
        if (stopFirst)
            f.station->cmdStop_Click(); // Main returns; Start is pressed after it
        else
            f.station->Command4_Click(); // returns at once: the loop goes on
    });
    f.env.clock().schedule(8.0, [&] {
        pollingAfterStart = f.station->polling();
        captionAfterStart = w.windowTitle();
        writtenAfterStart = f.port->written().size();
    });
    f.env.clock().schedule(9.0, [&] { f.station->cmdStop_Click(); });
    f.station->Main();
    if (stopFirst) f.station->Command4_Click(); // polls until the Stop at 9 s

    QCOMPARE(captionWhileGone, QStringLiteral("Quintaro - Disconnected COM2"));
    QVERIFY(pollingAfterStart);
    QCOMPARE(f.port->isOpen(), comesBack);
    QCOMPARE(captionAfterStart, comesBack ? QStringLiteral("Quintaro- Connected to COM2")
                                          : QStringLiteral("Quintaro - Disconnected COM2"));
    QCOMPARE(f.port->written().size() > writtenAfterStart, comesBack); // polling goes on over the port
    QCOMPARE(f.env.boxes().shown.size(), comesBack ? 0 : 1);
}

// COM 7 does not open. Whichever way the dialog then closes, the caption,
// Start, the dialog and the stored port agree on COM 2, the port it had.
void TstStation::failedOpenInThePortDialogKeepsOnePort_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Connect") << QStringLiteral("Connect");
    QTest::newRow("Check Communication") << QStringLiteral("Check");
}

void TstStation::failedOpenInThePortDialogKeepsOnePort() {
    QFETCH(QString, button);
    StationFixture f;
    auto& w = win(*f.station);
    int listAfterFailure = -1;
    inPortDialog(*f.station, [&](station::frmOptions& d) {
        d.cboPortNum()->setCurrentIndex(6);
        (button == QLatin1String("Connect") ? d.cmdCoDisConnect() : d.cmdCheckCummunication())->click();
        listAfterFailure = d.cboPortNum()->currentIndex();
    });
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QCOMPARE(f.env.boxes().shown[0].text, QStringLiteral("Can't open COM: 7"));
    QCOMPARE(listAfterFailure, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quintaro - Disconnected COM2"));
    QCOMPARE(f.station->comm.ComPort, 1);
    f.env.clock().schedule(1.0, [&] { f.station->cmdStop_Click(); });
    f.station->Command4_Click();
    QCOMPARE(f.port->openedCom(), 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quintaro- Connected to COM2"));
    QCOMPARE(f.env.boxes().shown.size(), 1);
}

// Offscreen no window system activates the main window again when a dialog
// closes; the locks are cleared all the same, unless they are kept.
void TstStation::keyLocksClearedWhenADialogClosesBackToTheMainWindow_data() {
    QTest::addColumn<int>("optLock");
    QTest::addColumn<Qt::CheckState>("lockAfter");
    QTest::newRow("cleared") << 0 << Qt::Unchecked;
    QTest::newRow("kept by Set / Reset") << 1 << Qt::Checked;
}

void TstStation::keyLocksClearedWhenADialogClosesBackToTheMainWindow() {
    QFETCH(int, optLock);
    QFETCH(Qt::CheckState, lockAfter);
    StationFixture f;
    const QDate today(2026, 12, 13);
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    locks.chkLock[1] = 1;
    locks.optLock = optLock;
    f.env.writeFile(queue::dayFileName(today), queue::buildDayFile(q, today, locks));
    auto& w = win(*f.station);
    w.showWindow();
    QCoreApplication::processEvents();
    QCOMPARE(w.chkLock(1)->checkState(), Qt::Checked);
    bool lockedWhileOpen = false;
    inPortDialog(*f.station, [&](station::frmOptions&) { lockedWhileOpen = w.chkLock(1)->isChecked(); });
    QCoreApplication::processEvents();
    QVERIFY(lockedWhileOpen);
    QCOMPARE(w.chkLock(1)->checkState(), lockAfter);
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
    const QString dayPath = f.env.path(queue::dayFileName(today));
    // Soon after the start, a folder stands where the day file belongs: every save fails.
    auto blockDayFile = [&] {
        QFile::remove(dayPath);
        QVERIFY(QDir(f.env.programDir()).mkdir(queue::dayFileName(today)));
    };
    f.env.clock().schedule(1.0, blockDayFile);
    auto boxTexts = [&] {
        QStringList t;
        for (const auto& b : f.env.boxes().shown)
            t << b.text.section(QLatin1Char('\n'), 0, 0);
        return t;
    };
    const QString notSaved =
        QStringLiteral("Cannot write the day file %1 (not a regular file).").arg(dayPath);
    const QString caption = QStringLiteral("Quintaro- Connected to COM2 - THE DAY IS NOT BEING SAVED");
    qsizetype writtenAt60 = 0;
    f.env.clock().schedule(60.0, [&] {
        writtenAt60 = f.port->written().size();
        // The first failed save told the operator, and the caption says so.
        QCOMPARE(boxTexts(), QStringList{notSaved});
        QCOMPARE(win(*f.station).windowTitle(), caption);
    });
    f.env.clock().schedule(160.0, [&] {
        QVERIFY(f.station->polling());
        QVERIFY(f.port->written().size() > writtenAt60); // still polling after three failed saves
        QVERIFY(f.station->tmrReSet.isActive());
        QCOMPARE(boxTexts(), QStringList{notSaved}); // told once, not at every save
        QCOMPARE(win(*f.station).windowTitle(), caption);
        // Saved again: the caption is the port's alone; failing again tells again.
        QVERIFY(QDir(dayPath).removeRecursively());
    });
    f.env.clock().schedule(210.0, [&] {
        QVERIFY(QFileInfo(dayPath).isFile());
        QCOMPARE(win(*f.station).windowTitle(), QStringLiteral("Quintaro- Connected to COM2"));
        blockDayFile();
    });
    f.env.clock().schedule(260.0, [&] {
        QCOMPARE(boxTexts(), (QStringList{notSaved, notSaved}));
        QCOMPARE(win(*f.station).windowTitle(), caption);
        f.station->cmdExit_Click();
    });
    f.station->Main();
    QCOMPARE(f.env.boxes().shown.size(), 2);
    QVERIFY(QFileInfo(dayPath).isDir());
    QCOMPARE(f.ends, 1); // the failed save at exit does not stop the settings being written
    QCOMPARE(platform::settingsStore()->value(QStringLiteral("STARTUP/COMPORT")).toString(),
             QStringLiteral("1"));
}

// A file that cannot be written during the shut-down is reported without
// waiting for anyone: the setup window's and the day file's boxes do not wait,
// the settings are still written and the program ends.
void TstStation::failedWritesAtShutDownDoNotWait() {
    StationFixture f;
    const QDate today(2026, 12, 13);
    f.windows.addSetupWindowCloser([] { queue::closeGroupWindows(); });
    win(*f.station);
    f.env.clock().advance(16.0); // the starting-number dialog has closed; the day file is saved at 50 s only
    queue::SearchGroups(1);      // the groups window is loaded, as by a routed call
    QVERIFY(QDir(f.env.programDir()).mkdir(QStringLiteral("groups.txt")));
    QFile::remove(f.env.path(queue::dayFileName(today)));
    QVERIFY(QDir(f.env.programDir()).mkdir(queue::dayFileName(today)));
    f.station->endSession();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.ender.status, 0);
    const auto& shown = f.env.boxes().shown;
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0].text.contains(QLatin1String("groups.txt")));
    QVERIFY(shown[1].text.startsWith(QLatin1String("Cannot write the day file")));
    for (const auto& b : shown)
        QVERIFY2(!b.waited, qPrintable(b.text));
    QVERIFY(platform::settingsStore()->contains(QStringLiteral("STARTUP/POSX")));
}

void TstStation::clockTickPrintsOnceAndAFailedStepEndsTheTick_data() {
    QTest::addColumn<QString>("printTime");
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<int>("prints");
    QTest::addColumn<bool>("bells");
    // Three ticks, at 08:01:03, 08:01:08 and 08:01:13; all four bells at 08:01.
    QTest::newRow("print time now: once") << QStringLiteral("08:01") << false << 1 << true;
    QTest::newRow("one-digit minute") << QStringLiteral("8:1") << false << 1 << true;
    QTest::newRow("another time") << QStringLiteral("08:02") << false << 0 << true;
    QTest::newRow("00:00 means none") << QStringLiteral("00:00") << false << 0 << true;
    // A print time that is no time prints nothing; the bells ring all the same.
    QTest::newRow("not a time") << QStringLiteral("ab:cd") << false << 0 << true;
    QTest::newRow("out of range") << QStringLiteral("25:01") << false << 0 << true;
    QTest::newRow("empty") << QString() << false << 0 << true;
    // A printout that fails is not marked done: the next tick tries again.
    QTest::newRow("printout fails: tick ends") << QStringLiteral("08:01") << true << 3 << false;
}

void TstStation::clockTickPrintsOnceAndAFailedStepEndsTheTick() {
    QFETCH(QString, printTime);
    QFETCH(bool, printerFails);
    QFETCH(int, prints);
    QFETCH(bool, bells);
    StationFixture f(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 58)));
    FakeTickJobs jobs;
    jobs.time = printTime;
    jobs.fails = printerFails;
    jobs.times.begin[0] = jobs.times.end[0] = jobs.times.begin[1] = QStringLiteral("08:01");
    jobs.times.begin[2] = QStringLiteral("8:01");
    f.station->setClockTickJobs(&jobs);
    win(*f.station);
    f.env.clock().advance(15.5);
    QCOMPARE(jobs.reads, 3); // a failed tick leaves the timer ticking
    QCOMPARE(jobs.printedAt.size(), prints);
    QCOMPARE(f.station->clockTick.DayPrinted, !printerFails && prints == 1);
    // Spare window begin, On Time, Off Time, spare window end; each once.
    QCOMPARE(jobs.played, bells ? (QList<int>{0, 2, 3, 1}) : QList<int>{});
    const std::array<bool, 4> flags{bells, bells, bells, bells};
    QCOMPARE(f.station->clockTick.TimeSoundFlag, flags);
    QVERIFY(f.station->tmrTime.isActive());
}

QTEST_MAIN(TstStation)
#include "tst_station.moc"
