#pragma once

#include "queue/Floors.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace queue {

using FloorTexts = std::array<QString, FloorBoxCount>; // index counter - 1

// "stair.txt": one quoted line of 88 characters, two per counter 1..44, each
// floor right-aligned in its two characters with spaces.
QByteArray writeStairFile(const FloorTexts& floors);

// Fills the floors from the file's first line: counter c gets characters
// 2c - 1 and 2c of its value, fewer or none where the value is shorter.
// Without a line the floors stay as they are.
void readStairFile(const QList<QByteArray>& lines, FloorTexts& floors);

} // namespace queue
