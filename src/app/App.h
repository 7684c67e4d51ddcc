#pragma once

#include "app/Engine.h"
#include "platform/ui/QtMessageBox.h"
#include "station/ProgramEnd.h"
#include "station/Station.h"
#include "station/ui/QtStationWindows.h"

namespace app {

// The one place that builds the station's objects and wires them together:
// the real message boxes, the windows, the station, the end of the program
// and the shut-down signals. main() makes one and runs it.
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

    platform::QtMessageBoxService boxes_;
    station::QtStationWindows windows_;
    station::Station station_;
    Engine engine_;
};

} // namespace app
