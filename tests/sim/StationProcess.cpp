/*
 * Runs the station executable as a child process in a temporary sandbox and lets a test control
 * its files, environment, signals, output and CPU use. The constructor creates the sandbox
 * folders. mapPort and the program-file helpers fill the sandbox before start(), which points HOME
 * and the XDG folders into it and records the start time. A second station built from a first
 * shares the first's sandbox through root(), so every path helper resolves there. Output collects
 * in output_ across calls, and waitFor keeps the event loop running while a test waits.
 */
#include "StationProcess.h"

#include "SimBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace sim {

namespace {

// The station is killed when the test goes, however it goes (a failed check,
// a crash, a time-out). Set at construction: a test that sets a child
// modifier of its own replaces it.
void dieWithTest(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace

StationProcess::StationProcess(const QString& executable) : executable_(executable) {
    QDir root(root_.path());
    // Every folder that start() points the environment at must exist before the station runs;
    // mkpath also creates config on the way to config/NORVELT.
    for (const char* d : {"program", "home", "config/NORVELT", "runtime"})
        root.mkpath(QString::fromLatin1(d));
    // The runtime folder is given owner-only permissions (0700), which is what XDG_RUNTIME_DIR is
    // expected to have; Qt warns about a runtime folder with looser permissions.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Merged channels put stderr into the stream that output() reads, unless setStandardError
    // sends it elsewhere.
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    dieWithTest(proc_);
}

// Paths resolve in the first station's sandbox through sharedRoot_. The first station must
// therefore outlive this one, because its QTemporaryDir deletes the folder when it is destroyed.
StationProcess::StationProcess(const QString& executable, const StationProcess& first)
    : executable_(executable), sharedRoot_(first.root()) {
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    dieWithTest(proc_);
}

QString StationProcess::root() const {
    // An empty sharedRoot_ marks a station that owns its sandbox.
    return sharedRoot_.isEmpty() ? root_.path() : sharedRoot_;
}

StationProcess::~StationProcess() {
    // Killing and then waiting keeps QProcess from being destroyed while its child runs; the wait
    // is capped at five seconds.
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
}

QString StationProcess::programDir() const {
    return QDir(root()).filePath(QStringLiteral("program"));
}

QString StationProcess::settingsPath() const {
    return QDir(root()).filePath(QStringLiteral("config/NORVELT/NORVELT.conf"));
}

QString StationProcess::sandboxPath(const QString& name) const {
    return QDir(root()).filePath(name);
}

bool StationProcess::mapPort(const QString& devicePath, int comNumber) {
    QFile f(settingsPath());
    // Truncating leaves exactly one mapping in the store: mapping COM2 to one path and then COM3
    // to another keeps only COM3.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(QStringLiteral("[Ports]\nCOM%1=%2\n").arg(comNumber).arg(devicePath).toUtf8());
    return true;
}

void StationProcess::writeProgramFile(const QString& name, const QByteArray& bytes) const {
    QFile f(QDir(programDir()).filePath(name));
    // A file that cannot be opened is simply not written, and the caller is not told.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray StationProcess::readProgramFile(const QString& name) const {
    QFile f(QDir(programDir()).filePath(name));
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool StationProcess::programFileExists(const QString& name) const {
    return QFile::exists(QDir(programDir()).filePath(name));
}

void StationProcess::removeProgramFile(const QString& name) const {
    QFile::remove(QDir(programDir()).filePath(name));
}

// fd must still be open in this process when start() runs, since the child duplicates it just
// before exec.
void StationProcess::setStandardError(int fd) {
    // Runs in the child after QProcess has set up its channels, just before exec.
    proc_.setChildProcessModifier([fd] { ::dup2(fd, STDERR_FILENO); });
}

bool StationProcess::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), sandboxPath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandboxPath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandboxPath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
    // Inserted last, so a variable from setEnvironment overrides the sandbox defaults above, HOME
    // included.
    env.insert(extraEnv_);
    proc_.setProcessEnvironment(env);
    // The working directory is the program folder that writeProgramFile and readProgramFile use.
    proc_.setWorkingDirectory(programDir());
    proc_.setProgram(executable_);
    proc_.setArguments({});
    // Taken before start(), so startTime() comes before anything the station sends.
    startTime_ = SimBus::steadySeconds();
    proc_.start();
    // True once the process runs within ten seconds; false when the executable cannot start.
    return proc_.waitForStarted(10000);
}

qint64 StationProcess::pid() const {
    return proc_.processId();
}

bool StationProcess::isRunning() const {
    return proc_.state() == QProcess::Running;
}

void StationProcess::terminate() {
    proc_.terminate();
}

void StationProcess::sendSignal(int sig) {
    // processId() is 0 when no process runs; the check keeps kill(0, sig) from signalling the
    // test's own process group.
    if (pid() > 0) ::kill(pid_t(pid()), sig);
}

void StationProcess::kill() {
    proc_.kill();
}

void StationProcess::clearOutput() {
    // Drains the bytes QProcess has already buffered, so a later output() does not bring them
    // back.
    if (proc_.state() != QProcess::NotRunning) proc_.readAll();
    output_.clear();
}

bool StationProcess::waitForExit(int ms) {
    return waitFor([this] { return proc_.state() == QProcess::NotRunning; }, ms);
}

QByteArray StationProcess::output() {
    // readAll consumes QProcess's buffer, so output_ keeps everything earlier calls read.
    output_.append(proc_.readAll());
    return output_;
}

double StationProcess::cpuSeconds() const {
    const qint64 p = pid();
    // A station that never started, or has ended, has no pid.
    if (p <= 0) return -1;
    // The scheduler's own count (nanoseconds on the CPU) of each thread still
    // running: far finer than the clock ticks of the process's stat line.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(p));
    double ns = 0;
    // Set when at least one thread's schedstat was read; only then is the summed total used.
    bool any = false;
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/schedstat")));
        if (!f.open(QIODevice::ReadOnly)) continue;
        bool ok = false;
        // The first blank-separated field of schedstat is the nanoseconds spent on the CPU.
        const double v = f.readAll().split(' ').value(0).toDouble(&ok);
        if (!ok) continue;
        ns += v;
        any = true;
    }
    if (any) return ns / 1e9;
    // Reached only when no schedstat file could be read.
    QFile f(QStringLiteral("/proc/%1/stat").arg(p));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold blanks) start at ") ";
    // utime and stime are fields 14 and 15 of the line.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    // Skipping the two characters ") " makes the list start at field 3 of the line. So fields[11]
    // is field 14 (utime) and fields[12] is field 15 (stime), both counted in clock ticks.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13) return -1;
    // sysconf(_SC_CLK_TCK) gives the clock ticks per second, which turns the tick counts into
    // seconds.
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

QString StationProcess::dayFileName(const QDate& date) {
    return date.toString(QStringLiteral("yyMMdd")) + QStringLiteral("num.txt");
}

bool StationProcess::waitFor(const std::function<bool()>& cond, int ms) {
    // A condition that already holds returns at once, without entering the event loop.
    if (cond()) return true;
    // Sleeps in the event loop between looks, so the waiting costs no CPU.
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer look;
    // Each 5 ms tick checks the condition and the deadline, so the wait can run past ms by up to
    // one tick.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (cond() || deadline.hasExpired()) loop.quit();
    });
    look.start(5);
    loop.exec();
    // Checked once more, so the result gives the condition's state at return, not just the reason
    // the loop quit.
    return cond();
}

} // namespace sim
