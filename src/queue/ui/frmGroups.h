#pragma once

#include "platform/ui/LazyWindow.h"
#include "queue/GroupsFile.h"
#include "queue/ui/WindowParts.h"

#include <array>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace queue {

class CounterListBox;

// The groups window ("Groups"): for each of 20 ticket keys the counters of
// its primary group, seven transfer groups with their keys, the direction
// lists and the transfer and sort options. Its controls are the settings the
// engine reads; it loads "groups.txt" when created and writes it whenever it
// closes (OK, Exit or the close box alike).
class frmGroups : public platform::StationWindow {
    Q_OBJECT
public:
    static constexpr const char* FileName = "groups.txt";

    explicit frmGroups(QWidget* parent = nullptr);

    void loadSettings() override;
    void saveSettings() override;

    // The controls as they stand, and putting values into them.
    GroupsValues values() const;
    void setValues(const GroupsValues& v);

    // The first transfer group (1..7) that lists counter `grp`, 0 when none.
    qint16 SearchGroups(qint16 grp) const;

    QLabel* lblTitle() const { return lblTitle_; }
    CounterListBox* cboTables(int i) const { return keys_.at(i).list; }
    CounterListBox* cboDirect(int i) const { return direct_.at(i).list; }
    CounterListBox* cboDR(int i) const { return dr_.at(i).list; }
    QLineEdit* txtNumInDirect(int i) const { return txtNumInDirect_.at(i); }
    QLineEdit* txtTable(int i) const { return txtTable_.at(i); }
    QLineEdit* txtKeyMap(int i) const { return txtKeyMap_.at(i); }
    QCheckBox* chkDirect() const { return chkDirect_; }
    QCheckBox* chkSort() const { return chkSort_; }
    QGroupBox* fraSort() const { return fraSort_; }
    QRadioButton* optLenNum(int i) const { return optLenNum_.at(i); }
    QPushButton* cmdAdd(int i) const { return keys_.at(i).buttons.add; }
    QPushButton* cmdDelete(int i) const { return keys_.at(i).buttons.del; }
    QPushButton* cmdClear(int i) const { return keys_.at(i).buttons.clear; }
    QPushButton* cmdAddDirect(int i) const { return direct_.at(i).buttons.add; }
    QPushButton* cmdDeleteDirect(int i) const { return direct_.at(i).buttons.del; }
    QPushButton* cmdClearDirect(int i) const { return direct_.at(i).buttons.clear; }
    QPushButton* cmdAddDR(int i) const { return dr_.at(i).buttons.add; }
    QPushButton* cmdDeleteDR(int i) const { return dr_.at(i).buttons.del; }
    QPushButton* cmdClearDR(int i) const { return dr_.at(i).buttons.clear; }
    QLabel* lblDr(int i) const { return lblDr_.at(i); }
    QLabel* Label1(int i) const { return Label1_.at(i); }
    QPushButton* cmdOK() const { return close_.ok; }
    QPushButton* cmdExit() const { return close_.exit; }

private:
    void buildTransferRows(QGridLayout* grid);
    void buildDirectionRows(QGridLayout* grid);

    QLabel* lblTitle_ = nullptr;
    KeyRows keys_;
    std::array<ListRow, TransferGroupCount> direct_{};
    std::array<ListRow, DirectionListCount> dr_{};
    std::array<QLineEdit*, TransferGroupCount> txtNumInDirect_{};
    std::array<QLineEdit*, TransferGroupCount> txtTable_{};
    std::array<QLineEdit*, TransferGroupCount> txtKeyMap_{};
    std::array<QLabel*, DirectionListCount> lblDr_{};
    std::array<QLabel*, 2> Label1_{};
    QCheckBox* chkDirect_ = nullptr;
    QCheckBox* chkSort_ = nullptr;
    QGroupBox* fraSort_ = nullptr;
    std::array<QRadioButton*, 2> optLenNum_{};
    CloseButtons close_{};
};

} // namespace queue
