#pragma once

#include <functional>

namespace platform {

// Routes SIGTERM, SIGINT and SIGHUP into the event loop: `onSignal` runs on the GUI
// thread, as the end of a Windows session closes the main window.
void installShutdownSignals(std::function<void()> onSignal);

} // namespace platform
