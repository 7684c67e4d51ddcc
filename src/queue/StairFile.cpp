/*
 * Converts the floor texts to one quoted line of two-character fields and back.
 */
#include "queue/StairFile.h"

#include "queue/SettingsText.h"

namespace queue {

QByteArray writeStairFile(const FloorTexts& floors) {
    QString value;
    value.reserve(2 * FloorBoxCount);
    for (const QString& f : floors)
        value += (QStringLiteral("  ") + f).right(2);
    return quotedLine(value);
}

void readStairFile(const QList<QByteArray>& lines, FloorTexts& floors) {
    if (lines.isEmpty()) return;
    const QString value = textValue(lines.first());
    for (int c = 1; c <= FloorBoxCount; ++c)
        floors[std::size_t(c - 1)] = value.mid(2 * (c - 1), 2);
}

} // namespace queue
