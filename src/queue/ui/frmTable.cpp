#include "queue/ui/frmTable.h"

#include "platform/SettingsStore.h"
#include "queue/SettingsText.h"
#include "queue/ui/CounterListBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace queue {

frmTable::frmTable(QWidget* parent) : platform::StationWindow(parent) {
    setWindowTitle(QStringLiteral("SecondGroup"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* root = new QVBoxLayout(this);
    lblTitle_ = new QLabel(QStringLiteral("CHỌN BÀN PHỤC VỤ PHỤ CHO PHÍM VÀO"), this);
    QFont titleFont = lblTitle_->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    lblTitle_->setFont(titleFont);
    lblTitle_->setAlignment(Qt::AlignCenter);
    lblTitle_->setContentsMargins(0, 6, 0, 6);
    root->addWidget(lblTitle_);

    constexpr int rowsPerColumn = 5;
    constexpr int colsPerBlock = 6;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    for (int k = 1; k <= GroupKeyCount; ++k) {
        const int i = k - 1;
        const int block = i / rowsPerColumn;
        const int row = 2 * (i % rowsPerColumn);
        const int col = block * colsPerBlock;
        cboTables_[i] = new CounterListBox(this);
        cboTables_[i]->setFixedWidth(72);
        const ListButtons b = makeListButtons(cboTables_[i], this);
        cmdAdd_[i] = b.add;
        cmdDelete_[i] = b.del;
        cmdClear_[i] = b.clear;
        auto* head = new QLabel(QStringLiteral("Ban"), this);
        head->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(head, row, col + 1);
        grid->addWidget(new QLabel(QStringLiteral("Phim %1").arg(k), this), row + 1, col);
        grid->addWidget(cboTables_[i], row + 1, col + 1);
        grid->addWidget(b.add, row + 1, col + 2);
        grid->addWidget(b.del, row + 1, col + 3);
        grid->addWidget(b.clear, row + 1, col + 4);
        if (block < 3) grid->setColumnMinimumWidth(col + 5, 14);
    }
    root->addLayout(grid);
    root->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdExit_ = new QPushButton(QStringLiteral("Exit"), this);
    for (QPushButton* b : {cmdOK_, cmdExit_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::close);
}

SecondGroupsValues frmTable::values() const {
    SecondGroupsValues v;
    for (int i = 0; i < GroupKeyCount; ++i)
        v.cboTables[i] = cboTables_[i]->items();
    return v;
}

void frmTable::setValues(const SecondGroupsValues& v) {
    for (int i = 0; i < GroupKeyCount; ++i)
        cboTables_[i]->setItems(v.cboTables[i]);
}

void frmTable::loadSettings() {
    const auto lines =
        readSettingsLines(platform::programFile(QString::fromLatin1(FileName)), SecondGroupsFileLines);
    setValues(lines ? readSecondGroupsFile(*lines) : SecondGroupsValues());
}

void frmTable::saveSettings() {
    saveSettingsFile(QString::fromLatin1(FileName), writeSecondGroupsFile(values()));
}

} // namespace queue
