#pragma once

#include <QByteArray>
#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace sim {

// The real station executable in a sandbox of its own: a temporary program
// folder as its working directory, temporary HOME and XDG_CONFIG_HOME, the
// offscreen platform, and a settings store that maps COM2 (the station's
// default port) to a device path of our choosing.
class StationProcess {
public:
    explicit StationProcess(const QString& executable);
    // A second station in the sandbox of `first`: the same program folder and settings store.
    StationProcess(const QString& executable, const StationProcess& first);
    ~StationProcess(); // kills the station if it still runs

    bool valid() const { return root_.isValid(); }
    QString programDir() const;
    QString settingsPath() const;
    // A unique path inside the sandbox, e.g. for the pseudo-terminal's symlink.
    QString sandboxPath(const QString& name) const;

    // Writes "[Ports]\nCOM<comNumber>=<devicePath>" to the settings store.
    bool mapPort(const QString& devicePath, int comNumber = 2);
    void writeProgramFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readProgramFile(const QString& name) const;
    bool programFileExists(const QString& name) const;
    void removeProgramFile(const QString& name) const;

    // Adds a variable to the environment of the next start().
    void setEnvironment(const QString& name, const QString& value) { extraEnv_.insert(name, value); }
    // From the next start() on, the station's stderr is `fd` (say, a pipe's
    // write end the test holds the other end of), no longer part of output().
    void setStandardError(int fd);
    bool start();
    double startTime() const { return startTime_; } // SimBus::steadySeconds() at start
    qint64 pid() const;
    bool isRunning() const;
    // SIGTERM, as the end of a session would send.
    void terminate();
    // Any signal, e.g. SIGHUP when the terminal the station runs in closes.
    void sendSignal(int sig);
    // SIGKILL: the station ends at once, whatever it is doing.
    void kill();
    // Forgets what the station has printed so far.
    void clearOutput();
    // Waits (processing events) until the station has ended.
    bool waitForExit(int ms);
    int exitCode() const { return proc_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return proc_.exitStatus(); }
    // Everything the station printed on stdout and stderr.
    QByteArray output();
    // CPU seconds (user + system) the station has used so far; -1 when unknown.
    double cpuSeconds() const;

    // "yymmddnum.txt" of `date`.
    static QString dayFileName(const QDate& date);
    // Processes events until cond() holds or `ms` pass; returns cond().
    static bool waitFor(const std::function<bool()>& cond, int ms);

private:
    QString root() const;

    QString executable_;
    QTemporaryDir root_;
    QString sharedRoot_; // the first station's sandbox, for a second station
    QProcessEnvironment extraEnv_;
    QProcess proc_;
    QByteArray output_;
    double startTime_ = 0;
};

} // namespace sim
