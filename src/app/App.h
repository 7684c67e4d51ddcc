#pragma once

#include "app/Engine.h"
#include "platform/FolderLock.h"
#include "platform/ui/QtMessageBox.h"
#include "station/ProgramEnd.h"
#include "station/Station.h"
#include "station/ui/QtStationWindows.h"

#include <memory>

namespace app {

// The one place that builds the station's objects and wires them together:
// the real message boxes, the windows, the station, the end of the program,
// the shut-down signals and the lock that keeps one station per program folder. main() makes one and runs it.
class App : private station::ProgramEnd {
public:
    App();
    ~App() override;

    // Runs start-up and then the event loop; returns the exit status.
    int run();

    station::Station& station() { return station_; }
    station::QtStationWindows& windows() { return windows_; }

private:
    // Everything is written: leave at once, as the station always has.
    void endProgram(int status) override;
    // Another station holds the program folder: say so and end, having done nothing.
    int refuseSecondStation();

    platform::QtMessageBoxService boxes_;
    station::QtStationWindows windows_;
    station::Station station_;
    Engine engine_;
    std::unique_ptr<platform::FolderLock> folderLock_;
};

} // namespace app
