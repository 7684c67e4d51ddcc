#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/TextLines.h"
#include "platform/Timer.h"
#include "platform/ui/LazyWindow.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A settings window that counts its loads and saves.
class CountingWindow : public platform::StationWindow {
public:
    static inline int loads = 0, saves = 0;
    void loadSettings() override { ++loads; }
    void saveSettings() override { ++saves; }
};
using Lazy = platform::LazyWindow<CountingWindow>;
} // namespace

class TstPlatform : public QObject {
    Q_OBJECT
private slots:
    void escapedForTheLog_data();
    void escapedForTheLog();
    void everyMessageBoxTextIsLogged();
    void readNumber_data();
    void readNumber();
    void virtualTimersAndWaits();
    void waitEndsWhenConditionTurnsTrue();
    void waitFollowsAMovedDeadline();
    void lazyWindowLoadsOnFirstUseAndSavesWhenItCloses();
    void realTimersNeverFireEarly();
    void textLines_data();
    void textLines();
    void atomicWriteReplacesWholeAndKeepsTheMode();
    void leftoverTemporariesOfDeadWritersAreRemoved();
    void staleSettingsLockDoesNotDelayASave_data();
    void staleSettingsLockDoesNotDelayASave();
    void liveSettingsLockIsKept();
};

namespace {
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The id of a process that has ended.
qint64 deadPid() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}
} // namespace

void TstPlatform::atomicWriteReplacesWholeAndKeepsTheMode() {
    TestEnv env;
    const QString path = env.path(QStringLiteral("261213num.txt"));
    QVERIFY(platform::writeFileAtomically(path, "first"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(platform::writeFileAtomically(path, QByteArray(100000, 'x')));
    QCOMPARE(env.readFile(QStringLiteral("261213num.txt")), QByteArray(100000, 'x'));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0640);
    QCOMPARE(filesIn(env.programDir()), QStringList{QStringLiteral("261213num.txt")});
    // A folder where the file belongs: refused, nothing left behind.
    QVERIFY(QDir(env.programDir()).mkdir(QStringLiteral("dir.txt")));
    QVERIFY(!platform::writeFileAtomically(env.path(QStringLiteral("dir.txt")), "x"));
    QCOMPARE(filesIn(env.programDir()), QStringList{QStringLiteral("261213num.txt")});
}

void TstPlatform::leftoverTemporariesOfDeadWritersAreRemoved() {
    TestEnv env;
    const QString dead = QString::number(deadPid());
    const QString live = QString::number(::getpid());
    const QStringList removed{QStringLiteral("261213num.txt.quintaro-tmp-%1-aB3xYz").arg(dead),
                              QStringLiteral("groups.txt.quintaro-tmp-%1-000000").arg(dead)};
    const QStringList kept{QStringLiteral("261213num.txt.quintaro-tmp-%1-Qw12er").arg(live), // still writing
                           QStringLiteral("261213num.txt"),
                           QStringLiteral("261213num.txt.aB3xYz"),                    // not ours
                           QStringLiteral("notes.quintaro-tmp-%1-abcde").arg(dead),   // five letters
                           QStringLiteral("notes.quintaro-tmp-%1-abcdefg").arg(dead), // seven
                           QStringLiteral("notes.quintaro-tmp-x-abcdef"),
                           QStringLiteral(".quintaro-tmp-%1-abcdef").arg(dead)}; // no name before
    for (const QString& n : removed + kept)
        env.writeFile(n, "data");
    QVERIFY(!platform::isAtomicTemporaryName(kept[1]));
    QVERIFY(platform::isAtomicTemporaryName(removed[0]));
    QCOMPARE(platform::removeLeftoverTemporaries(env.programDir()), 2);
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(filesIn(env.programDir()), expected);

    // The settings store's own copies, beside it.
    const QString folder = QFileInfo(platform::settingsFilePath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    for (const char* n : {"NORVELT.conf", "NORVELT.conf.QDrQzG", "NORVELT.conf.lock", "NORVELT.conf.abc",
                          "NORVELT.conf.ab-def", "other.conf.QDrQzG"})
        QVERIFY(QFile(QDir(folder).filePath(QString::fromLatin1(n))).open(QIODevice::WriteOnly));
    QCOMPARE(platform::removeLeftoverSettingsCopies(), 1);
    QCOMPARE(filesIn(folder), (QStringList{"NORVELT.conf", "NORVELT.conf.ab-def", "NORVELT.conf.abc",
                                           "NORVELT.conf.lock", "other.conf.QDrQzG"}));
}

void TstPlatform::staleSettingsLockDoesNotDelayASave_data() {
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("rmlockToo");
    QTest::newRow("empty lock") << QByteArray() << false;
    QTest::newRow("lock cut short") << QByteArray("12") << false;
    QTest::newRow("empty lock and remover's lock") << QByteArray() << true;
    QTest::newRow("lock of a process that has ended")
        << QByteArray::number(deadPid()) + "\ntst_platform\n" + QSysInfo::machineHostName().toUtf8() + "\n"
        << false;
}

// A kill during a settings save can leave QSettings' lock file behind; the
// next save must neither wait for it to age (30 s) nor fail.
void TstPlatform::staleSettingsLockDoesNotDelayASave() {
    QFETCH(QByteArray, lock);
    QFETCH(bool, rmlockToo);
    TestEnv env;
    const QString conf = platform::settingsFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(conf).absolutePath()));
    const QString lockPath = conf + QStringLiteral(".lock");
    QStringList locks{lockPath};
    if (rmlockToo) locks << lockPath + QStringLiteral(".rmlock");
    for (const QString& p : locks) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lock);
    }
    QElapsedTimer t;
    t.start();
    {
        auto s = platform::settingsStore();
        s->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("3"));
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
    }
    QVERIFY2(t.elapsed() < 5000, qPrintable(QStringLiteral("the save took %1 ms").arg(t.elapsed())));
    QCOMPARE(platform::settingsStore()->value(QStringLiteral("STARTUP/COMPORT")).toString(),
             QStringLiteral("3"));
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(!QFile::exists(lockPath + ".rmlock"));
}

// A lock whose owner is running is QSettings' to honour: it is not removed.
void TstPlatform::liveSettingsLockIsKept() {
    TestEnv env;
    const QString conf = platform::settingsFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(conf).absolutePath()));
    QLockFile held(conf + QStringLiteral(".lock"));
    QVERIFY(held.tryLock(0));
    platform::removeStaleSettingsLocks();
    QVERIFY(QFile::exists(conf + QStringLiteral(".lock")));
    held.unlock();
}

void TstPlatform::readNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "5" << 5;
    QTest::newRow("leading digits") << "12abc" << 12;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("fraction up") << "2.6" << 3;
    QTest::newRow("half to even 2") << "2.5" << 2;
    QTest::newRow("half to even 4") << "3.5" << 4;
    QTest::newRow("blanks") << "  7  " << 7;
}

void TstPlatform::readNumber() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(platform::readNumber(text), value);
}

void TstPlatform::virtualTimersAndWaits() {
    TestEnv env;
    platform::Timer every2, once5;
    int ticks = 0, shots = 0;
    connect(&every2, &platform::Timer::timeout, [&] { ++ticks; });
    connect(&once5, &platform::Timer::timeout, [&] { ++shots; });
    every2.start(2000);
    once5.setSingleShot(true);
    once5.start(5000);
    env.clock().advance(10.0);
    QCOMPARE(ticks, 5);
    QCOMPARE(shots, 1);
    QVERIFY(!once5.isEnabled());
    // A wait inside the test moves virtual time and runs the timers due meanwhile.
    platform::delaySeconds(4.0);
    QCOMPARE(ticks, 7);
    QCOMPARE(env.clock().seconds(), 14.0);
}

void TstPlatform::waitEndsWhenConditionTurnsTrue() {
    TestEnv env;
    bool flag = false;
    env.clock().schedule(0.1, [&] { flag = true; });
    const double t0 = env.clock().seconds();
    platform::clock().waitUntil([&] { return t0 + 0.25; }, [&] { return flag; });
    QCOMPARE(env.clock().seconds() - t0, 0.1);
}

void TstPlatform::waitFollowsAMovedDeadline() {
    TestEnv env;
    double deadline = 0.25;
    env.clock().schedule(0.2, [&] { deadline = env.clock().seconds() + 0.25; });
    platform::clock().waitUntil([&] { return deadline; }, [] { return false; });
    QCOMPARE(env.clock().seconds(), 0.45);
}

void TstPlatform::lazyWindowLoadsOnFirstUseAndSavesWhenItCloses() {
    TestEnv env;
    Lazy::unload(); // nothing there: nothing created, nothing saved
    QVERIFY(!Lazy::isLoaded());
    QCOMPARE(CountingWindow::loads + CountingWindow::saves, 0);

    CountingWindow& first = Lazy::get(); // created hidden and loaded
    QVERIFY(Lazy::isLoaded());
    QVERIFY(!first.isVisible());
    QCOMPARE(&Lazy::get(), &first); // one instance
    QCOMPARE(CountingWindow::loads, 1);

    first.show();
    first.reject(); // Cancel, OK or the close box: saved once, then gone
    QCOMPARE(CountingWindow::saves, 1);
    QVERIFY(!Lazy::isLoaded());

    Lazy::get(); // the next use loads the file again
    QCOMPARE(CountingWindow::loads, 2);
    Lazy::unload(); // closing a hidden window saves it too
    QCOMPARE(CountingWindow::saves, 2);
    QVERIFY(!Lazy::isLoaded());
}

// On the system clock a timer's ticks come no earlier than its interval:
// the 5-second start and the 15-second countdown depend on it.
void TstPlatform::realTimersNeverFireEarly() {
    platform::setClock(nullptr);
    platform::Timer timer;
    QList<double> ticks; // seconds since the start
    double start = 0;
    QObject::connect(&timer, &platform::Timer::timeout,
                     [&] { ticks << platform::clock().seconds() - start; });
    start = platform::clock().seconds();
    timer.start(250);
    platform::clock().waitUntil([] { return std::numeric_limits<double>::infinity(); },
                                [&] { return ticks.size() >= 4; });
    timer.stop();
    // A late tick may shorten the next gap; no tick comes before its due time.
    for (int n = 0; n < ticks.size(); ++n)
        QVERIFY2(ticks[n] >= 0.25 * (n + 1) - 0.0005,
                 qPrintable(QStringLiteral("tick %1 after %2 s").arg(n + 1).arg(ticks[n])));
}

void TstPlatform::textLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxKept");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QList<bool>>("cut");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<bool>("unterminated");
    const int any = 1 << 30;
    QTest::newRow("CR LF, CR, LF, last without end")
        << QByteArray("a\r\nb\rc\nd") << any << any << any << QByteArrayList{"a", "b", "c", "d"}
        << QList<bool>{false, false, false, false} << false << true;
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\nx\r\n") << any << any << any << QByteArrayList{"", "", "x"}
        << QList<bool>{false, false, false} << false << false;
    QTest::newRow("line limit") << QByteArray("1\n2\n3\n") << 2 << any << any << QByteArrayList{"1", "2"}
                                << QList<bool>{false, false} << false << false;
    QTest::newRow("long line kept short")
        << QByteArray("abcdef\nxy\n") << 10 << 3 << any << QByteArrayList{"abc", "xy"}
        << QList<bool>{true, false} << false << false;
    QTest::newRow("byte limit inside a line")
        << QByteArray("ab\ncdef\n") << 10 << any << 5 << QByteArrayList{"ab", "cd"}
        << QList<bool>{false, false} << true << true;
    QTest::newRow("quoted values") << QByteArray("\"x\"\r\n") << 10 << any << any << QByteArrayList{"\"x\""}
                                   << QList<bool>{false} << false << false;
}

// Files are split the same whether read from a device in pieces or from bytes.
void TstPlatform::textLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(int, maxKept);
    QFETCH(int, maxBytes);
    const platform::LineLimits limits{maxLines, maxKept, maxBytes};
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    for (const platform::TextLines& got :
         {platform::readTextLines(buffer, limits), platform::splitTextLines(bytes, limits)}) {
        QTEST(QByteArrayList(got.lines), "lines");
        QTEST(got.cut, "cut");
        QTEST(got.byteLimitReached, "limit");
        QTEST(got.lastUnterminated, "unterminated");
    }
    QCOMPARE(platform::quotedValue("  \"ab\" tail"), QByteArray("ab"));
    QCOMPARE(platform::quotedValue("x\"open"), QByteArray("open"));
    QCOMPARE(platform::quotedValue("bare"), QByteArray("bare"));
}

void TstPlatform::escapedForTheLog_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("printable") << QByteArray("0102 FF ~!") << QStringLiteral("0102 FF ~!");
    QTest::newRow("frame ends") << QByteArray("\x02"
                                              "01\x03")
                                << QStringLiteral("\\x0201\\x03");
    QTest::newRow("line ends and NUL") << QByteArray("a\r\n\0b", 5) << QStringLiteral("a\\x0D\\x0A\\x00b");
    QTest::newRow("8-bit and DEL") << QByteArray("\x7f\x80\xff") << QStringLiteral("\\x7F\\x80\\xFF");
    QTest::newRow("backslash") << QByteArray("a\\x41") << QStringLiteral("a\\\\x41");
    QTest::newRow("empty") << QByteArray() << QString();
}

// Bytes from the line or a file never put raw control bytes into a log line,
// and the escaped form cannot be mistaken for bytes that look like an escape.
void TstPlatform::escapedForTheLog() {
    QFETCH(QByteArray, bytes);
    QTEST(platform::escaped(bytes), "logged");
}

// The box's text is logged as one info line, on or off a display; Unicode text
// stays readable and its line ends stay on the line.
void TstPlatform::everyMessageBoxTextIsLogged() {
    TestEnv env;
    LogCapture log;
    platform::showMessage(QStringLiteral("ComPort can not open!"));
    platform::showMessage(QStringLiteral("Đã lưu\nxong"), QStringLiteral("Lưu"), platform::MsgIcon::Critical);
    QCOMPARE(env.boxes().shown.size(), 2);
    QCOMPARE(log.messages(QtInfoMsg, QStringLiteral("quintaro.platform.messagebox")),
             (QStringList{QStringLiteral("message box Quintaro: ComPort can not open!"),
                          QStringLiteral("message box Lưu: Đã lưu\\x0Axong")}));
}

QTEST_MAIN(TstPlatform)
#include "tst_platform.moc"
