#include "station/Station.h"
#include "station/frmMain.h"

#include "platform/ShutdownSignals.h"
#include "platform/ui/QtMessageBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("NORVELT"));
    QApplication::setApplicationName(QStringLiteral("Quintaro"));
    platform::QtMessageBoxService boxes;
    platform::setMessageBox(&boxes);

    station::Station station;
    // The end of a session closes the main window, so the whole shut-down runs.
    platform::installShutdownSignals([&station] {
        if (station.hasMainWindow())
            station.mainWindow().close();
        else
            station.endProgram();
    });
    station.Main();
    if (station.ended()) return 0;
    return app.exec();
}
