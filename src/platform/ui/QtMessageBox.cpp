#include "QtMessageBox.h"

#include <QLoggingCategory>
#include <QMessageBox>

namespace platform {

Q_LOGGING_CATEGORY(lcBoxes, "quintaro.platform.boxes")

namespace {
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
    qCWarning(lcBoxes, "message (not waited for): %s", qPrintable(text));
    auto* box = new QMessageBox(boxIcon(icon), title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace platform
