#pragma once

#include <array>
#include <functional>
#include <initializer_list>

class QObject;
class QWidget;

namespace station {

class frmMain;

// The setup and view menus of the main window. A guarded item first asks for
// the setup password; only when the prompt closed after a correct entry does
// its window open. bindMenus() connects each menu action of the main window
// to the handler of the same name here; the assembly sets the opener of each item.
class MenuGate {
public:
    enum Item {
        SelectPort,
        SetPrimaryGroup,
        SetSecondGroup,
        SetSound,
        SetStair,
        SetTitle,
        SetTime,
        Message,
        ViewNumber,
        ViewDay,
        ViewMonth,
        About,
        ItemCount
    };

    struct Entry {
        const char* window; // the window the item opens
        bool guarded;
        bool modal; // false: shown without waiting (the message editor)
    };
    static const std::array<Entry, ItemCount> Table;

    // askPassword shows the password prompt modally and returns whether it closed
    // after a correct entry; by default it runs frmPassWord::ask().
    explicit MenuGate(std::function<bool()> askPassword = {});

    // What opens the item's window (exec() for a modal window, show() for the editor).
    void setOpener(Item item, std::function<void()> open);
    // Runs the item: the password first when it is guarded, then its opener.
    void run(Item item);

    // The password prompt was last closed after a correct entry.
    bool PassOK = false;

    void nSelectPort_Click() { run(SelectPort); }
    void nSetPrimaryGroup_Click() { run(SetPrimaryGroup); }
    void nSetSecondGroup_Click() { run(SetSecondGroup); }
    void nSetSound_Click() { run(SetSound); }
    void nSetStair_Click() { run(SetStair); }
    void nSetTitle_Click() { run(SetTitle); }
    void nSetTime_Click() { run(SetTime); }
    void nMessage_Click() { run(Message); }
    void nViewNumber_Click() { run(ViewNumber); }
    void nViewDay_Click() { run(ViewDay); }
    void nViewMonth_Click() { run(ViewMonth); }
    void nAbout_Click() { run(About); }
    // The small picture of the main window opens the About box too.
    void Image1_Click() { run(About); }

    // The contact label: shows the hidden maintenance controls, or hides them again.
    void setMaintenanceToggle(std::function<void()> toggle) { toggle_ = std::move(toggle); }
    void Label1_Click() { Label2_Click(); }
    void Label2_Click() {
        if (toggle_) toggle_();
    }

private:
    std::function<bool()> askPassword_;
    std::array<std::function<void()>, ItemCount> openers_;
    std::function<void()> toggle_;
};

// The main window's menu actions, its picture and its contact label, each
// connected once to its handler on the gate, and the gate's maintenance toggle
// over the window's maintenance controls; the connections end with `context`.
void bindMenus(frmMain& w, MenuGate& gate, const QObject* context);

// Shows each widget that is hidden and hides each that is shown (the main
// window's maintenance controls).
void toggleShown(std::initializer_list<QWidget*> widgets);

} // namespace station
