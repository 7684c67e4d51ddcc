#pragma once

#include "queue/GroupSettings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <array>

namespace queue {

constexpr int DirectionListCount = 4; // UP, DOWN, LEFT, RIGHT
constexpr int GroupsFileLines = 87;
constexpr int SecondGroupsFileLines = 40;
// A list never holds more items than this after loading, whatever its head says.
constexpr int MaxListItems = 1000;

// Counter lists keep their items in ascending order of their texts: the
// position at which `item` goes (after any equal items).
qsizetype sortedInsertPosition(const QStringList& items, const QString& item);

// An item as the files store it: the last two characters of "00" and the item.
QString twoCharItem(const QString& item);

// Everything the groups window holds, as "groups.txt" stores it. A new value
// is what the window shows when there is no file.
struct GroupsValues {
    std::array<QStringList, GroupKeyCount> cboTables;
    std::array<QStringList, TransferGroupCount> cboDirect;
    std::array<QStringList, DirectionListCount> cboDR;
    std::array<QString, TransferGroupCount> txtNumInDirect{"9", "10", "10", "10", "10", "10", "10"};
    std::array<QString, TransferGroupCount> txtTable;
    std::array<QString, TransferGroupCount> txtKeyMap;
    bool chkDirect = false;
    bool chkSort = false;
    std::array<bool, 2> optLenNum{false, false}; // at most one selected

    bool operator==(const GroupsValues&) const = default;
};

// The second-groups window's lists, as "Secgroups.txt" stores them.
struct SecondGroupsValues {
    std::array<QStringList, GroupKeyCount> cboTables;
    bool operator==(const SecondGroupsValues&) const = default;
};

QByteArray writeGroupsFile(const GroupsValues& v);
QByteArray writeSecondGroupsFile(const SecondGroupsValues& v);

// Reads the lines of a file as far as they go: a value whose line is missing
// or unreadable leaves what the window shows without a file.
GroupsValues readGroupsFile(const QList<QByteArray>& lines);
SecondGroupsValues readSecondGroupsFile(const QList<QByteArray>& lines);

} // namespace queue
