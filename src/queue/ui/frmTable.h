#pragma once

#include "platform/ui/LazyWindow.h"
#include "queue/GroupsFile.h"
#include "queue/ui/WindowParts.h"

#include <array>

class QLabel;
class QPushButton;

namespace queue {

class CounterListBox;

// The second-groups window ("SecondGroup"): for each of 20 ticket keys the
// counters that take its numbers when their primary groups gave them none.
// Loads "Secgroups.txt" when created and writes it whenever it closes.
class frmTable : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr const char* FileName = "Secgroups.txt";

    explicit frmTable(QWidget* parent = nullptr);

    void loadSettings() override;
    void saveSettings() override;

    SecondGroupsValues values() const;
    void setValues(const SecondGroupsValues& v);

    QLabel* lblTitle() const { return lblTitle_; }
    CounterListBox* cboTables(int i) const { return keys_.at(i).list; }
    QPushButton* cmdAdd(int i) const { return keys_.at(i).buttons.add; }
    QPushButton* cmdDelete(int i) const { return keys_.at(i).buttons.del; }
    QPushButton* cmdClear(int i) const { return keys_.at(i).buttons.clear; }
    QPushButton* cmdOK() const { return close_.ok; }
    QPushButton* cmdExit() const { return close_.exit; }

private:
    QLabel* lblTitle_ = nullptr;
    KeyRows keys_;
    CloseButtons close_{};
};

} // namespace queue
