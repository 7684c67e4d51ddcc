/*
 * Turns the texts of boxes and list items into whole numbers and answers which transfer group
 * lists a counter. PlainGroupSettings holds the settings in arrays and serves each 1-based request
 * through a bounds check, so any key or group out of range gives an empty list or text.
 */
#include "queue/GroupSettings.h"

namespace queue {

namespace {

// Larger numbers name nothing the station has; keeping them out avoids overflow.
constexpr int MaxDigits = 9;

// Out of range gives a default-constructed T, an empty list or an empty string.
template <class T, std::size_t N> T at(const std::array<T, N>& items, int oneBased) {
    if (oneBased < 1 || oneBased > int(N)) return T();
    return items[std::size_t(oneBased - 1)];
}

} // namespace

int wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    // Checked after trimming, so an empty or all-space text passes with no digits and comes out as
    // 0.
    for (QChar c : t)
        if (c < u'0' || c > u'9') return NotANumber;
    qsizetype first = 0; // leading zeros do not make a number larger
    while (first < t.size() && t[first] == u'0')
        ++first;
    // Only significant digits are counted, so "0000000001234" is 1234, while ten significant
    // digits are refused before the sum could overflow an int.
    if (t.size() - first > MaxDigits) return NotANumber;
    int value = 0;
    for (qsizetype i = first; i < t.size(); ++i)
        value = value * 10 + (t[i].unicode() - u'0');
    return value;
}

bool listsCounter(const QStringList& items, int counter) {
    // Without this, an unreadable item, which also reads as NotANumber, would match.
    if (counter == NotANumber) return false;
    for (const QString& item : items)
        if (wholeNumber(item) == counter) return true;
    return false;
}

int SearchGroups(const GroupSettings& settings, int grp) {
    // Groups are searched from 1 upward and the first match wins, so a counter listed in groups 2
    // and 5 gives 2.
    for (int g = 1; g <= TransferGroupCount; ++g)
        if (listsCounter(settings.transferGroup(g), grp)) return g;
    return 0;
}

QStringList PlainGroupSettings::primaryGroup(int key) const {
    return at(primary, key);
}
QStringList PlainGroupSettings::secondGroup(int key) const {
    return at(second, key);
}
QStringList PlainGroupSettings::transferGroup(int group) const {
    return at(transfer, group);
}
QString PlainGroupSettings::printKeyText(int group) const {
    return at(printKeys, group);
}
QString PlainGroupSettings::firstCounterText(int group) const {
    return at(firstCounters, group);
}
QString PlainGroupSettings::keyMapText(int group) const {
    return at(keyMaps, group);
}

} // namespace queue
