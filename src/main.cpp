#include "app/App.h"
#include "app/CommandLine.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A pipe whose reader has gone (a log piped to a program that ended, a
    // printer FIFO whose spooler went away) fails the write with EPIPE, which
    // each writer handles; the signal would end the station instead.
    std::signal(SIGPIPE, SIG_IGN);
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category} %{type}: %{message}"));
    QApplication::setOrganizationName(QStringLiteral("NORVELT"));
    QApplication::setApplicationName(QStringLiteral("Quintaro"));
    // Answered before the application exists: it needs no display, and
    // nothing is opened or written for --help, --version or a wrong option.
    app::CommandLine commandLine(argc, argv);
    if (const auto status = commandLine.answer()) return *status;
    QApplication application(commandLine.qtArgc(), commandLine.qtArgv());
    app::App app;
    return app.run();
}
