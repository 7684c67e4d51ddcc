#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tickets {

// The daily statistics printout time, "time1.tmr" in the program folder.
QString printTimeFile();

// The box's text as the file is shown: a time of day (as the time boxes read
// it) as "hh:mm" ("7:5" -> "07:05"), anything else as read.
QString formatPrintTime(const QString& value);

// The print time kept in the file, formatted; nullopt when there is no file
// or it holds no value. Reads at most the first 4 KB.
std::optional<QString> LoadPrintTime();

// Writes the text unchanged as one quoted value and a CR LF, in one step.
// On failure the operator is told once, naming the file, and false returned.
bool SavePrintTime(const QString& text);

} // namespace tickets
