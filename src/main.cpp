#include "app/App.h"

#include <QApplication>

int main(int argc, char** argv) {
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category} %{type}: %{message}"));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("NORVELT"));
    QApplication::setApplicationName(QStringLiteral("Quintaro"));
    app::App app;
    return app.run();
}
