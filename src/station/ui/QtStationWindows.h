#pragma once

#include "station/StationWindows.h"

#include <functional>
#include <vector>

namespace station {

class frmMain;

// The station's real windows: frmMain, frmReset and frmOptions.
class QtStationWindows : public StationWindows {
public:
    QtStationWindows();
    ~QtStationWindows() override;

    std::unique_ptr<MainView> createMainWindow(MainCommands& commands, queue::KeyLocks& locks) override;
    void showStartingNumber(std::function<void(int)> apply) override;
    bool startingNumberOpen() const override;
    void bringStartingNumberForward(MainView& main) override;
    void runPortDialog(bus::Comm& comm, MainView& main, std::function<void()> setCommStatu) override;
    void closeSetupWindows() override;
    void closeAll() override;

    // Closers of the other setup windows, run after the port dialog's, in the
    // order added; each leaves a window that is not open alone and saves one that is.
    void addSetupWindowCloser(std::function<void()> close) { closers_.push_back(std::move(close)); }
    // Told of the main window as soon as it is created, before it loads, so
    // its menus and tools can be connected.
    void onMainWindowCreated(std::function<void(frmMain&)> created) { created_ = std::move(created); }

private:
    std::vector<std::function<void()>> closers_;
    std::function<void(frmMain&)> created_;
};

} // namespace station
