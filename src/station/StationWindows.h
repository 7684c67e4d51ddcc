#pragma once

#include <functional>
#include <memory>

namespace bus {
class Comm;
}
namespace queue {
class KeyLocks;
}

namespace station {

class MainCommands;
class MainView;

// The windows the station opens, apart from its logic: the main window, the
// starting-number dialog and the port dialog, and the setup windows that are
// closed at shut-down. The application gives the real windows; tests may too.
class StationWindows {
public:
    virtual ~StationWindows() = default;

    // The main window, created hidden; it reports to `commands` and shows `locks`.
    virtual std::unique_ptr<MainView> createMainWindow(MainCommands& commands, queue::KeyLocks& locks) = 0;

    // Shows the starting-number dialog (an open one is only brought forward);
    // a number applied goes to `apply`.
    virtual void showStartingNumber(std::function<void(int)> apply) = 0;
    virtual bool startingNumberOpen() const = 0;
    // Keeps the starting-number dialog in front of the main window.
    virtual void bringStartingNumberForward(MainView& main) = 0;

    // The port dialog, modal; `setCommStatu` refreshes the caption from the port state.
    virtual void runPortDialog(bus::Comm& comm, MainView& main, std::function<void()> setCommStatu) = 0;

    // Closes the open setup windows in shut-down order; a window that is not
    // open is left alone, one that is open saves as it closes.
    virtual void closeSetupWindows() = 0;
    // Drops the windows that may outlive the main window (the starting-number dialog).
    virtual void closeAll() = 0;
};

} // namespace station
