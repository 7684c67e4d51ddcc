#include "app/App.h"
#include "app/CommandLine.h"

#include <QApplication>

int main(int argc, char** argv) {
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category} %{type}: %{message}"));
    QApplication::setOrganizationName(QStringLiteral("NORVELT"));
    QApplication::setApplicationName(QStringLiteral("Quintaro"));
    // Answered before the application exists: it needs no display, and
    // nothing is opened or written for --help, --version or a wrong option.
    if (const auto status = app::answerCommandLine(app::commandLineArguments(argc, argv))) return *status;
    QApplication application(argc, argv);
    app::App app;
    return app.run();
}
