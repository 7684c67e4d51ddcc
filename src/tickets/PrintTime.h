#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tickets {

// The daily statistics printout time, "time1.tmr" in the program folder.
QString printTimeFile();

// A time of day in the print-time box: "h:m" with one or two digits each,
// optionally ":s", spaces around allowed. nullopt for anything else.
std::optional<QTime> readPrintTime(const QString& text);

// The box's text as the file is shown: a time as "hh:mm" ("7:5" -> "07:05"),
// anything else as read.
QString formatPrintTime(const QString& value);

// The print time kept in the file, formatted; nullopt when there is no file
// or it holds no value. Reads at most the first 4 KB.
std::optional<QString> LoadPrintTime();

// Writes the text unchanged as one quoted value and a CR LF, in one step.
// On failure the operator is told once, naming the file, and false returned.
bool SavePrintTime(const QString& text);

// The clock's daily printout test: a print time that is a time of day other
// than 00:00, equal in hour and minute to `now`, and not printed yet today.
bool isDailyPrintDue(const QString& printTime, const QTime& now, bool DayPrinted);

} // namespace tickets
