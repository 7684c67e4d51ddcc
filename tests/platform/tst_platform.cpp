#include "support/LinkedFile.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/Logging.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextLines.h"
#include "platform/Timer.h"
#include "platform/ui/LazyWindow.h"
#include "platform/ui/QtMessageBox.h"

#include <QApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <ctime>
#include <memory>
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
    void textEscapedForTheLog_data();
    void textEscapedForTheLog();
    void everyMessageBoxTextIsLogged();
    void boxesInsideTheBusTickAndTimersDoNotWait();
    void boxNotWaitedForIsShownOnceWhileItIsUp();
    void readNumber_data();
    void readNumber();
    void virtualTimersAndWaits();
    void timerStillInItsHandlerMissesItsTicks();
    void waitEndsWhenConditionTurnsTrue();
    void waitFollowsAMovedDeadline();
    void lazyWindowLoadsOnFirstUseAndSavesWhenItCloses();
    void realTimersNeverFireEarly();
    void textLines_data();
    void textLines();
    void quotedValue_data();
    void quotedValue();
    void regularFileReads_data();
    void regularFileReads();
    void settingsStoreThatIsNoFileIsNeitherReadNorReplaced();
    void atomicWriteReplacesWholeAndKeepsTheMode();
    void atomicWriteThroughALinkReplacesItsTarget_data();
    void atomicWriteThroughALinkReplacesItsTarget();
    void atomicWriteThroughALinkThatLeadsNowhereFails();
    void leftoverTemporariesOfDeadWritersAreRemoved();
    void oldSettingsLocksNeitherDelayNorBlockASave_data();
    void oldSettingsLocksNeitherDelayNorBlockASave();
    void settingsValuesAreTheTextInTheFile_data();
    void settingsValuesAreTheTextInTheFile();
    void settingsTextRoundTripsThroughQSettings();
    void handEditedSettingsReadAndSaveAsQSettings_data();
    void handEditedSettingsReadAndSaveAsQSettings();
    void settingsValuesWithBlanksSaveAndReadAsQSettings_data();
    void settingsValuesWithBlanksSaveAndReadAsQSettings();
    void settingsSaveThatWouldNotReadBackKeepsTheFile();
    void settingsSaveIsRefusedWhileAnotherHoldsTheStore_data();
    void settingsSaveIsRefusedWhileAnotherHoldsTheStore();
    void settingsStoreThatIsALinkStaysALink_data();
    void settingsStoreThatIsALinkStaysALink();
    void settingsStoreOfManyKeysReadsAndSavesInLinearTime();
    void settingsStoreIsTheOwnersAloneAndKeepsOthersSaves();
    void settingsStoreThatCannotBeReadIsNeverReplaced();
    void folderLockIsHeldOnceAndReleasedWithItsHolder();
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

void TstPlatform::atomicWriteThroughALinkReplacesItsTarget_data() {
    LinkedFile::addRows();
}

// A file that is a link stays one: the file at the end of its chain is
// replaced, keeping its mode, and no temporary is left in any folder.
void TstPlatform::atomicWriteThroughALinkReplacesItsTarget() {
    QFETCH(LinkedFile::Kind, kind);
    TestEnv env;
    QTemporaryDir elsewhere;
    const LinkedFile file(kind, env.path(QStringLiteral("261213num.txt")), elsewhere.path(), "old");
    QVERIFY2(file.changed().isEmpty(), qPrintable(file.changed()));
    const QByteArray target = QFile::encodeName(file.target);
    if (kind != LinkedFile::Kind::Dangling) QVERIFY(::chmod(target.constData(), 0640) == 0);
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray(100000, 'x')}) {
        QVERIFY(platform::writeFileAtomically(file.path, bytes));
        QVERIFY2(file.changed().isEmpty(), qPrintable(file.changed()));
        QCOMPARE(file.targetBytes(), bytes);
    }
    struct stat st {};
    QVERIFY(::stat(target.constData(), &st) == 0);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    QCOMPARE(int(st.st_mode & 0777), kind == LinkedFile::Kind::Dangling ? int(0666 & ~umask) : 0640);
    // An owner-only file behind a link is the owner's alone.
    QVERIFY(platform::writeFileAtomically(file.path, "secret", platform::FileAccess::OwnerOnly));
    QVERIFY(::stat(target.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(filesIn(QFileInfo(file.target).absolutePath()), QStringList{QStringLiteral("target.file")});
    QCOMPARE(filesIn(env.programDir()), QStringList{QStringLiteral("261213num.txt")});
}

// A link that leads to no file that can be written fails the save and is left as it is.
void TstPlatform::atomicWriteThroughALinkThatLeadsNowhereFails() {
    TestEnv env;
    const auto link = [&](const QString& text, const QString& name) {
        return ::symlink(QFile::encodeName(text).constData(),
                         QFile::encodeName(env.path(name)).constData()) == 0;
    };
    QVERIFY(link(QStringLiteral("self"), QStringLiteral("self")));
    QVERIFY(link(QStringLiteral("loop-b"), QStringLiteral("loop-a")));
    QVERIFY(link(QStringLiteral("loop-a"), QStringLiteral("loop-b")));
    // 41 links in a row, one more than a path may pass through.
    for (int i = 0; i < 41; ++i)
        QVERIFY(link(QStringLiteral("chain%1").arg(i + 1), QStringLiteral("chain%1").arg(i)));
    env.writeFile(QStringLiteral("chain41"), "end");
    QVERIFY(link(QStringLiteral("missing/file.txt"), QStringLiteral("into-missing-folder")));
    QVERIFY(QDir(env.programDir()).mkdir(QStringLiteral("folder")));
    QVERIFY(link(QStringLiteral("folder"), QStringLiteral("to-folder")));
    const QStringList before = filesIn(env.programDir());
    const QString loop = QString::fromLocal8Bit(strerror(ELOOP));
    const QList<std::pair<QString, QString>> cases{{"self", loop},
                                                   {"loop-a", loop},
                                                   {"chain0", loop},
                                                   {"into-missing-folder", strerror(ENOENT)},
                                                   {"to-folder", "not a regular file"}};
    for (const auto& [name, reason] : cases) {
        QString error;
        QVERIFY2(!platform::writeFileAtomically(env.path(name), "x", platform::FileAccess::Keep, &error),
                 qPrintable(name));
        QCOMPARE(error, reason);
    }
    QCOMPARE(filesIn(env.programDir()), before);
    QVERIFY(QFileInfo(env.path(QStringLiteral("self"))).isSymLink());
    QCOMPARE(env.readFile(QStringLiteral("chain41")), QByteArray("end"));
    QVERIFY(QDir(env.path(QStringLiteral("folder"))).isEmpty());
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

    // Beside the settings store: only the store's own copies whose writer has
    // ended; an installer's backup or any other look-alike stays.
    const QString folder = QFileInfo(platform::settingsFilePath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const QStringList storeKept{"NORVELT.conf", "NORVELT.conf.backup", "NORVELT.conf.QDrQzG",
                                "NORVELT.conf.lock",
                                QStringLiteral("NORVELT.conf.quintaro-tmp-%1-Qw12er").arg(live)};
    for (const QString& n :
         storeKept + QStringList{QStringLiteral("NORVELT.conf.quintaro-tmp-%1-aB3xYz").arg(dead)})
        QVERIFY(QFile(QDir(folder).filePath(n)).open(QIODevice::WriteOnly));
    QCOMPARE(platform::removeLeftoverSettingsCopies(), 1);
    QStringList storeExpected = storeKept;
    storeExpected.sort();
    QCOMPARE(filesIn(folder), storeExpected);

    // Beside the target of a link, in another folder: only that file's copies.
    QTemporaryDir elsewhere;
    const LinkedFile linked(LinkedFile::Kind::Relative, env.path(QStringLiteral("stair.txt")),
                            elsewhere.path());
    const QDir targetDir = QFileInfo(linked.target).dir();
    const QStringList linkedKept{QStringLiteral("target.file"),
                                 QStringLiteral("target.file.quintaro-tmp-%1-Qw12er").arg(live),
                                 QStringLiteral("other.txt.quintaro-tmp-%1-aB3xYz").arg(dead)};
    for (const QString& n :
         linkedKept + QStringList{QStringLiteral("target.file.quintaro-tmp-%1-aB3xYz").arg(dead)})
        QVERIFY(QFile(targetDir.filePath(n)).open(QIODevice::WriteOnly));
    QCOMPARE(platform::removeLeftoverTemporaries(env.programDir()), 1);
    QStringList linkedExpected = linkedKept;
    linkedExpected.sort();
    QCOMPARE(filesIn(targetDir.path()), linkedExpected);
}

void TstPlatform::oldSettingsLocksNeitherDelayNorBlockASave_data() {
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("held");
    QTest::newRow("empty lock and remover's lock") << QByteArray() << false;
    QTest::newRow("lock cut short") << QByteArray("12") << false;
    QTest::newRow("lock of a process that has ended")
        << QByteArray::number(deadPid()) + "\ntst_platform\n" + QSysInfo::machineHostName().toUtf8() + "\n"
        << false;
    QTest::newRow("lock held by a running process") << QByteArray() << true;
}

// Lock files of the store's earlier writer (QSettings) mean nothing now: a
// save neither waits for them nor fails, does not touch them, and leaves no
// lock or copy of its own.
void TstPlatform::oldSettingsLocksNeitherDelayNorBlockASave() {
    QFETCH(QByteArray, lock);
    QFETCH(bool, held);
    TestEnv env;
    const QString conf = platform::settingsFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(conf).absolutePath()));
    const QString lockPath = conf + QStringLiteral(".lock");
    std::unique_ptr<QLockFile> live;
    if (held) {
        live = std::make_unique<QLockFile>(lockPath);
        QVERIFY(live->tryLock(0));
    } else {
        for (const QString& p : {lockPath, lockPath + QStringLiteral(".rmlock")}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(lock);
        }
    }
    const QStringList before = filesIn(QFileInfo(conf).absolutePath());
    QElapsedTimer t;
    t.start();
    {
        auto s = platform::settingsStore();
        s->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("3"));
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
    }
    QVERIFY2(t.elapsed() < 1000, qPrintable(QStringLiteral("the save took %1 ms").arg(t.elapsed())));
    QCOMPARE(platform::settingsStore()->value(QStringLiteral("STARTUP/COMPORT")).toString(),
             QStringLiteral("3"));
    QStringList after = before;
    after << QStringLiteral("NORVELT.conf");
    after.sort();
    QCOMPARE(filesIn(QFileInfo(conf).absolutePath()), after);
}

void TstPlatform::settingsValuesAreTheTextInTheFile_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("Now=secret") << QStringLiteral("secret");
    QTest::newRow("comma, unquoted") << QByteArray("Now=abc,def") << QStringLiteral("abc,def");
    QTest::newRow("comma and blank, unquoted") << QByteArray("Now = abc, def ") << QStringLiteral("abc, def");
    QTest::newRow("quoted") << QByteArray("Now=\"abc,def\"") << QStringLiteral("abc,def");
    QTest::newRow("quoted blanks") << QByteArray("Now=\" a \"") << QStringLiteral(" a ");
    QTest::newRow("at sign") << QByteArray("Now=@Invalid()") << QStringLiteral("@Invalid()");
    QTest::newRow("damaged type") << QByteArray("Now=@ByteArray(") << QStringLiteral("@ByteArray(");
    QTest::newRow("doubled at sign") << QByteArray("Now=@@home") << QStringLiteral("@home");
    QTest::newRow("escapes") << QByteArray("Now=a\\\\b\\\"c\\x1\\t") << QStringLiteral("a\\b\"c\x01\t");
    QTest::newRow("unknown escape") << QByteArray("Now=a\\qb") << QStringLiteral("a\\qb");
    QTest::newRow("UTF-8") << QByteArray("Now=M\xe1\xba\xadt kh\xe1\xba\xa9u") << QStringLiteral("Mật khẩu");
    QTest::newRow("CR LF") << QByteArray("Now=x\r") << QStringLiteral("x");
    QTest::newRow("empty") << QByteArray("Now=") << QString();
}

void TstPlatform::settingsValuesAreTheTextInTheFile() {
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    TestEnv env;
    QVERIFY(QDir().mkpath(QFileInfo(env.settingsPath()).absolutePath()));
    QFile f(env.settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; a comment\n[STARTUP]\nCOMPORT=4\n\n[Password]\n" + line + "\n[Ports]\nCOM2=/dev/x\n");
    f.close();
    auto s = platform::settingsStore();
    QVERIFY(s->contains(QStringLiteral("Password/Now")));
    QCOMPARE(s->value(QStringLiteral("Password/Now")).toString(), text);
    QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT")).toString(), QStringLiteral("4"));
    s->beginGroup(QStringLiteral("Ports"));
    QCOMPARE(s->value(QStringLiteral("COM2")).toString(), QStringLiteral("/dev/x"));
    QVERIFY(!s->contains(QStringLiteral("COM3")));
    s->endGroup();
    QCOMPARE(s->childGroups(), (QStringList{"STARTUP", "Password", "Ports"}));
}

// What the store writes, QSettings reads as the same text, and the store
// reads back what it wrote.
void TstPlatform::settingsTextRoundTripsThroughQSettings() {
    TestEnv env;
    const QStringList texts{"plain",
                            "abc,def",
                            " blanks ",
                            "@at",
                            "@@two",
                            "a=b;c",
                            "quote\"back\\slash",
                            "tab\tnew\nline\x01"
                            "1",
                            "Mật khẩu 😀",
                            "pbkdf2-sha256$600000$c2FsdA==$a2V5+/=",
                            "",
                            "/dev/ttyUSB0"};
    platform::SettingsStore::Entries entries;
    for (int i = 0; i < texts.size(); ++i)
        entries.append({QStringLiteral("G%1/k%2").arg(i / 4).arg(i), texts[i]});
    entries.append({QStringLiteral("Sub/a b/c"), QStringLiteral("deep")});
    const QByteArray bytes = platform::SettingsStore::format(entries);
    QCOMPARE(platform::SettingsStore::parse(bytes), entries);
    const QString path = env.path(QStringLiteral("q.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QSettings q(path, QSettings::IniFormat);
    for (const auto& [key, text] : entries)
        QVERIFY2(q.value(key).toString() == text, qPrintable(key));
}

namespace {
using Values = QMap<QString, QString>;

// Every key and its text as QSettings reads `bytes` (from a file of its own,
// so no cached copy of an earlier read is used).
Values readByQSettings(const TestEnv& env, const QByteArray& bytes) {
    static int n = 0;
    const QString path = env.path(QStringLiteral("qsettings-%1.conf").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    f.close();
    QSettings q(path, QSettings::IniFormat);
    Values values;
    for (const QString& key : q.allKeys()) {
        const QVariant v = q.value(key);
        if (!v.isValid()) continue; // listed, but not in a form value() reaches
        values.insert(key, v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("<not a text>"));
    }
    return values;
}

Values readByStore(const QByteArray& bytes) {
    Values values;
    for (const auto& [key, text] : platform::SettingsStore::parse(bytes))
        values.insert(key, text);
    return values;
}

void writeStore(const TestEnv& env, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(env.settingsPath()).absolutePath()));
    QFile f(env.settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readStore(const TestEnv& env) {
    QFile f(env.settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void TstPlatform::handEditedSettingsReadAndSaveAsQSettings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");         // saved by the store
    QTest::addColumn<QString>("text");        // its new text; none removes the key
    QTest::addColumn<QByteArrayList>("kept"); // stand in the saved file as they are
    const QString posx = QStringLiteral("STARTUP/POSX");
    const QString com2 = QStringLiteral("Ports/COM2");
    QTest::newRow("CR-only line ends, another group saved")
        << QByteArray("[Ports]\rCOM2=/dev/x\r\r[STARTUP]\rPOSY=3\r") << posx << "10"
        << QByteArrayList{"[Ports]\rCOM2=/dev/x\r\r[STARTUP]\rPOSY=3\rPOSX=10\r"};
    QTest::newRow("CR LF line ends")
        << QByteArray("[STARTUP]\r\nPOSY=3\r\n\r\n[Ports]\r\nCOM2=/dev/x\r\n") << posx << "10"
        << QByteArrayList{"[STARTUP]\r\nPOSY=3\r\nPOSX=10\r\n\r\n[Ports]\r\nCOM2=/dev/x\r\n"};
    QTest::newRow("comment after a value, another key saved")
        << QByteArray("[Ports]\nCOM2=/dev/x ; the bus\n") << posx << "10"
        << QByteArrayList{"COM2=/dev/x ; the bus\n"};
    QTest::newRow("comment after a value, that value saved")
        << QByteArray("[Ports]\nCOM2 = /dev/x   ; the bus\nLPT1=/dev/lp0\n") << com2 << "/dev/y"
        << QByteArrayList{"COM2 = /dev/y   ; the bus\nLPT1=/dev/lp0\n"};
    QTest::newRow("semicolon between quotes") << QByteArray("[Ports]\nCOM2=\"/dev/x;1\" ; the bus\n") << posx
                                              << "10" << QByteArrayList{"COM2=\"/dev/x;1\" ; the bus\n"};
    QTest::newRow("comment lines, one with a quote, and a '#' line")
        << QByteArray("; written by hand\n[Ports]\n  ; old=\"x\nCOM2=/dev/x\n# COM3=/dev/y\n") << posx << "10"
        << QByteArrayList{"; written by hand\n[Ports]\n  ; old=\"x\nCOM2=/dev/x\n# COM3=/dev/y\n"};
    QTest::newRow("comment after a section name")
        << QByteArray("[Ports] ; the bus\nCOM2=/dev/x\n") << posx << "10"
        << QByteArrayList{"[Ports] ; the bus\nCOM2=/dev/x\n"};
    QTest::newRow("continued line") << QByteArray("[Ports]\nCOM2=/dev/\\\nx\nCOM3=/dev/y\n") << posx << "10"
                                    << QByteArrayList{"COM2=/dev/\\\nx\nCOM3=/dev/y\n"};
    QTest::newRow("continued line with blanks, CR LF")
        << QByteArray("[Ports]\r\nCOM2=/dev/ \\\r\n  x\r\nCOM3=/dev/y\r\n") << posx << "10"
        << QByteArrayList{"COM2=/dev/ \\\r\n  x\r\n"};
    QTest::newRow("continued line, CR only") << QByteArray("[Ports]\rCOM2=/dev/\\\rx\rCOM3=/dev/y\r") << posx
                                             << "10" << QByteArrayList{"COM2=/dev/\\\rx\rCOM3=/dev/y\r"};
    QTest::newRow("continued line saved")
        << QByteArray("[Ports]\nCOM2=/dev/\\\nx ; the bus\nCOM3=/dev/y\n") << com2 << "/dev/z"
        << QByteArrayList{"[Ports]\nCOM2=/dev/z ; the bus\nCOM3=/dev/y\n"};
    QTest::newRow("continued line ending in a comment line")
        << QByteArray("[Ports]\nCOM2=/dev/x\\\n; the bus\nCOM3=/dev/y\n") << posx << "10"
        << QByteArrayList{"COM2=/dev/x\\\n; the bus\n"};
    QTest::newRow("backslash at the end of the file")
        << QByteArray("[Ports]\nCOM2=/dev/x\\") << posx << "10" << QByteArrayList{"COM2=/dev/x\\"};
    QTest::newRow("backslash at the end of the file, a key added after it")
        << QByteArray("[Ports]\nCOM2=/dev/x\\") << QStringLiteral("Ports/COM3") << "/dev/y"
        << QByteArrayList{"COM2=/dev/x\\\n\nCOM3=/dev/y\n"};
    QTest::newRow("section without a name")
        << QByteArray("[]\nCOM2=/dev/x\n[Ports]\nCOM3=/dev/y\n") << com2 << "/dev/z"
        << QByteArrayList{"[]\nCOM2=/dev/x\n[Ports]\nCOM3=/dev/y\nCOM2=/dev/z\n"};
    QTest::newRow("line end between quotes") << QByteArray("[Password]\nNow=\"a\nb\"\n[Ports]\nCOM2=/dev/x\n")
                                             << posx << "10" << QByteArrayList{"Now=\"a\nb\"\n"};
    QTest::newRow("lines that are no value")
        << QByteArray("[Ports]\ngarbage\nCOM2=/dev/x\nCOM3;x=y\n[broken\nCOM4=/dev/z\n")
        << QStringLiteral("Ports/LPT1") << "/dev/lp1"
        << QByteArrayList{"[Ports]\ngarbage\nCOM2=/dev/x\nLPT1=/dev/lp1\nCOM3;x=y\n[broken\n"};
    QTest::newRow("bytes that are not UTF-8") << QByteArray("[Ports]\nCOM2=/dev/x\n\xff\xfe junk\n") << com2
                                              << "/dev/y" << QByteArrayList{"COM2=/dev/y\n\xff\xfe junk\n"};
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[Ports]\nCOM2=/dev/x\n") << posx << "10"
                                     << QByteArrayList{"\xef\xbb\xbf[Ports]\nCOM2=/dev/x\n"};
    QTest::newRow("group written twice, its key saved")
        << QByteArray("[Ports]\nCOM2=/dev/x\n[STARTUP]\nPOSX=1\n[Ports]\nCOM2=/dev/y\n") << com2 << "/dev/z"
        << QByteArrayList{"[STARTUP]\nPOSX=1\n[Ports]\nCOM2=/dev/z\n"};
    QTest::newRow("key written twice, removed")
        << QByteArray("[Ports]\nCOM2=/dev/x\n[STARTUP]\nPOSX=1\n[Ports]\nCOM2=/dev/y\n") << com2 << QString()
        << QByteArrayList{"[Ports]\n[STARTUP]\nPOSX=1\n[Ports]\n"};
    QTest::newRow("removed key goes, comments around it stay")
        << QByteArray("[Ports]\n; the bus\n  COM2=/dev/x ; main\n; the printer\nLPT1=/dev/lp1\n") << com2
        << QString() << QByteArrayList{"[Ports]\n; the bus\n; the printer\nLPT1=/dev/lp1\n"};
    QTest::newRow("new key joins its group")
        << QByteArray("[Ports]\nCOM2=/dev/x\n\n; start-up\n[STARTUP]\nPOSY=1\n")
        << QStringLiteral("Ports/COM3") << "/dev/y"
        << QByteArrayList{"[Ports]\nCOM2=/dev/x\nCOM3=/dev/y\n\n; start-up\n[STARTUP]\nPOSY=1\n"};
    QTest::newRow("new group after a last line without a line end")
        << QByteArray("; ports\n[Ports]\nCOM2=/dev/x") << posx << "10"
        << QByteArrayList{"; ports\n[Ports]\nCOM2=/dev/x\n\n[STARTUP]\nPOSX=10\n"};
}

// A file as an installer edits it by hand reads in the store as in QSettings;
// a save changes in it only the line of the key saved, and QSettings reads the
// saved file as before but for that key.
void TstPlatform::handEditedSettingsReadAndSaveAsQSettings() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, kept);
    TestEnv env;
    const Values before = readByQSettings(env, file);
    QVERIFY(!before.isEmpty());
    QCOMPARE(readByStore(file), before);
    writeStore(env, file);
    {
        auto s = platform::settingsStore();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(s->value(it.key()).toString(), it.value());
        if (text.isNull())
            s->remove(key);
        else
            s->setValue(key, text);
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
    }
    Values expected = before;
    if (text.isNull())
        expected.remove(key);
    else
        expected.insert(key, text);
    const QByteArray saved = readStore(env);
    QCOMPARE(readByQSettings(env, saved), expected);
    QCOMPARE(readByStore(saved), expected);
    for (const QByteArray& line : kept)
        QVERIFY2(saved.contains(line), saved.constData());
}

void TstPlatform::settingsValuesWithBlanksSaveAndReadAsQSettings_data() {
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, QChar>> blanks{{"no-break space", QChar(0x00A0)},
                                                      {"em space", QChar(0x2003)},
                                                      {"ideographic space", QChar(0x3000)},
                                                      {"tab", QChar(u'\t')},
                                                      {"space", QChar(u' ')}};
    for (const auto& [name, blank] : blanks) {
        QTest::addRow("%s after", name) << QStringLiteral("/dev/ttyUSB0") + blank;
        QTest::addRow("%s before", name) << blank + QStringLiteral("/dev/ttyUSB0");
        QTest::addRow("%s around and inside", name)
            << QString(2, blank) + QStringLiteral("a") + blank + QStringLiteral("b") + blank;
        QTest::addRow("%s alone", name) << QString(blank);
    }
}

// Only spaces and tabs are blanks to QSettings: a value that begins or ends
// with another Unicode blank saves and reads back as it is, and a value
// written by hand reads as QSettings reads it.
void TstPlatform::settingsValuesWithBlanksSaveAndReadAsQSettings() {
    QFETCH(QString, text);
    TestEnv env;
    const QString key = QStringLiteral("Ports/COM2");
    {
        auto s = platform::settingsStore();
        s->setValue(key, text);
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
    }
    QCOMPARE(platform::settingsStore()->value(key).toString(), text);
    QCOMPARE(readByQSettings(env, readStore(env)).value(key), text);
    // By hand: as it stands, quoted with blanks after, before a comment, after a quoted part.
    const QByteArray raw = text.toUtf8();
    const QByteArray file = "[Ports]\nCOM2=" + raw + "\nCOM3= \"" + raw + "\" \t\nCOM4=" + raw +
                            ";the bus\nCOM5=\" a \"" + raw + "\nCOM6=\\t" + raw + "\\x41" + raw + "\n";
    const Values byQSettings = readByQSettings(env, file);
    QCOMPARE(byQSettings.size(), 5);
    QCOMPARE(readByStore(file), byQSettings);
}

// A save whose file would not read back as meant leaves the file as it is: a
// quote left open at the end of a hand-edited file would take a group added
// after it into its value, and a store grown past the size limit would no
// longer be read.
void TstPlatform::settingsSaveThatWouldNotReadBackKeepsTheFile() {
    TestEnv env;
    struct Case {
        QByteArray file;
        QString text;
    };
    const QList<Case> cases{
        {"[Ports]\nCOM2=/dev/x\nnote \"open\n", QStringLiteral("10")},
        {"[Ports]\nCOM2=/dev/x\n" + QByteArray((1 << 20) - 100, ';') + '\n', QString(200, u'x')},
    };
    for (const Case& c : cases) {
        writeStore(env, c.file);
        auto s = platform::settingsStore();
        QCOMPARE(s->status(), QSettings::NoError);
        s->setValue(QStringLiteral("STARTUP/POSX"), c.text);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot write the settings .*kept")));
        s->sync();
        QCOMPARE(s->status(), QSettings::AccessError);
        QCOMPARE(readStore(env), c.file);
        // The change is kept, as QSettings keeps it, and made by the next save that can be made.
        QCOMPARE(s->value(QStringLiteral("STARTUP/POSX")).toString(), c.text);
        writeStore(env, "[Ports]\nCOM2=/dev/x\n");
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
        QCOMPARE(readByStore(readStore(env)),
                 (Values{{QStringLiteral("Ports/COM2"), QStringLiteral("/dev/x")},
                         {QStringLiteral("STARTUP/POSX"), c.text}}));
    }
}

void TstPlatform::settingsSaveIsRefusedWhileAnotherHoldsTheStore_data() {
    QTest::addColumn<bool>("byAnotherProcess");
    QTest::newRow("another lock of this process") << false;
    QTest::newRow("another process") << true;
}

// A save that cannot have the store to itself within its wait is not made
// (made anyway, it could undo the other save's changes): it is logged, and
// its changes are kept for the next save.
void TstPlatform::settingsSaveIsRefusedWhileAnotherHoldsTheStore() {
    QFETCH(bool, byAnotherProcess);
    TestEnv env;
    const QByteArray file("[STARTUP]\nCOMPORT=4\n");
    writeStore(env, file);
    const QString folder = QFileInfo(env.settingsPath()).absolutePath();
    std::unique_ptr<platform::FolderLock> lock;
    QProcess holder;
    if (byAnotherProcess) {
        // The shell locks the folder on its own descriptor and becomes `sleep`, which keeps it.
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9<\"$0\" && flock 9 && echo held && exec sleep 60"), folder});
        QVERIFY(holder.waitForReadyRead(5000));
    } else {
        lock = std::make_unique<platform::FolderLock>(folder);
        QCOMPARE(lock->state(), platform::FolderLock::State::Held);
    }
    platform::SettingsStore s(env.settingsPath(), 50);
    s.setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/dev/y"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "cannot write the settings .*: another save of it held its folder for 50 ms")));
    s.sync();
    QCOMPARE(s.status(), QSettings::AccessError);
    QCOMPARE(readStore(env), file);
    QCOMPARE(s.value(QStringLiteral("Ports/COM2")).toString(), QStringLiteral("/dev/y"));
    if (byAnotherProcess) {
        holder.kill();
        QVERIFY(holder.waitForFinished(5000));
    } else {
        lock.reset();
    }
    s.setValue(QStringLiteral("STARTUP/POSX"), QStringLiteral("10"));
    s.sync();
    QCOMPARE(s.status(), QSettings::NoError);
    QCOMPARE(readByStore(readStore(env)), (Values{{QStringLiteral("STARTUP/COMPORT"), QStringLiteral("4")},
                                                  {QStringLiteral("STARTUP/POSX"), QStringLiteral("10")},
                                                  {QStringLiteral("Ports/COM2"), QStringLiteral("/dev/y")}}));
}

void TstPlatform::settingsStoreThatIsALinkStaysALink_data() {
    LinkedFile::addRows();
}

// A store that is a link (kept on another disk, say) is a link after every
// save, and its target holds the values; a link to nothing reads as no store.
void TstPlatform::settingsStoreThatIsALinkStaysALink() {
    QFETCH(LinkedFile::Kind, kind);
    const bool dangling = kind == LinkedFile::Kind::Dangling;
    TestEnv env;
    QTemporaryDir elsewhere;
    const QString folder = QFileInfo(env.settingsPath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const LinkedFile store(kind, env.settingsPath(), elsewhere.path(), "[STARTUP]\nCOMPORT=4\n");
    {
        auto s = platform::settingsStore();
        QCOMPARE(s->status(), QSettings::NoError);
        QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("1")).toString(),
                 dangling ? QStringLiteral("1") : QStringLiteral("4"));
        s->setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/dev/ttyUSB0"));
        s->sync();
        QCOMPARE(s->status(), QSettings::NoError);
        QVERIFY2(store.changed().isEmpty(), qPrintable(store.changed()));
        // Saved when the object goes, as at shut-down.
        s->setValue(QStringLiteral("STARTUP/POSX"), QStringLiteral("10"));
    }
    QVERIFY2(store.changed().isEmpty(), qPrintable(store.changed()));
    Values expected{{QStringLiteral("Ports/COM2"), QStringLiteral("/dev/ttyUSB0")},
                    {QStringLiteral("STARTUP/POSX"), QStringLiteral("10")}};
    if (!dangling) expected.insert(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("4"));
    QCOMPARE(readByStore(store.targetBytes()), expected);
    QCOMPARE(platform::settingsStore()->value(QStringLiteral("STARTUP/POSX")).toString(),
             QStringLiteral("10"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(store.target).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("NORVELT.conf")});
}

namespace {
// A store of `groups` groups of 100 keys, key kN of group gG holding G.
QByteArray storeOfGroups(int groups) {
    QByteArray file;
    for (int g = 0; g < groups; ++g) {
        file += "[g" + QByteArray::number(g) + "]\n";
        for (int k = 0; k < 100; ++k)
            file += 'k' + QByteArray::number(k) + '=' + QByteArray::number(g) + '\n';
    }
    return file;
}

// The processor time this thread has used, in nanoseconds: unlike the time
// on the clock, it does not grow while other programs have the processor.
qint64 threadCpuNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The processor time of each step on a store, in nanoseconds.
struct StoreSteps {
    static constexpr int Count = 3;
    static constexpr const char* Names[Count] = {"reading the store", "saving three changes",
                                                 "reading the store again"};
    qint64 ns[Count] = {};
};

// Writes a store of `groups` groups, reads it, saves three changes in it
// (one value changed, one added in a middle group, one removed from the
// first) and reads it again, each step timed.
StoreSteps timeStoreSteps(const TestEnv& env, int groups) {
    writeStore(env, storeOfGroups(groups));
    StoreSteps steps;
    qint64 start = threadCpuNs();
    const auto step = [&](int i) {
        const qint64 now = threadCpuNs();
        steps.ns[i] = now - start;
        start = now;
    };
    auto s = platform::settingsStore();
    step(0);
    const QByteArray middle = 'g' + QByteArray::number(groups / 2);
    s->setValue(QString::fromLatin1(middle + "/k50"), QStringLiteral("x"));
    s->setValue(QString::fromLatin1(middle + "/new"), QStringLiteral("y"));
    s->remove(QStringLiteral("g0/k0"));
    start = threadCpuNs();
    s->sync();
    step(1);
    s = platform::settingsStore();
    step(2);
    return steps;
}
} // namespace

// The store's steps take a time that grows with its size, not with its
// square: on 100,000 keys (near the store's size limit) each takes at most
// six times twenty times what it takes on 5,000, as timed in this run (a
// linear store takes one to four times that, its larger data fitting the
// processor's caches less well), while a step quadratic in the keys takes
// twenty times more. The times are the processor time of this thread, so
// other programs that share the machine do not count, and the best of a few
// runs, so a moment when they crowd its caches does not either.
void TstPlatform::settingsStoreOfManyKeysReadsAndSavesInLinearTime() {
    TestEnv env;
    constexpr int SmallGroups = 50, LargeGroups = 1000, Growth = LargeGroups / SmallGroups, Runs = 3;
    constexpr qint64 Slack = 6;
    QVERIFY(storeOfGroups(LargeGroups).size() < (1 << 20));
    const auto best = [](StoreSteps& into, const StoreSteps& run) {
        for (int i = 0; i < StoreSteps::Count; ++i)
            into.ns[i] = into.ns[i] ? qMin(into.ns[i], run.ns[i]) : run.ns[i];
    };
    // A large store first, untimed, so that the memory every run needs is the process's already.
    timeStoreSteps(env, LargeGroups);
    StoreSteps small, large; // the best time of each step, on each size
    for (int run = 0; run < Runs; ++run) {
        // Small runs are cheap: twice as many.
        for (int i = 0; i < 2; ++i)
            best(small, timeStoreSteps(env, SmallGroups));
        best(large, timeStoreSteps(env, LargeGroups));
    }
    for (int i = 0; i < StoreSteps::Count; ++i)
        QVERIFY2(large.ns[i] <= Slack * Growth * small.ns[i],
                 qPrintable(QStringLiteral("%1 took %2 ms of the processor on %3 keys and %4 ms on %5: "
                                           "more than %6 times %7 times as long")
                                .arg(QLatin1String(StoreSteps::Names[i]))
                                .arg(large.ns[i] / 1e6, 0, 'f', 1)
                                .arg(LargeGroups * 100)
                                .arg(small.ns[i] / 1e6, 0, 'f', 2)
                                .arg(SmallGroups * 100)
                                .arg(Slack)
                                .arg(Growth)));
    // And the large store's save is right.
    auto s = platform::settingsStore();
    QCOMPARE(s->value(QStringLiteral("g999/k99")).toString(), QStringLiteral("999"));
    QCOMPARE(s->childGroups().size(), LargeGroups);
    QCOMPARE(s->value(QStringLiteral("g500/k50")).toString(), QStringLiteral("x"));
    QCOMPARE(s->value(QStringLiteral("g500/new")).toString(), QStringLiteral("y"));
    QVERIFY(!s->contains(QStringLiteral("g0/k0")));
    // "k0=0", "k50=500" -> "k50=x", "new=y"
    QCOMPARE(readStore(env).size(), storeOfGroups(LargeGroups).size() - 5 - 2 + 6);
}

void TstPlatform::settingsStoreIsTheOwnersAloneAndKeepsOthersSaves() {
    TestEnv env;
    const QByteArray conf = QFile::encodeName(env.settingsPath());
    struct stat st {};
    auto mode = [&](const QByteArray& p) {
        return ::stat(p.constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // Two objects read the store; each saves its own change: both stay.
    auto a = platform::settingsStore();
    auto b = platform::settingsStore();
    a->setValue(QStringLiteral("STARTUP/POSX"), QStringLiteral("10"));
    a->sync();
    QCOMPARE(mode(conf), 0600);
    QCOMPARE(mode(QFile::encodeName(QFileInfo(env.settingsPath()).absolutePath())), 0700);
    b->setValue(QStringLiteral("Password/Now"), QStringLiteral("x"));
    b.reset();
    a.reset();
    auto c = platform::settingsStore();
    QCOMPARE(c->value(QStringLiteral("STARTUP/POSX")).toString(), QStringLiteral("10"));
    QCOMPARE(c->value(QStringLiteral("Password/Now")).toString(), QStringLiteral("x"));
    // A store made readable by all before is the owner's alone after the next save.
    QVERIFY(::chmod(conf.constData(), 0644) == 0);
    c->setValue(QStringLiteral("STARTUP/POSY"), QStringLiteral("5"));
    c->sync();
    QCOMPARE(mode(conf), 0600);
}

void TstPlatform::settingsStoreThatCannotBeReadIsNeverReplaced() {
    TestEnv env;
    const QString conf = env.settingsPath();
    QVERIFY(QDir().mkpath(QFileInfo(conf).absolutePath()));
    QVERIFY(::mkfifo(QFile::encodeName(conf).constData(), 0600) == 0);
    {
        auto s = platform::settingsStore(); // does not hang on the FIFO
        QCOMPARE(s->status(), QSettings::AccessError);
        QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("1")).toString(),
                 QStringLiteral("1"));
        s->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("3"));
        s->sync();
        QCOMPARE(s->status(), QSettings::AccessError);
    }
    QVERIFY(QFileInfo(conf).exists() && !QFileInfo(conf).isFile());
    QCOMPARE(QDir(QFileInfo(conf).absolutePath())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"NORVELT.conf"});
}

// A folder is held by one holder at a time, however many times one process
// asks; the holder's end frees it; nothing is put in the folder.
void TstPlatform::folderLockIsHeldOnceAndReleasedWithItsHolder() {
    TestEnv env;
    using State = platform::FolderLock::State;
    {
        platform::FolderLock first(env.programDir());
        QCOMPARE(first.state(), State::Held);
        platform::FolderLock second(env.programDir());
        QCOMPARE(second.state(), State::HeldElsewhere);
        QVERIFY(!second.error().isEmpty());
        // Another process is refused as well.
        QProcess flock;
        flock.start(QStringLiteral("flock"),
                    {QStringLiteral("-n"), env.programDir(), QStringLiteral("true")});
        QVERIFY(flock.waitForFinished(5000));
        QVERIFY(flock.exitCode() != 0);
    }
    QCOMPARE(platform::FolderLock(env.programDir()).state(), State::Held);
    QCOMPARE(platform::FolderLock(env.path(QStringLiteral("missing"))).state(), State::Unavailable);
    QVERIFY(filesIn(env.programDir()).isEmpty());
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

// A handler that waits keeps its timer from firing inside the wait, as Qt's
// timers do: the ticks that fall meanwhile are missed, not run nested.
void TstPlatform::timerStillInItsHandlerMissesItsTicks() {
    TestEnv env;
    platform::Timer every1;
    QList<double> firedAt;
    connect(&every1, &platform::Timer::timeout, [&] {
        firedAt << env.clock().seconds();
        if (firedAt.size() == 1) platform::delaySeconds(3.5); // until 4.5: the ticks at 2, 3 and 4 are missed
    });
    every1.start(1000);
    env.clock().advance(6.0);
    QCOMPARE(firedAt, (QList<double>{1.0, 5.0, 6.0}));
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
}

void TstPlatform::quotedValue_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("both quotes") << QByteArray("\"0016\"") << QByteArray("0016");
    QTest::newRow("text around the quotes") << QByteArray("  \"ab\" tail") << QByteArray("ab");
    QTest::newRow("opening quote lost") << QByteArray("0016\"") << QByteArray("0016");
    QTest::newRow("opening quote lost, blanks kept") << QByteArray("  12    \"") << QByteArray("  12    ");
    QTest::newRow("closing quote lost") << QByteArray("\"0016") << QByteArray("0016");
    QTest::newRow("closing quote lost, text before") << QByteArray("x\"open") << QByteArray("open");
    QTest::newRow("no quotes") << QByteArray("bare") << QByteArray("bare");
    QTest::newRow("a lone quote") << QByteArray("\"") << QByteArray();
    QTest::newRow("empty value") << QByteArray("\"\"") << QByteArray();
    QTest::newRow("empty line") << QByteArray() << QByteArray();
}

void TstPlatform::quotedValue() {
    QFETCH(QByteArray, line);
    QTEST(platform::quotedValue(line), "value");
}

// What lies under a name decides what a reader gets; nothing blocks.
void TstPlatform::regularFileReads_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    using S = platform::FileBytes::State;
    QTest::newRow("regular file") << "file" << 100 << int(S::Read) << QByteArray("a\r\nb") << false;
    QTest::newRow("longer than the limit") << "file" << 2 << int(S::Read) << QByteArray("a\r") << true;
    QTest::newRow("exactly the limit") << "file" << 4 << int(S::Read) << QByteArray("a\r\nb") << false;
    QTest::newRow("empty file") << "empty" << 100 << int(S::Read) << QByteArray() << false;
    QTest::newRow("missing") << "missing" << 100 << int(S::Missing) << QByteArray() << false;
    QTest::newRow("dangling link") << "dangling" << 100 << int(S::Missing) << QByteArray() << false;
    QTest::newRow("folder") << "folder" << 100 << int(S::Unreadable) << QByteArray() << false;
    QTest::newRow("FIFO") << "fifo" << 100 << int(S::Unreadable) << QByteArray() << false;
    QTest::newRow("link to an endless device")
        << "zero" << 100 << int(S::Unreadable) << QByteArray() << false;
}

void TstPlatform::regularFileReads() {
    QFETCH(QString, kind);
    QFETCH(int, limit);
    TestEnv env;
    const QString path = env.path(QStringLiteral("f"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"file") env.writeFile(QStringLiteral("f"), "a\r\nb");
    if (kind == u"empty") env.writeFile(QStringLiteral("f"), "");
    if (kind == u"dangling") QVERIFY(symlink("nowhere", name.constData()) == 0);
    if (kind == u"folder") QVERIFY(QDir().mkdir(path));
    if (kind == u"fifo") QVERIFY(mkfifo(name.constData(), 0644) == 0);
    if (kind == u"zero") QVERIFY(symlink("/dev/zero", name.constData()) == 0);

    const platform::FileBytes got = platform::readRegularFile(path, limit);
    QTEST(int(got.state), "state");
    QTEST(got.bytes, "bytes");
    QTEST(got.cut, "cut");
    QCOMPARE(got.error.isEmpty(), !got.unreadable());

    // The line reader over the same file agrees and never blocks either.
    platform::RegularFile file(path);
    QCOMPARE(file.isOpen(), got.read());
    QCOMPARE(file.missing(), got.state == platform::FileBytes::State::Missing);
    if (file.isOpen()) {
        const platform::TextLines lines = platform::readTextLines(file, {.maxBytes = limit});
        QCOMPARE(lines.lines.join('|'), platform::splitTextLines(got.bytes, {}).lines.join('|'));
        QVERIFY(!lines.readFailed);
    }
}

// A FIFO under the store's name would hang QSettings in its open: the store
// reads nothing from it, and a save leaves it as it is.
void TstPlatform::settingsStoreThatIsNoFileIsNeitherReadNorReplaced() {
    TestEnv env;
    const QByteArray store = QFile::encodeName(env.settingsPath());
    QVERIFY(QDir().mkpath(QFileInfo(env.settingsPath()).absolutePath()));
    QVERIFY(mkfifo(store.constData(), 0644) == 0);
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("NORVELT.conf: a FIFO, not a regular file")));
        auto s = platform::settingsStore();
        QCOMPARE(s->unreadableReason(), QStringLiteral("a FIFO, not a regular file"));
        QCOMPARE(s->value(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("1")).toString(),
                 QStringLiteral("1"));
        s->setValue(QStringLiteral("STARTUP/COMPORT"), QStringLiteral("3"));
        s->sync();
        QVERIFY(s->status() != QSettings::NoError);
    }
    struct stat st;
    QVERIFY(stat(store.constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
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

void TstPlatform::textEscapedForTheLog_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineText");     // escapedText: bytes from the line or a file
    QTest::addColumn<QString>("operatorText"); // readableText: a box's text
    QTest::newRow("printable ASCII") << QStringLiteral(" 20012  ~") << QStringLiteral(" 20012  ~")
                                     << QStringLiteral(" 20012  ~");
    QTest::newRow("C0 and DEL") << QStringLiteral("1\x01\x1B\x7F\r\n")
                                << QStringLiteral("1\\x01\\x1B\\x7F\\x0D\\x0A")
                                << QStringLiteral("1\\x01\\x1B\\x7F\\x0D\\x0A");
    QTest::newRow("keypad bytes 80-FF")
        << QString::fromLatin1("\x80\x9B\xA0\xE2\xFF") << QStringLiteral("\\x80\\x9B\\xA0\\xE2\\xFF")
        << (QStringLiteral("\\x80\\x9B\\xA0") + QString::fromLatin1("\xE2\xFF"));
    QTest::newRow("Vietnamese") << QStringLiteral("Đã lưu") << QStringLiteral("\\u0110\\xE3 l\\u01B0u")
                                << QStringLiteral("Đã lưu");
    QTest::newRow("separators and format characters")
        << QStringLiteral("a\u2028b\u200Bc\uFEFF") << QStringLiteral("a\\u2028b\\u200Bc\\uFEFF")
        << QStringLiteral("a\\u2028b\\u200Bc\\uFEFF");
    QTest::newRow("beyond the first plane")
        << QStringLiteral("\U0001F600\U000E0001") << QStringLiteral("\\U0001F600\\U000E0001")
        << QStringLiteral("\U0001F600\\U000E0001");
    QTest::newRow("lone surrogates") << (QString(QChar(0xD800)) + QLatin1Char('x') + QChar(0xDC00))
                                     << QStringLiteral("\\uD800x\\uDC00")
                                     << QStringLiteral("\\uD800x\\uDC00");
    QTest::newRow("backslash") << QStringLiteral("a\\xFF") << QStringLiteral("a\\\\xFF")
                               << QStringLiteral("a\\\\xFF");
    QTest::newRow("empty") << QString() << QString() << QString();
}

// Text that carries the line's bytes (one character per byte) reads as the
// bytes do through escaped(): the byte FF as \xFF, never "ÿ" or a raw C1
// control. A box's text keeps what prints and escapes what does not.
void TstPlatform::textEscapedForTheLog() {
    QFETCH(QString, text);
    QTEST(platform::escapedText(text), "lineText");
    QTEST(platform::readableText(text), "operatorText");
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

// Code marked as run by the bus, the clock tick or a timer shows its boxes
// without waiting, however deep; a wait inside it serves events on their own
// terms: an operator's action there waits for its box, a timer there does not.
void TstPlatform::boxesInsideTheBusTickAndTimersDoNotWait() {
    TestEnv env;
    auto show = [](const char* what) { platform::showMessage(QString::fromLatin1(what)); };
    platform::Timer timer;
    timer.setSingleShot(true);
    connect(&timer, &platform::Timer::timeout, [&] { show("timer"); });
    show("operator");
    {
        platform::NoWaitingBoxes bus;
        show("bus");
        {
            platform::NoWaitingBoxes tick;
            show("nested");
        }
        show("bus after nested");
        // The handler waits for an answer; meanwhile the operator clicks, then a timer fires.
        env.clock().schedule(0.1, [&] { show("operator during the bus's wait"); });
        timer.start(200);
        platform::delaySeconds(0.3);
        show("bus after its wait");
    }
    show("operator after");
    platform::setBoxesWait(false); // shutting down
    show("shut-down");
    {
        platform::NoWaitingBoxes bus;
        platform::delaySeconds(0.1);
    }
    show("shut-down after a stretch");
    platform::setBoxesWait(true);
    show("operator at the end");

    QStringList seen;
    for (const auto& b : env.boxes().shown)
        seen << b.text + (b.waited ? QStringLiteral(": waited") : QStringLiteral(": not waited"));
    QCOMPARE(seen, (QStringList{"operator: waited", "bus: not waited", "nested: not waited",
                                "bus after nested: not waited", "operator during the bus's wait: waited",
                                "timer: not waited", "bus after its wait: not waited",
                                "operator after: waited", "shut-down: not waited",
                                "shut-down after a stretch: not waited", "operator at the end: waited"}));
}

// The real boxes: one shown without waiting stays up, and the same box again
// raises it instead of stacking a copy; another text, or the same once the
// first is closed, shows a box of its own.
void TstPlatform::boxNotWaitedForIsShownOnceWhileItIsUp() {
    platform::QtMessageBoxService boxes;
    const QString text = QStringLiteral("Cannot write the day file");
    auto up = [&](const QString& t) {
        QList<QMessageBox*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == t) out << b;
        return out;
    };
    for (int i = 0; i < 5; ++i)
        boxes.showWithoutWaiting(text, platform::appTitle(), platform::MsgIcon::Critical);
    QCOMPARE(up(text).size(), 1);
    boxes.showWithoutWaiting(QStringLiteral("Another"), platform::appTitle(), platform::MsgIcon::Critical);
    QCOMPARE(up(QStringLiteral("Another")).size(), 1);
    boxes.showWithoutWaiting(text, QStringLiteral("Other title"), platform::MsgIcon::Critical);
    QCOMPARE(up(text).size(), 2);
    for (QMessageBox* b : up(text))
        b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(up(text).isEmpty());
    boxes.showWithoutWaiting(text, platform::appTitle(), platform::MsgIcon::Critical);
    QCOMPARE(up(text).size(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TstPlatform)
#include "tst_platform.moc"
