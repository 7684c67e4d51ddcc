#pragma once

#include "queue/LockLine.h"
#include "queue/Queues.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace queue {

// The day file: one day's queues in the program folder, 25 lines of ASCII,
// every value in double quotes, CR LF after every line.
//
//   1        TicketCount, last 4 digits
//   2..4     key 1: Next, Num line (999 x 4), Status line (999 x 4 digits)
//   5..7     key 2, the same
//   8..11    counter 1: Next, Num line, Status line, time line (999 x Time 20 + Dur 4)
//   12..23   counters 2..4, the same
//   24       DayKey of the date written
//   25       chkLock(1..18) and optLock, one digit each

// The line numbers of that layout (from 1), for every reader of the file.
namespace dayfile {
constexpr int LinesPerKey = 3;     // Next, Num line, Status line
constexpr int LinesPerCounter = 4; // Next, Num line, Status line, time line
// Where a block's lines sit after its first line (its Next).
constexpr int NumLineInBlock = 1;
constexpr int StatusLineInBlock = 2;
constexpr int TimeLineInBlock = 3;
// The first line of key k's block (1..KeyCount) and of counter c's (1..CounterCount).
constexpr int keyLine(int k) {
    return 2 + (k - 1) * LinesPerKey;
}
constexpr int counterLine(int c) {
    return keyLine(KeyCount + 1) + (c - 1) * LinesPerCounter;
}
constexpr int DayKeyLine = counterLine(CounterCount + 1);
constexpr int LocksLine = DayKeyLine + 1;
constexpr int LineCount = LocksLine;
static_assert(counterLine(1) == 8 && DayKeyLine == 24 && LineCount == 25);
} // namespace dayfile

// "yymmddnum.txt", e.g. "261213num.txt" for 13 December 2026.
QString dayFileName(const QDate& date);
// The day file of `date` in the program folder.
QString dayFilePath(const QDate& date);
// month x 31 + day: 32 for 1 January, 385 for 13 December, 403 for 31 December.
int DayKey(const QDate& date);

// The whole file for `date`, byte for byte.
QByteArray buildDayFile(const Queues& queues, const QDate& date, const LockLine& locks);

// Replaces the file at `path` in one step: a save cut short by a crash or a
// power cut leaves the previous file whole. False when the file could not be
// written; the previous file then stays as it was, and the reason is put in
// `error` when it is given (else it is logged).
bool saveDayFile(const QString& path, const Queues& queues, const QDate& date, const LockLine& locks,
                 QString* error = nullptr);

enum class LoadResult {
    NoFile,     // no day file: the caller runs the day reset
    Loaded,     // a file of `today`
    OtherDay,   // line 24 missing, not a number or another day: the caller runs the day reset
    Unreadable, // something of that name that cannot be read (permissions, an I/O error,
                // a folder, a FIFO, a device): it must never be taken for a missing file
};

// Reads the file at `path` into `queues` and `locks`, as far as it goes. Call
// on queues just set by InitDefault: every value that is missing or cannot be
// converted leaves its field untouched; a line too short for its slots gives
// them blank (space-filled) texts. The lock line is applied also for OtherDay.
// Never fails on a damaged file: truncated, garbage, CR-only or LF-only line
// ends, missing quotes, binary noise and huge lines are all read, up to
// MaxDayFileBytes. The file is opened without blocking and only when it is a
// regular file. For Unreadable, `error` (when given) says why; nothing is read.
LoadResult loadDayFile(const QString& path, const QDate& today, Queues& queues, LockLine& locks,
                       QString* error = nullptr);

// The most bytes of a day file read; a whole file is under 150 KB.
constexpr qint64 MaxDayFileBytes = 64 << 20;

// Moves a damaged day file out of the way so that a fresh day can take its
// name while the old data stays on disk for recovery by hand: it becomes
// "<name>.damaged-<yyyyMMdd-hhmmss>" (a "-2", "-3", ... follows when that name
// is taken). A day file that is a symbolic link stays one: the file it leads
// to is moved, beside itself. Returns the new path, or an empty string when
// nothing was moved.
QString moveDamagedAside(const QString& path, const QDateTime& now);

} // namespace queue
