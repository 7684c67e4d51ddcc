// The station executable asked for its usage, its version, given an option or
// an argument it does not take, or started where it can reach no display: it
// answers and ends at once, and writes nothing anywhere. Qt's own options reach
// Qt in whatever form they are given. The window grabber answers --help too,
// and writes only its pictures.

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file and folder below `root`, relative to it, sorted.
QStringList contents(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// HOME and XDG_CONFIG_HOME in `root`, the other XDG folders under HOME.
QProcessEnvironment sandboxed(const QDir& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(v));
    return env;
}

// The sandbox's folders: the program folder, HOME and XDG_CONFIG_HOME.
bool makeFolders(const QDir& root) {
    for (const char* d : {"program", "home", "config"})
        if (!root.mkpath(QString::fromLatin1(d))) return false;
    return true;
}

// The sandbox's environment without a display, then `settings` ("NAME=value") on top.
QProcessEnvironment withoutDisplay(const QDir& root, const QStringList& settings) {
    QProcessEnvironment env = sandboxed(root);
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    for (const QString& s : settings)
        env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));
    return env;
}

// Runs `program` with `arguments` in `workDir`; false when it does not end by itself.
bool run(QProcess& p, const QString& program, const QStringList& arguments, const QString& workDir) {
    p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    if (p.waitForFinished(30000)) return true;
    p.kill();
    p.waitForFinished(5000);
    return false;
}

} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersAndEndsWithoutWriting_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // set over a sandbox without a display
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas"); // the whole of it when it starts with the program's name
        const QString usage = QStringLiteral("Usage: quintaro");
        const QStringList none;
        QTest::newRow("--help") << QStringList{"--help"} << none << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << none << 0 << usage << QString();
        QTest::newRow("help after a Qt option")
            << QStringList{"-platform", "offscreen", "--help"} << none << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << none << 0
                                   << QStringLiteral("quintaro 1.0\n") << QString();
        QTest::newRow("unknown long option")
            << QStringList{"--port=3"} << none << 2 << QString() << QStringLiteral("Unknown option 'port'");
        QTest::newRow("unknown short option")
            << QStringList{"-x"} << none << 2 << QString() << QStringLiteral("Unknown option 'x'");
        QTest::newRow("value given to --version")
            << QStringList{"--version=2"} << none << 2 << QString() << QStringLiteral("--help");
        // The station takes no arguments.
        const auto unexpected = [](const char* word) {
            return QStringLiteral(
                       "quintaro: Unexpected argument '%1'.\nTry 'quintaro --help' for more information.\n")
                .arg(QLatin1String(word));
        };
        QTest::newRow("an argument") << QStringList{"foo"} << none << 2 << QString() << unexpected("foo");
        QTest::newRow("two arguments")
            << QStringList{"foo", "bar"} << none << 2 << QString() << unexpected("foo");
        QTest::newRow("--version and an argument")
            << QStringList{"--version", "extra"} << none << 2 << QString() << unexpected("extra");
        QTest::newRow("an option after --")
            << QStringList{"--", "--help"} << none << 2 << QString() << unexpected("--help");
        QTest::newRow("Qt's option without its value") << QStringList{"-style"} << none << 2 << QString()
                                                       << QStringLiteral("option 'style' needs a value");
        QTest::newRow("Qt's switch with a value") << QStringList{"--reverse=1"} << none << 2 << QString()
                                                  << QStringLiteral("option 'reverse' takes no value");
        // No display: one line that says what was looked for, instead of Qt's abort.
        const auto noDisplay = [](const QString& x, const QString& wayland) {
            return QStringLiteral(
                       "quintaro: no display to show the station on: %1, %2, and neither QT_QPA_PLATFORM "
                       "nor -platform names a platform; \"-platform offscreen\" runs the station "
                       "without a display.\n")
                .arg(x, wayland);
        };
        const QString noX = QStringLiteral("DISPLAY is not set");
        const QString noWayland = QStringLiteral("WAYLAND_DISPLAY is not set");
        QTest::newRow("no display") << QStringList{} << none << 2 << QString() << noDisplay(noX, noWayland);
        QTest::newRow("an X display nobody serves")
            << QStringList{} << QStringList{"DISPLAY=:7193"} << 2 << QString()
            << noDisplay(QStringLiteral("the X display \":7193\" (DISPLAY) cannot be reached"), noWayland);
        QTest::newRow("-display nobody serves")
            << QStringList{"-display", ":7193"} << none << 2 << QString()
            << noDisplay(QStringLiteral("the X display \":7193\" (-display) cannot be reached"), noWayland);
        QTest::newRow("a Wayland display nobody serves")
            << QStringList{} << QStringList{"WAYLAND_DISPLAY=/nonexistent/wayland-0"} << 2 << QString()
            << noDisplay(noX,
                         QStringLiteral("the Wayland display \"/nonexistent/wayland-0\" (WAYLAND_DISPLAY) "
                                        "cannot be reached"));
        QTest::newRow("--help needs no display")
            << QStringList{"--help"} << QStringList{"DISPLAY=:7193"} << 0 << usage << QString();
    }
    void answersAndEndsWithoutWriting() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        QDir root(sandbox.path());
        QVERIFY(makeFolders(root));

        QProcess station;
        station.setProcessEnvironment(withoutDisplay(root, environment));
        // A station that started instead would never end by itself.
        QVERIFY2(run(station, QStringLiteral(QUINTARO_EXECUTABLE), arguments, root.filePath("program")),
                 "the station did not end");
        const QString out = QString::fromLocal8Bit(station.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(station.readAllStandardError());
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), status);
        if (stdoutHas.isEmpty())
            QCOMPARE(out, QString());
        else
            QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        if (stderrHas.isEmpty() || stderrHas.startsWith(u"quintaro: "))
            QCOMPARE(err, stderrHas);
        else
            QVERIFY2(err.contains(stderrHas), qPrintable(err));
        QCOMPARE(contents(sandbox.path()), (QStringList{"config", "home", "program"}));
    }

    // Qt's options in each form, or QT_QPA_PLATFORM, name the platform: the
    // station starts without a display (and without looking for one) and ends
    // normally on SIGTERM.
    void qtOptionsInEveryFormReachQt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        const QStringList none;
        QTest::newRow("-platform=offscreen") << QStringList{"-platform=offscreen"} << none;
        QTest::newRow("--platform=offscreen") << QStringList{"--platform=offscreen"} << none;
        QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << none;
        QTest::newRow("-platform offscreen, a display nobody serves")
            << QStringList{"-platform", "offscreen"} << QStringList{"DISPLAY=:7193"};
        QTest::newRow("QT_QPA_PLATFORM, a display nobody serves")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen", "DISPLAY=:7193"};
    }
    void qtOptionsInEveryFormReachQt() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        QDir root(sandbox.path());
        QVERIFY(makeFolders(root) && root.mkpath(QStringLiteral("config/NORVELT")));
        {
            QFile store(root.filePath(QStringLiteral("config/NORVELT/NORVELT.conf")));
            QVERIFY(store.open(QIODevice::WriteOnly));
            store.write("[Ports]\nCOM2=" + QFile::encodeName(root.filePath(QStringLiteral("no-such-port"))) +
                        '\n');
        }
        QProcess station;
        station.setProcessEnvironment(withoutDisplay(root, environment));
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.setWorkingDirectory(root.filePath(QStringLiteral("program")));
        station.start(QStringLiteral(QUINTARO_EXECUTABLE), arguments);
        QVERIFY(station.waitForStarted(10000));
        // Up: its day loaded, it has tried its port.
        QByteArray out;
        QDeadlineTimer deadline(20000);
        while (!out.contains("cannot open COM2") && station.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            station.waitForReadyRead(100);
            out += station.readAll();
        }
        QVERIFY2(out.contains("cannot open COM2"), out.constData());
        station.terminate();
        QVERIFY2(station.waitForFinished(15000), "the station did not end on SIGTERM");
        out += station.readAll();
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QVERIFY2(station.exitCode() == 0, out.constData());
    }

    // The usage names the program folder, the settings store where it is for
    // this user, and the switch for the logging.
    void usageSaysWhereThingsAre() {
        QTemporaryDir sandbox;
        const QDir root(sandbox.path());
        QProcess station;
        station.setProcessEnvironment(sandboxed(root));
        QVERIFY(run(station, QStringLiteral(QUINTARO_EXECUTABLE), {QStringLiteral("--help")}, root.path()));
        const QString out = QString::fromLocal8Bit(station.readAllStandardOutput());
        for (const QString& part :
             {QStringLiteral("working folder"), root.filePath(QStringLiteral("config/NORVELT/NORVELT.conf")),
              QStringLiteral("QT_LOGGING_RULES=\"quintaro.*.info=false\""), QStringLiteral("--version")})
            QVERIFY2(out.contains(part), qPrintable(part));
    }

    void grabberAnswersHelpAndDrawsIntoItsFolderOnly() {
        QTemporaryDir work, home;
        QVERIFY(work.isValid() && home.isValid());
        QProcess help, grab;
        help.setProcessEnvironment(sandboxed(QDir(home.path())));
        grab.setProcessEnvironment(sandboxed(QDir(home.path())));
        QVERIFY(run(help, QStringLiteral(QUINTARO_GRAB), {QStringLiteral("--help")}, work.path()));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().contains("outdir"));
        QVERIFY(contents(work.path()).isEmpty());

        QVERIFY(run(grab, QStringLiteral(QUINTARO_GRAB), {QStringLiteral("png")}, work.path()));
        QCOMPARE(grab.exitCode(), 0);
        const QStringList written = contents(work.path());
        QVERIFY(written.contains(QStringLiteral("png/frmOptions.png")));
        for (const QString& f : written) // the windows' own files stay in their own folder
            QVERIFY2(f == QLatin1String("png") || (f.startsWith("png/") && f.endsWith(".png")),
                     qPrintable(f));
    }
};

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
