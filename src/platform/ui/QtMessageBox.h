#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QPointer>

class QMessageBox;

namespace platform {

// Real modal message boxes. A box has no parent window: a dialog that closes
// while its box runs can never take the box down with it.
class QtMessageBoxService : public MessageBoxService {
public:
    void show(const QString& text, const QString& title, MsgIcon icon) override;
    // A box that is not modal; its text is logged too, as the program may end under it.
    // A box with the same title and text still up is raised instead of a second
    // one: a cause that comes back while its box is up never piles boxes up.
    void showWithoutWaiting(const QString& text, const QString& title, MsgIcon icon) override;

private:
    QList<QPointer<QMessageBox>> up_; // boxes shown without waiting, until they close
};

} // namespace platform
