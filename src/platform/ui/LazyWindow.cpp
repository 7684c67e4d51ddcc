/*
 * Sends both ways a window closes, done() and an accepted close event, through unloadOnce, so
 * Form_Unload and unloaded() happen once.
 */
#include "LazyWindow.h"

#include <QCloseEvent>

namespace platform {

void StationWindow::done(int r) {
    unloadOnce();
    QDialog::done(r);
}

void StationWindow::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted()) unloadOnce();
}

void StationWindow::unloadOnce() {
    if (closed_) return;
    closed_ = true;
    Form_Unload();
    emit unloaded();
}

} // namespace platform
