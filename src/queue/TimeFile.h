#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace queue {

// "time.tmr": 12 lines, each one value in double quotes, CR LF after each:
//   1..8   txtBeginTime(r), txtEndTime(r) for rows r = 0..3, row by row
//   9..12  the sound paths of timed-sound slots 0..3
// Text is UTF-8.
constexpr int TimeFileValues = 12;
using TimeFileData = std::array<QString, TimeFileValues>;

// "time.tmr" in the program folder.
QString timeFilePath();

// The whole file, byte for byte.
QByteArray buildTimeFile(const TimeFileData& values);

// Reads the file at path: nullopt when there is no such file (or it cannot be
// read, which is logged). Otherwise all 12 values: a value that cannot be read
// (the file ended, or its line is longer than MaxValueBytes) repeats the value
// read before it, at first the empty text. A line's value is its quoted value
// (platform::quotedValue). At most 12 lines are read, and no more than 16 MiB.
std::optional<TimeFileData> loadTimeFile(const QString& path);

constexpr int MaxValueBytes = 4096;

} // namespace queue
