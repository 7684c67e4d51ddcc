/*
 * Adapts the station's window requests to the Qt windows. It builds and binds frmMain, passes the
 * starting-number and port dialogs to their own single-instance classes, and runs the setup
 * closers it was given, using the callbacks that addSetupWindowCloser and onMainWindowCreated
 * stored.
 */
#include "station/ui/QtStationWindows.h"

#include "queue/ui/frmReset.h"
#include "station/ui/frmMain.h"
#include "station/ui/frmOptions.h"

#include <QWindow>

namespace station {

QtStationWindows::QtStationWindows() = default;

QtStationWindows::~QtStationWindows() {
    closeAll();
}

std::unique_ptr<MainView> QtStationWindows::createMainWindow(MainCommands& commands, queue::KeyLocks& locks) {
    auto w = std::make_unique<frmMain>();
    w->bind(commands, locks);
    // The creation callback runs after bind and before the caller gets the window, so menus can be
    // wired before it loads.
    if (created_) created_(*w);
    return w;
}

void QtStationWindows::showStartingNumber(std::function<void(int)> apply) {
    queue::frmReset::showReset(std::move(apply));
}

bool QtStationWindows::startingNumberOpen() const {
    return queue::frmReset::isLoaded();
}

void QtStationWindows::bringStartingNumberForward(MainView& main) {
    queue::frmReset* dialog = queue::frmReset::instance();
    // Null when the view is not a frmMain; the dialog is then only raised, with no transient
    // parent.
    auto* window = dynamic_cast<frmMain*>(&main);
    if (!dialog) return;
    // A window manager keeps a transient window above the window it belongs to.
    if (window && dialog->windowHandle() && window->windowHandle())
        dialog->windowHandle()->setTransientParent(window->windowHandle());
    dialog->raise();
    dialog->activateWindow();
}

void QtStationWindows::runPortDialog(bus::Comm& comm, MainView& main, std::function<void()> setCommStatu) {
    // An open port dialog is raised instead of opening a second one; otherwise exec blocks in a
    // modal loop until the dialog closes.
    if (frmOptions* open = frmOptions::instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    frmOptions::open(comm, std::move(setCommStatu), dynamic_cast<frmMain*>(&main)).exec();
}

void QtStationWindows::closeSetupWindows() {
    frmOptions::unloadOpen();
    for (auto& close : closers_)
        close();
}

void QtStationWindows::closeAll() {
    platform::LazyWindow<queue::frmReset>::discard();
}

} // namespace station
