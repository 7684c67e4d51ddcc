#include "MessageBox.h"

#include "Logging.h"

namespace platform {

namespace {
MessageBoxService* g_override = nullptr;
bool g_wait = true;

// Before the application installs its boxes, a box is logged and nothing else.
class NullMessageBoxService : public MessageBoxService {
public:
    void show(const QString&, const QString&, MsgIcon) override {
        qCWarning(lcMessageBox, "no message boxes installed: the box above was only logged");
    }
};
} // namespace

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

void setBoxesWait(bool wait) {
    g_wait = wait;
}

bool boxesWait() {
    return g_wait;
}

void showMessage(const QString& text, const QString& title, MsgIcon icon) {
    // A box shown while the station shuts down is not waited for: the log says so.
    qCInfo(lcMessageBox).noquote() << "message box"
                                   << readableText(title) + (g_wait ? ":" : " (not waited for):")
                                   << readableText(text);
    if (g_wait)
        messageBox().show(text, title, icon);
    else
        messageBox().showWithoutWaiting(text, title, icon);
}

} // namespace platform
