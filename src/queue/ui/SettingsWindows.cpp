/*
 * Answers the group and floor settings straight from the controls of the settings windows, which
 * are reached through platform::LazyWindow. Keys and groups are numbered from 1, and a number out
 * of range gives an empty result without touching a window. The controls are indexed from 0,
 * except txtStair, which takes the counter number itself.
 */
#include "queue/ui/SettingsWindows.h"

#include "queue/ui/CounterListBox.h"
#include "queue/ui/frmGroups.h"
#include "queue/ui/frmStair.h"
#include "queue/ui/frmTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace queue {

namespace {

frmGroups& groups() {
    return platform::LazyWindow<frmGroups>::get();
}
frmTable& table() {
    return platform::LazyWindow<frmTable>::get();
}
bool isKey(int key) {
    return key >= 1 && key <= GroupKeyCount;
}
bool isGroup(int group) {
    return group >= 1 && group <= TransferGroupCount;
}

} // namespace

QStringList WindowGroupSettings::primaryGroup(int key) const {
    // primaryGroup reads frmGroups and secondGroup reads frmTable, both at index key - 1.
    return isKey(key) ? groups().cboTables(key - 1)->items() : QStringList();
}
QStringList WindowGroupSettings::secondGroup(int key) const {
    return isKey(key) ? table().cboTables(key - 1)->items() : QStringList();
}
QStringList WindowGroupSettings::transferGroup(int group) const {
    return isGroup(group) ? groups().cboDirect(group - 1)->items() : QStringList();
}
QString WindowGroupSettings::printKeyText(int group) const {
    return isGroup(group) ? groups().txtNumInDirect(group - 1)->text() : QString();
}
QString WindowGroupSettings::firstCounterText(int group) const {
    return isGroup(group) ? groups().txtTable(group - 1)->text() : QString();
}
QString WindowGroupSettings::keyMapText(int group) const {
    return isGroup(group) ? groups().txtKeyMap(group - 1)->text() : QString();
}
bool WindowGroupSettings::transferDirect() const {
    return groups().chkDirect()->isChecked();
}
bool WindowGroupSettings::sortAfterTransfer() const {
    return groups().chkSort()->isChecked();
}
bool WindowGroupSettings::threeDigitSort() const {
    // This is true only while the first optLenNum option is checked.
    return groups().optLenNum(0)->isChecked();
}

std::optional<QString> WindowFloors::floorText(int counter) const {
    if (counter < 1 || counter > FloorBoxCount) return std::nullopt;
    // The counter is passed unshifted: counter 1 reads txtStair(1).
    return platform::LazyWindow<frmStair>::get().txtStair(counter)->text();
}

// Goes straight through to the frmGroups window, with no range check on grp.
qint16 SearchGroups(qint16 grp) {
    return groups().SearchGroups(grp);
}

void closeGroupWindows() {
    // Both group windows are unloaded together, frmGroups first.
    platform::LazyWindow<frmGroups>::unload();
    platform::LazyWindow<frmTable>::unload();
}

} // namespace queue
