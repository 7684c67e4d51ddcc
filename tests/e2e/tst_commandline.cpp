// The station executable asked for its usage, its version, or given an option
// it does not know: it answers and ends at once, and writes nothing anywhere.
// The window grabber answers --help too, and writes only its pictures.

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
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        const QString usage = QStringLiteral("Usage: quintaro");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("help after a Qt option")
            << QStringList{"-platform", "offscreen", "--help"} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("quintaro 1.0\n")
                                   << QString();
        QTest::newRow("unknown long option")
            << QStringList{"--port=3"} << 2 << QString() << QStringLiteral("Unknown option 'port'");
        QTest::newRow("unknown short option")
            << QStringList{"-x"} << 2 << QString() << QStringLiteral("Unknown option 'x'");
        QTest::newRow("value given to --version")
            << QStringList{"--version=2"} << 2 << QString() << QStringLiteral("--help");
    }
    void answersAndEndsWithoutWriting() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        QDir root(sandbox.path());
        for (const char* d : {"program", "home", "config"})
            QVERIFY(root.mkpath(QString::fromLatin1(d)));

        QProcess station;
        QProcessEnvironment env = sandboxed(root);
        // No display: the answer needs none.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        station.setProcessEnvironment(env);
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
        if (stderrHas.isEmpty())
            QCOMPARE(err, QString());
        else
            QVERIFY2(err.contains(stderrHas), qPrintable(err));
        QCOMPARE(contents(sandbox.path()), (QStringList{"config", "home", "program"}));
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
