/*
 * Closes the station window once, whether through done() or an accepted close event: settings are
 * saved and unloaded emitted a single time.
 */
#include "LazyWindow.h"

#include <QCloseEvent>

namespace platform {

void StationWindow::done(int r) {
    QDialog::done(r);
    finishClose();
}

void StationWindow::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted()) finishClose();
}

void StationWindow::finishClose() {
    if (closed_) return;
    closed_ = true;
    saveSettings();
    emit unloaded();
}

} // namespace platform
