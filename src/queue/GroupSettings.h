#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace queue {

constexpr int GroupKeyCount = 20; // ticket keys that have a primary and a second group
constexpr int TransferGroupCount = 7;

// The whole number a box or list item spells: surrounding spaces are ignored
// and an empty text reads as 0. Anything else than decimal digits (a sign, a
// letter, an embedded space) or a number too large to name anything is not a
// number: NotANumber, which names no counter, no key and no group.
constexpr int NotANumber = -1;
int wholeNumber(const QString& text);

// Whether a counter list holds `counter`: some item's whole number equals it,
// so "1" and "01" both name counter 1.
bool listsCounter(const QStringList& items, int counter);

// The settings of the groups and second-groups windows as the engine reads
// them, always as they stand at the moment of the call. Keys run 1..20 and
// transfer groups 1..7; outside those ranges the lists are empty and the
// texts empty.
class GroupSettings {
public:
    virtual ~GroupSettings() = default;

    // Counters of key k's primary group (the groups window's cboTables(k - 1)).
    virtual QStringList primaryGroup(int key) const = 0;
    // Counters of key k's second group (the second-groups window's cboTables(k - 1)).
    virtual QStringList secondGroup(int key) const = 0;
    // Counters of transfer group g (cboDirect(g - 1)).
    virtual QStringList transferGroup(int group) const = 0;
    // The texts of transfer group g's boxes: its print key (txtNumInDirect),
    // the counter its transfer target stands for (txtTable) and the key its
    // transferred numbers go to (txtKeyMap).
    virtual QString printKeyText(int group) const = 0;
    virtual QString firstCounterText(int group) const = 0;
    virtual QString keyMapText(int group) const = 0;
    // "&Transfer direct" (chkDirect) and "&Sort" (chkSort) checked.
    virtual bool transferDirect() const = 0;
    virtual bool sortAfterTransfer() const = 0;
    // "&3 DIGIT" (optLenNum(0)) selected; otherwise the sort compares four digits.
    virtual bool threeDigitSort() const = 0;

    // The boxes read as whole numbers (an empty box is 0).
    int printKey(int group) const { return wholeNumber(printKeyText(group)); }
    int firstCounter(int group) const { return wholeNumber(firstCounterText(group)); }
    int keyMap(int group) const { return wholeNumber(keyMapText(group)); }
    int sortWidth() const { return threeDigitSort() ? 3 : 4; }
};

// The number g (1..7) of the first transfer group that lists counter `grp`,
// looking through the groups in order; 0 when none does.
int SearchGroups(const GroupSettings& settings, int grp);

// Group settings as plain data, starting as a station without "groups.txt"
// and "Secgroups.txt" has them.
class PlainGroupSettings : public GroupSettings {
public:
    std::array<QStringList, GroupKeyCount> primary;       // index k - 1
    std::array<QStringList, GroupKeyCount> second;        // index k - 1
    std::array<QStringList, TransferGroupCount> transfer; // index g - 1
    std::array<QString, TransferGroupCount> printKeys{"9", "10", "10", "10", "10", "10", "10"};
    std::array<QString, TransferGroupCount> firstCounters;
    std::array<QString, TransferGroupCount> keyMaps;
    bool direct = false;
    bool sort = false;
    bool threeDigits = false;

    QStringList primaryGroup(int key) const override;
    QStringList secondGroup(int key) const override;
    QStringList transferGroup(int group) const override;
    QString printKeyText(int group) const override;
    QString firstCounterText(int group) const override;
    QString keyMapText(int group) const override;
    bool transferDirect() const override { return direct; }
    bool sortAfterTransfer() const override { return sort; }
    bool threeDigitSort() const override { return threeDigits; }
};

} // namespace queue
