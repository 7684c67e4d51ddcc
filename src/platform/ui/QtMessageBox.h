#pragma once

#include "platform/MessageBox.h"

namespace platform {

// Real modal message boxes. A box has no parent window: a dialog that closes
// while its box runs can never take the box down with it.
class QtMessageBoxService : public MessageBoxService {
public:
    void show(const QString& text, const QString& title, MsgIcon icon) override;
    // A box that is not modal; its text is logged too, as the program may end under it.
    void showWithoutWaiting(const QString& text, const QString& title, MsgIcon icon) override;
};

} // namespace platform
