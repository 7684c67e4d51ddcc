/*
 * Builds and runs the groups window. It holds key rows for each ticket key's primary counters and
 * one row per transfer group: a starting-counter box, a counter list, a table box and a key-map
 * box. It also holds the direction lists and the transfer and sort options. values() and
 * setValues() move every control to and from one GroupsValues in a single pass. loadSettings and
 * saveSettings pass that through readGroupsFile and writeGroupsFile for the groups file.
 * SearchGroups reads the transfer lists as they currently stand.
 */
#include "queue/ui/frmGroups.h"

#include "platform/SettingsStore.h"
#include "queue/SettingsText.h"
#include "queue/ui/CounterListBox.h"
#include "queue/ui/QuoteFreeValidator.h"
#include "queue/ui/WindowParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace queue {

namespace {

QLineEdit* textBox(QWidget* parent, int width) {
    auto* t = new QLineEdit(parent);
    t->setValidator(new QuoteFreeValidator(t));
    t->setFixedWidth(width);
    return t;
}

// Selects one of the two options, or neither.
void selectOption(const std::array<QRadioButton*, 2>& opts, const std::array<bool, 2>& selected) {
    // Qt will not uncheck the checked button of an auto-exclusive pair through setChecked(false).
    // Exclusivity is therefore turned off while both states are set, so "neither" can be restored.
    // It is turned back on afterwards so user clicks stay exclusive.
    for (QRadioButton* o : opts)
        o->setAutoExclusive(false);
    for (std::size_t i = 0; i < opts.size(); ++i)
        opts[i]->setChecked(selected[i]);
    for (QRadioButton* o : opts)
        o->setAutoExclusive(true);
}

} // namespace

frmGroups::frmGroups(QWidget* parent) : platform::StationWindow(parent) {
    setWindowTitle(QStringLiteral("Groups"));
    // Closing this window never ends the application, even when it is the last visible window.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* root = new QVBoxLayout(this);
    lblTitle_ = makeWindowTitle(QStringLiteral("CHỌN BÀN PHỤC VỤ CHÍNH CHO PHÍM VÀO"), this);
    root->addWidget(lblTitle_);
    // makeKeyRows fills keys_ as it builds the grid, so keys_ is only usable after this line.
    root->addLayout(makeKeyRows(QStringLiteral("Bàn"), this, keys_));
    root->addSpacing(10);

    auto* lower = new QHBoxLayout;
    auto* transfer = new QGridLayout;
    transfer->setHorizontalSpacing(4);
    transfer->setVerticalSpacing(3);
    // Row 0 holds the headers, and rows 1..TransferGroupCount hold the groups.
    buildTransferRows(transfer);
    lower->addLayout(transfer);
    lower->addSpacing(24);

    auto* side = new QVBoxLayout;
    auto* directions = new QGridLayout;
    directions->setHorizontalSpacing(4);
    buildDirectionRows(directions);
    side->addLayout(directions);
    side->addSpacing(8);

    chkDirect_ = new QCheckBox(QStringLiteral("&Transfer direct"), this);
    side->addWidget(chkDirect_);
    fraSort_ = new QGroupBox(QStringLiteral("Sort"), this);
    auto* sortBox = new QHBoxLayout(fraSort_);
    optLenNum_[0] = new QRadioButton(QStringLiteral("&3 DIGIT"), fraSort_);
    optLenNum_[1] = new QRadioButton(QStringLiteral("&4 DIGIT"), fraSort_);
    sortBox->addWidget(optLenNum_[0]);
    sortBox->addWidget(optLenNum_[1]);
    side->addWidget(fraSort_);
    chkSort_ = new QCheckBox(QStringLiteral("&Sort"), this);
    side->addWidget(chkSort_);
    side->addStretch(1);

    auto* buttons = new QHBoxLayout;
    close_ = addCloseButtons(buttons, this, QStringLiteral("OK"), QStringLiteral("Exit"), 80);
    side->addLayout(buttons);
    lower->addLayout(side);
    lower->addStretch(1);
    root->addLayout(lower);
}

void frmGroups::buildTransferRows(QGridLayout* grid) {
    QFont vni = font();
    vni.setPointSize(9);
    vni.setBold(true);
    // This header sits over column 3, where addListRow puts each group's list; its buttons take
    // columns 4..6.
    grid->addWidget(makeColumnHeader(QStringLiteral("Bàn"), this), 0, 3);
    Label1_[0] = new QLabel(QStringLiteral("Số Quầy Bắt Đầu Nhóm"), this);
    Label1_[1] = new QLabel(QStringLiteral("Set vào phím"), this);
    for (int n = 0; n < 2; ++n) {
        Label1_[n]->setFont(vni);
        Label1_[n]->setAlignment(Qt::AlignCenter | Qt::AlignBottom);
        Label1_[n]->setWordWrap(true);
        Label1_[n]->setFixedWidth(86);
        // The two wrapped labels head columns 7 and 8, which hold the table and key-map boxes.
        grid->addWidget(Label1_[n], 0, 7 + n);
    }
    // Row g is laid out as follows: "PHÍM IN g" in column 0, the starting box in 1, "Group g" in
    // 2, the list and buttons in 3..6, the table box in 7 and the key-map box in 8.
    for (int g = 1; g <= TransferGroupCount; ++g) {
        const int i = g - 1;
        txtNumInDirect_[i] = textBox(this, 36);
        direct_[i] = addListRow(grid, g, 3, this);
        txtTable_[i] = textBox(this, 56);
        txtKeyMap_[i] = textBox(this, 56);
        grid->addWidget(new QLabel(QStringLiteral("PHÍM IN %1").arg(g), this), g, 0);
        grid->addWidget(txtNumInDirect_[i], g, 1);
        auto* group = new QLabel(QStringLiteral("Group %1").arg(g), this);
        group->setContentsMargins(10, 0, 0, 0);
        grid->addWidget(group, g, 2);
        grid->addWidget(txtTable_[i], g, 7, Qt::AlignCenter);
        grid->addWidget(txtKeyMap_[i], g, 8, Qt::AlignCenter);
    }
}

void frmGroups::buildDirectionRows(QGridLayout* grid) {
    const char* names[DirectionListCount] = {"UP", "DOWN", "LEFT", "RIGHT"};
    for (int d = 0; d < DirectionListCount; ++d) {
        lblDr_[d] = new QLabel(QString::fromLatin1(names[d]), this);
        dr_[d] = addListRow(grid, d, 1, this);
        grid->addWidget(lblDr_[d], d, 0);
        // UP and DOWN are kept and saved, not shown.
        const ListRow& r = dr_[d];
        // Hidden widgets still exist, so values() and setValues() read and write the UP and DOWN
        // lists like the shown ones.
        if (d < 2)
            for (QWidget* w : std::initializer_list<QWidget*>{lblDr_[d], r.list, r.buttons.add, r.buttons.del,
                                                              r.buttons.clear})
                w->hide();
    }
}

// Reads every control, hidden ones included, so a save keeps what a load put there.
GroupsValues frmGroups::values() const {
    GroupsValues v;
    for (int i = 0; i < GroupKeyCount; ++i)
        v.cboTables[i] = keys_[i].list->items();
    for (int i = 0; i < TransferGroupCount; ++i) {
        v.cboDirect[i] = direct_[i].list->items();
        v.txtNumInDirect[i] = txtNumInDirect_[i]->text();
        v.txtTable[i] = txtTable_[i]->text();
        v.txtKeyMap[i] = txtKeyMap_[i]->text();
    }
    for (int d = 0; d < DirectionListCount; ++d)
        v.cboDR[d] = dr_[d].list->items();
    v.chkDirect = chkDirect_->isChecked();
    v.chkSort = chkSort_->isChecked();
    // Both flags can be false when neither option is selected.
    v.optLenNum = {optLenNum_[0]->isChecked(), optLenNum_[1]->isChecked()};
    return v;
}

void frmGroups::setValues(const GroupsValues& v) {
    for (int i = 0; i < GroupKeyCount; ++i)
        keys_[i].list->setItems(v.cboTables[i]);
    for (int i = 0; i < TransferGroupCount; ++i) {
        direct_[i].list->setItems(v.cboDirect[i]);
        txtNumInDirect_[i]->setText(v.txtNumInDirect[i]);
        txtTable_[i]->setText(v.txtTable[i]);
        txtKeyMap_[i]->setText(v.txtKeyMap[i]);
    }
    for (int d = 0; d < DirectionListCount; ++d)
        dr_[d].list->setItems(v.cboDR[d]);
    chkDirect_->setChecked(v.chkDirect);
    chkSort_->setChecked(v.chkSort);
    // selectOption is used here so that a value with neither option set leaves both unchecked.
    selectOption(optLenNum_, v.optLenNum);
}

void frmGroups::loadSettings() {
    const auto lines =
        readSettingsLines(platform::programFile(QString::fromLatin1(FileName)), GroupsFileLines);
    // When no lines come back, the controls are reset to a default GroupsValues rather than left
    // as they were.
    setValues(lines ? readGroupsFile(*lines) : GroupsValues());
}

void frmGroups::saveSettings() {
    saveSettingsFile(QString::fromLatin1(FileName), writeGroupsFile(values()));
}

qint16 frmGroups::SearchGroups(qint16 grp) const {
    // Groups are scanned from 1 upward, and the first match wins. For example, a counter listed in
    // groups 2 and 4 gives 2.
    for (int g = 1; g <= TransferGroupCount; ++g)
        if (listsCounter(direct_[g - 1].list->items(), grp)) return qint16(g);
    return 0;
}

} // namespace queue
