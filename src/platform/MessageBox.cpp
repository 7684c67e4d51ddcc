#include "MessageBox.h"


namespace platform {

namespace {
MessageBoxService* g_override = nullptr;

// Before the application installs its boxes, a box is logged and nothing else.
class NullMessageBoxService : public MessageBoxService {
public:
    void show(const QString& text, const QString& title, MsgIcon) override {
        qWarning("message box before the boxes were installed: %s: %s", qPrintable(title), qPrintable(text));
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

} // namespace platform
