/*
 * Routes the main window's menus through the gate. Each action calls run() for its item, which
 * asks for the password when the item's table entry is guarded and then calls the opener the
 * assembly set. The contact label toggles the maintenance controls instead.
 */
#include "MenuGate.h"

#include "frmMain.h"
#include "frmPassWord.h"
#include "station/Logging.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace station {

// Indexed by Item, so the rows must stay in the enum's order; a row's guarded flag decides whether
// run() prompts.
const std::array<MenuGate::Entry, MenuGate::ItemCount> MenuGate::Table = {{
    {"frmOptions", true, true},
    {"frmGroups", true, true},
    {"frmTable", true, true},
    {"frmSound", true, true},
    {"frmStair", true, true},
    {"frmTitle", true, true},
    {"frmTime", false, true},
    {"frmMsg", false, false},
    {"frmViewNum", false, true},
    {"frmPrintP", false, true},
    {"frmViewMonth", false, true},
    {"frmSplash", false, true},
}};

MenuGate::MenuGate(std::function<bool()> askPassword) : askPassword_(std::move(askPassword)) {
    if (!askPassword_) askPassword_ = [] { return frmPassWord::ask(); };
}

void MenuGate::setOpener(Item item, std::function<void()> open) {
    // at() throws std::out_of_range for a value outside the items, ItemCount included.
    openers_.at(item) = std::move(open);
}

void MenuGate::run(Item item) {
    if (Table.at(item).guarded) {
        // Cleared first, so PassOK reads false while the prompt is open.
        PassOK = false;
        PassOK = askPassword_();
        if (!PassOK) return;
    }
    // An item with no opener does nothing but log a warning, even after its password was accepted.
    if (openers_.at(item))
        openers_.at(item)();
    else
        qCWarning(lcMenu) << "no opener is set for" << Table.at(item).window;
}

void bindMenus(frmMain& w, MenuGate& gate, const QObject* context) {
    struct Route {
        QAction* (frmMain::*action)() const;
        void (MenuGate::*click)();
    };
    // Each route pairs the getter of a window action with the gate handler it triggers; the
    // lambdas hold the gate by raw pointer, so it must outlive `context`.
    static constexpr Route routes[] = {
        {&frmMain::nSelectPort, &MenuGate::nSelectPort_Click},
        {&frmMain::nSetPrimaryGroup, &MenuGate::nSetPrimaryGroup_Click},
        {&frmMain::nSetSecondGroup, &MenuGate::nSetSecondGroup_Click},
        {&frmMain::nSetSound, &MenuGate::nSetSound_Click},
        {&frmMain::nSetStair, &MenuGate::nSetStair_Click},
        {&frmMain::nSetTitle, &MenuGate::nSetTitle_Click},
        {&frmMain::nSetTime, &MenuGate::nSetTime_Click},
        {&frmMain::nMessage, &MenuGate::nMessage_Click},
        {&frmMain::nViewNumber, &MenuGate::nViewNumber_Click},
        {&frmMain::nViewDay, &MenuGate::nViewDay_Click},
        {&frmMain::nViewMonth, &MenuGate::nViewMonth_Click},
        {&frmMain::nAbout, &MenuGate::nAbout_Click},
    };
    MenuGate* g = &gate;
    for (const Route& r : routes)
        QObject::connect((w.*r.action)(), &QAction::triggered, context,
                         [g, click = r.click] { (g->*click)(); });
    QObject::connect(&w, &frmMain::image1Clicked, context, [g] { g->Image1_Click(); });
    QObject::connect(&w, &frmMain::label1Clicked, context, [g] { g->Label1_Click(); });
    // The toggle holds the window by reference, so it may only run while the window exists.
    gate.setMaintenanceToggle([&w] {
        toggleShown({w.Command1(), w.cmdAskCPU(), w.Command2(), w.cmdPrint1(), w.Text1(), w.Text3(),
                     w.Text5(), w.Text7(), w.cmdTestWZ()});
    });
}

void toggleShown(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        w->setVisible(w->isHidden());
}

} // namespace station
