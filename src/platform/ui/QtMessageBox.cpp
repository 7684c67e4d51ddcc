/*
 * Shows message boxes with QMessageBox, either modally through exec() or left open while the
 * caller goes on. Boxes left open are kept in up_ as guarded pointers, so a box can be found again
 * while it is shown.
 */
#include "QtMessageBox.h"

#include <QMessageBox>

namespace platform {

namespace {
// Critical and Information map to their Qt icons; any other MsgIcon shows no icon.
QMessageBox::Icon boxIcon(MsgIcon icon) {
    return icon == MsgIcon::Critical      ? QMessageBox::Critical
           : icon == MsgIcon::Information ? QMessageBox::Information
                                          : QMessageBox::NoIcon;
}
} // namespace

void QtMessageBoxService::show(const QString& text, const QString& title, MsgIcon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok);
    box.exec();
}

void QtMessageBoxService::showWithoutWaiting(const QString& text, const QString& title, MsgIcon icon) {
    // Drops boxes already deleted on close (the QPointer reads null) or hidden, so a closed box
    // never blocks a new one.
    up_.removeIf([](const QPointer<QMessageBox>& b) { return b.isNull() || !b->isVisible(); });
    for (const QPointer<QMessageBox>& b : std::as_const(up_))
        if (b->text() == text && b->windowTitle() == title) {
            b->raise();
            return;
        }
    auto* box = new QMessageBox(boxIcon(icon), title, text, QMessageBox::Ok);
    up_.append(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace platform
