#include "app/App.h"

#include "platform/ShutdownSignals.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace app {

App::App() : station_(windows_), engine_(station_, windows_) {
    platform::setMessageBox(&boxes_);
    station_.setProgramEnd(this);
}

App::~App() {
    platform::setMessageBox(nullptr);
}

int App::run() {
    // The end of a session closes the main window, so the whole shut-down runs.
    platform::installShutdownSignals([this] { station_.endSession(); });
    station_.Main();
    if (station_.ended()) return station_.exitStatus();
    return QApplication::exec();
}

void App::endProgram(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace app
