// The station's spine in virtual time: start-up, the day file, the day reset,
// Start and Stop, the midnight reset and the shut-down.
#include "support/TestEnv.h"

#include "queue/DayFile.h"
#include "station/Station.h"
#include "station/frmMain.h"
#include "station/frmReset.h"

#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A port on which nobody answers; it opens only COM numbers that exist.
class SilentPort : public platform::SerialPort {
public:
    static inline QList<int> existing{2};
    static inline QByteArray written;
    bool open(int com, int) override { return open_ = existing.contains(com); }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void write(const QByteArray& b) override { written += b; }
    int bytesAvailable() const override { return 0; }
    int readByte() override { return -1; }
    void clearInput() override {}

private:
    bool open_ = false;
};

struct StationFixture {
    explicit StationFixture(const QDateTime& start = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0))) : env(start) {
        SilentPort::existing = {2};
        SilentPort::written.clear();
        platform::setSerialPortFactory([] { return std::make_unique<SilentPort>(); });
        station = std::make_unique<station::Station>();
        station->endProgram = [this] { ++ends; };
    }
    ~StationFixture() {
        station.reset();
        platform::setSerialPortFactory({});
    }
    // Runs Main; `stopAt` seconds later Stop ends the automatic polling so Main returns.
    void runMain(double stopAt = 8.0) {
        env.clock().schedule(stopAt, [this] { station->cmdStop_Click(); });
        station->Main();
    }
    TestEnv env;
    std::unique_ptr<station::Station> station;
    int ends = 0;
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
    void settingsAreReadWithDefaultsAndWrittenAtExit();
    void stopBeforeTheAutomaticStartCancelsIt();
    void startNeverRunsASecondLoop();
    void portThatCannotOpenGivesTheMessage();
    void midnightResetsOncePerNight();
    void missingVniTableFileIsCreatedAndTooLongOneEndsTheProgram();
    void keyLocksClearedOnActivationUnlessKept();
};

void TstStation::emptyFolderResetsTheDayAndAsksForTheStartingNumber() {
    StationFixture f;
    f.station->mainWindow();
    // The reset ran while the window was being created: the dialog is up first.
    QVERIFY(station::frmReset::isLoaded());
    QVERIFY(!f.station->mainWindow().isVisible());
    QCOMPARE(f.station->queues.TicketCount, qint16(1));
    QVERIFY(QFile::exists(f.env.path("VNICode.mdx")));
    f.env.clock().advance(15.5);
    QVERIFY(!station::frmReset::isLoaded());
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(1));
}

void TstStation::typedStartingNumberIsAppliedByTheCountdown() {
    StationFixture f;
    f.station->mainWindow();
    station::frmReset* dlg = station::frmReset::instance();
    QVERIFY(dlg);
    dlg->txtInput()->setText(QStringLiteral("100"));
    f.env.clock().advance(15.5);
    QVERIFY(!station::frmReset::isLoaded());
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
    QVERIFY(!station::frmReset::isLoaded());
    QCOMPARE(f.station->queues.KeyQueue[1].Next, qint16(4));
    f.station->mainWindow().close();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.env.readFile(queue::dayFileName(today)), file);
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
        f.station->mainWindow().move(40, 30);
        f.station->cmdExit_Click();
        QCOMPARE(f.ends, 1);
        auto s = platform::settingsStore();
        QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("1"));
        QCOMPARE(s->value(QStringLiteral("STARTUP/PORTSPEED")).toString(), QStringLiteral("5"));
        QCOMPARE(s->value(QStringLiteral("STARTUP/POSX")).toString(),
                 QString::number(f.station->mainWindow().leftTwips()));
        QVERIFY(s->contains(QStringLiteral("STARTUP/POSY")));
        QVERIFY(!f.station->comm.isOpen());
    }
}

void TstStation::stopBeforeTheAutomaticStartCancelsIt() {
    StationFixture f;
    f.station->mainWindow();
    f.env.clock().schedule(2.0, [&] { f.station->cmdStop_Click(); });
    // Nothing polls: after 30 s only the start-up wait is running (Start by hand ends it).
    f.env.clock().schedule(30.0, [&] {
        QVERIFY(!f.station->polling());
        QVERIFY(SilentPort::written.isEmpty());
        f.station->mainWindow().close();
    });
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QVERIFY(SilentPort::written.isEmpty());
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
    f.env.clock().schedule(9.0, [&] { f.station->cmdStop_Click(); });
    f.station->Main();
    QCOMPARE(depthSeen, 1);
    QVERIFY(!f.station->polling());
    QVERIFY(f.env.clock().seconds() >= 9.0);
    QVERIFY(SilentPort::written.contains("\x02" "FFEE00"));
}

void TstStation::portThatCannotOpenGivesTheMessage() {
    StationFixture f;
    SilentPort::existing = {};
    f.station->Main(); // the automatic Start fails and returns
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QCOMPARE(f.env.boxes().shown[0].text, QStringLiteral("ComPort can not open! Please select comport and press Start"));
    QCOMPARE(f.env.boxes().shown[0].title, QStringLiteral("Quintaro"));
    QVERIFY(!f.station->polling());
}

void TstStation::midnightResetsOncePerNight() {
    StationFixture f(QDateTime(QDate(2026, 12, 13), QTime(23, 58, 0)));
    f.env.writeFile(queue::dayFileName(QDate(2026, 12, 13)), dayFileWithTickets(QDate(2026, 12, 13)));
    f.station->mainWindow();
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
    for (int i = 0; i < 229; ++i) lines += "a\r\n";
    f.env.writeFile("VNICode.mdx", lines);
    f.station->Main();
    QCOMPARE(f.ends, 1);
    QCOMPARE(f.env.boxes().shown.size(), 1);
    QCOMPARE(f.env.boxes().shown[0].text, QStringLiteral("Can't load VNI code table!"));
    QCOMPARE(f.env.boxes().shown[0].title, QStringLiteral("Vare zozi re"));
    QCOMPARE(f.env.boxes().shown[0].icon, platform::MsgIcon::Information);
    QVERIFY(!f.station->mainWindow().isVisible());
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
    auto& w = f.station->mainWindow();
    QCOMPARE(w.chkLock(1)->checkState(), Qt::Checked); // kept: optLock is set
    w.optLock()->setCheckState(Qt::Unchecked);
    emit w.activated();
    QCOMPARE(w.chkLock(1)->checkState(), Qt::Unchecked);
    QCOMPARE(w.chkLock(2)->checkState(), Qt::Unchecked);
    QCOMPARE(f.station->cnt, qint16(5));
}

QTEST_MAIN(TstStation)
#include "tst_station.moc"
