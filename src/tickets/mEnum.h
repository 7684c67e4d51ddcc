#pragma once

#include "queue/Queues.h"

#include <QString>

#include <array>
#include <optional>

namespace tickets {

// One figure per counter 1..4 (index 0..3). Figures are signed 16-bit and
// stop at 32,767; they are never negative.
using CounterCounts = std::array<qint16, queue::CounterCount>;

constexpr qint16 MaxCount = 32767;

// a + b, stopping at 32,767 (b is never negative).
qint16 addCount(qint16 a, int b);
void addCounts(CounterCounts& into, const CounterCounts& more);

// The used slots of each counter in one day file: slots of the counter's
// number line whose 4-character field is neither "0000" nor all spaces (a
// field past the end of a short line is all spaces). The file is read up to
// the fourth counter's number line and no further; a counter whose line is
// missing gets 0. nullopt when there is no regular file that can be read.
//
// Damaged files are read as far as they go: line ends may be CR LF, CR or LF,
// quotes may be missing, and at most 32 MB are read from one file, so a huge
// or endless file costs bounded time and memory.
std::optional<CounterCounts> countDayFile(const QString& path);

// The name of a day file from the texts of the date boxes: the last two
// characters of the year text, of "00" followed by the month text and of "00"
// followed by the day text, then "num.txt" ("2026", "3", "05" -> "260305num.txt").
QString enumFileName(const QString& yearText, const QString& monthText, const QString& dayText);
// The same file in the program folder; empty when the name would leave it.
QString enumFilePath(const QString& yearText, const QString& monthText, const QString& dayText);

// A whole number as the date boxes hold one: optional spaces and sign, then
// digits only, within 16 bits. nullopt for anything else ("", "3.5", "x").
std::optional<int> wholeNumber(const QString& text);

// The counting accumulators of the day, month and year views. Every figure
// is counted afresh from the day files; each computation clears what it uses.
struct mEnum {
    CounterCounts EnumCount{};
    CounterCounts EnumYearCount{};
    CounterCounts EnumToDateCount{};

    static void clear(CounterCounts& counts) { counts.fill(0); }

    // Adds the used slots of each counter in the day file `sFile` to
    // EnumCount; a file that is missing or cannot be read adds nothing.
    void EnumDay(const QString& sFile);

    // EnumDay on the day files of days 1..31 of month `iMonth` of the year
    // whose last two characters are those of `sYear`, in day order. Days the
    // month lacks have no file. A month outside 1..12 adds nothing.
    void EnumMonth(int iMonth, const QString& sYear);
};

// The figures of a whole year, each day file read once: the year totals and
// any to-date totals follow from them without reading the files again.
class YearScan {
public:
    explicit YearScan(const QString& yearText);

    CounterCounts year() const;
    // From 1 January to day `day` of month `month`, that day included:
    // every day of the months before `month` (all twelve when it is past
    // December), then days 1..`day` of `month` when it is a month of the year.
    CounterCounts toDate(int month, int day) const;

private:
    std::array<std::array<CounterCounts, 31>, 12> days_{};
};

// The same to-date totals counted month by month and day by day into `e`
// (EnumCount cleared first), as a date change in the day view counts them.
CounterCounts countToDate(mEnum& e, const QString& yearText, int month, int day);

} // namespace tickets
