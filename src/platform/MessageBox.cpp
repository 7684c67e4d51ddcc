#include "MessageBox.h"

#include "Logging.h"

namespace platform {

namespace {
MessageBoxService* g_override = nullptr;
bool g_wait = true;
int g_noWaitDepth = 0; // NoWaitingBoxes stretches open since the innermost wait serving events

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
    return g_wait && g_noWaitDepth == 0;
}

NoWaitingBoxes::NoWaitingBoxes() {
    ++g_noWaitDepth;
}

NoWaitingBoxes::~NoWaitingBoxes() {
    --g_noWaitDepth;
}

ServingEvents::ServingEvents() : outerDepth_(g_noWaitDepth) {
    g_noWaitDepth = 0;
}

ServingEvents::~ServingEvents() {
    g_noWaitDepth = outerDepth_;
}

void showMessage(const QString& text, const QString& title, MsgIcon icon) {
    // A box shown while the station shuts down, or from the bus, the clock tick
    // or a timer, is not waited for: the log says so.
    const bool wait = boxesWait();
    qCInfo(lcMessageBox).noquote() << "message box"
                                   << readableText(title) + (wait ? ":" : " (not waited for):")
                                   << readableText(text);
    if (wait)
        messageBox().show(text, title, icon);
    else
        messageBox().showWithoutWaiting(text, title, icon);
}

} // namespace platform
