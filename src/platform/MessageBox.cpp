#include "MessageBox.h"

namespace platform {

namespace {
MessageBoxService* g_override = nullptr;
bool g_wait = true;

// Before the application installs its boxes, a box is logged and nothing else.
class NullMessageBoxService : public MessageBoxService {
public:
    void show(const QString& text, const QString& title, MsgIcon) override {
        qWarning("message box before the boxes were installed: %s: %s", qPrintable(title), qPrintable(text));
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

} // namespace platform
