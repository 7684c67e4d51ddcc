/*
 * Builds the second-groups window: the title, the key rows and OK and Exit. It moves each key
 * list's counters to and from a SecondGroupsValues. loadSettings fills the lists from the file,
 * and saveSettings writes the current lists back through writeSecondGroupsFile.
 */
#include "queue/ui/frmTable.h"

#include "platform/SettingsStore.h"
#include "queue/SettingsText.h"
#include "queue/ui/CounterListBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace queue {

frmTable::frmTable(QWidget* parent) : platform::StationWindow(parent) {
    setWindowTitle(QStringLiteral("SecondGroup"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* root = new QVBoxLayout(this);
    lblTitle_ = makeWindowTitle(QStringLiteral("CHỌN BÀN PHỤC VỤ PHỤ CHO PHÍM VÀO"), this);
    root->addWidget(lblTitle_);
    // keys_ is filled by makeKeyRows, which the values and setValues loops depend on.
    root->addLayout(makeKeyRows(QStringLiteral("Ban"), this, keys_));
    root->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = addCloseButtons(buttons, this, QStringLiteral("OK"), QStringLiteral("Exit"), 80);
    root->addLayout(buttons);
}

SecondGroupsValues frmTable::values() const {
    SecondGroupsValues v;
    for (int i = 0; i < GroupKeyCount; ++i)
        v.cboTables[i] = keys_[i].list->items();
    return v;
}

void frmTable::setValues(const SecondGroupsValues& v) {
    for (int i = 0; i < GroupKeyCount; ++i)
        keys_[i].list->setItems(v.cboTables[i]);
}

void frmTable::loadSettings() {
    const auto lines =
        readSettingsLines(platform::programFile(QString::fromLatin1(FileName)), SecondGroupsFileLines);
    // When no lines are read, a default SecondGroupsValues replaces every list instead of keeping
    // what the lists held.
    setValues(lines ? readSecondGroupsFile(*lines) : SecondGroupsValues());
}

void frmTable::saveSettings() {
    saveSettingsFile(QString::fromLatin1(FileName), writeSecondGroupsFile(values()));
}

} // namespace queue
