#include "MenuGate.h"

#include "frmPassWord.h"
#include "station/Logging.h"

#include <QWidget>

namespace station {

const std::array<MenuGate::Entry, MenuGate::ItemCount> MenuGate::Table = {{
    {"Select Port", "", "frmOptions", true, true},
    {"SetPrimaryGroup", "", "frmGroups", true, true},
    {"SetSecondGroup", "", "frmTable", true, true},
    {"Set Sound", "", "frmSound", true, true},
    {"Set Floor", "", "frmStair", true, true},
    {"SetTitle", "", "frmTitle", true, true},
    {"Set Times", "", "frmTime", false, true},
    {"Set Message", "", "frmMsg", false, false},
    {"View Number", "Ctrl+N", "frmViewNum", false, true},
    {"View Day", "Ctrl+D", "frmPrintP", false, true},
    {"View Month", "Ctrl+M", "frmViewMonth", false, true},
    {"About", "", "frmSplash", false, true},
}};

MenuGate::MenuGate(std::function<bool()> askPassword) : askPassword_(std::move(askPassword)) {
    if (!askPassword_) askPassword_ = [] { return frmPassWord::ask(); };
}

void MenuGate::setOpener(Item item, std::function<void()> open) {
    openers_.at(item) = std::move(open);
}

void MenuGate::run(Item item) {
    if (Table.at(item).guarded) {
        PassOK = false;
        PassOK = askPassword_();
        if (!PassOK) return;
    }
    if (openers_.at(item))
        openers_.at(item)();
    else
        qCWarning(lcMenu) << "no window is connected to" << Table.at(item).caption;
}

void toggleShown(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        w->setVisible(w->isHidden());
}

} // namespace station
