#include "app/App.h"

#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/ShutdownSignals.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <unistd.h>

#ifdef QUINTARO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace app {

Q_LOGGING_CATEGORY(lcApp, "quintaro.app.start", QtInfoMsg)

App::App() : station_(windows_), engine_(station_, windows_) {
    platform::setMessageBox(&boxes_);
    station_.setProgramEnd(this);
}

App::~App() {
    platform::setMessageBox(nullptr);
}

int App::run() {
    // One station per program folder, held until the process ends.
    folderLock_ = std::make_unique<platform::FolderLock>(platform::programFile(QString()));
    if (folderLock_->state() == platform::FolderLock::State::HeldElsewhere) return refuseSecondStation();
    if (folderLock_->state() == platform::FolderLock::State::Unavailable)
        qCWarning(lcApp,
                  "cannot lock the program folder %s (%s): a second station there would not be stopped",
                  qPrintable(folderLock_->folder()), qPrintable(folderLock_->error()));
    // The end of a session closes the main window, so the whole shut-down runs.
    platform::installShutdownSignals([this] { station_.endSession(); });
    station_.Main();
    if (station_.ended()) return station_.exitStatus();
    return QApplication::exec();
}

int App::refuseSecondStation() {
    // Nothing of the station has run: no port is opened and no file written.
    const QString text =
        QStringLiteral("Quintaro is already running in the program folder %1.").arg(folderLock_->folder());
    qCCritical(lcApp, "%s", qPrintable(text));
    platform::installShutdownSignals([this] { endProgram(1); });
    platform::showMessage(text, platform::appTitle(), platform::MsgIcon::Critical);
    return 1;
}

void App::endProgram(int status) {
    std::fflush(nullptr);
#ifdef QUINTARO_LEAK_CHECK
    // _exit skips the leak check the sanitizer runs at a normal exit: run it
    // here, and end with the sanitizer's own status for a leak when it finds one.
    // The line before it marks where the station's own work has ended.
    constexpr int LeakStatus = 23;
    std::fputs("quintaro: leak check\n", stderr);
    if (__lsan_do_recoverable_leak_check() != 0) status = LeakStatus;
#endif
    ::_exit(status);
}

} // namespace app
