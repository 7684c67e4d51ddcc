#include "QtMessageBox.h"

#include <QMessageBox>

namespace platform {

void QtMessageBoxService::show(const QString& text, const QString& title, MsgIcon icon) {
    QMessageBox box(icon == MsgIcon::Critical      ? QMessageBox::Critical
                    : icon == MsgIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace platform
