#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
MessageBoxService* g_override = nullptr;
}

QString appTitle() {
    return QStringLiteral("Quintaro");
}

MessageBoxService& messageBox() {
    static QtMessageBoxService real;
    return g_override ? *g_override : real;
}

void setMessageBox(MessageBoxService* service) {
    g_override = service;
}

void QtMessageBoxService::show(const QString& text, const QString& title, MsgIcon icon) {
    QMessageBox box(icon == MsgIcon::Critical      ? QMessageBox::Critical
                    : icon == MsgIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace platform
