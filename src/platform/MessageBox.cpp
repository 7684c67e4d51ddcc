#include "MessageBox.h"

#include "Logging.h"

namespace platform {

namespace {
MessageBoxService* g_override = nullptr;

// Before the application installs its boxes, a box is logged and nothing else.
class NullMessageBoxService : public MessageBoxService {
public:
    void show(const QString&, const QString&, MsgIcon) override {
        qCWarning(lcMessageBox, "no message boxes installed: the box above was only logged");
    }
};
}

QString appTitle() {
    return QStringLiteral("Quintaro");
}

MessageBoxService& messageBox() {
    static NullMessageBoxService none;
    return g_override ? *g_override : none;
}

void setMessageBox(MessageBoxService* service) {
    g_override = service;
}

void showMessage(const QString& text, const QString& title, MsgIcon icon) {
    qCInfo(lcMessageBox).noquote() << "message box" << escapedText(title) + ':' << escapedText(text);
    messageBox().show(text, title, icon);
}

} // namespace platform
