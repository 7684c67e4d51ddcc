/*
 * Produces the day file byte for byte from the queues, the date's DayKey and the lock digits, and
 * reads such a file back into queues and locks. Each slot of a line sits at a fixed offset, so
 * writing pads or cuts every value to its width and reading slices the same offsets. Reading takes
 * one quoted value per line and changes a field only when its text converts and lies in range.
 * Saving replaces the file in one step; a file judged damaged can be renamed aside so a fresh day
 * can take its name.
 */
#include "queue/DayFile.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextLines.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <optional>

namespace queue {

namespace {

using dayfile::DayKeyLine;
using dayfile::LineCount;
// In a counter's time line, slot s starts at byte 24 × (s − 1): its Time takes 20 bytes, then its
// Dur 4.
constexpr int TimeWidth = 20;
constexpr int DurWidth = 4;
// Written for a slot whose Time or Dur was never assigned (zero length), so the line keeps its
// fixed width.
const QByteArray NeverSetTime = "00:00:00    00/00/00";
const QByteArray NeverSetDur = "0000";

// ---- writing ----

// The last four digits of a number, with leading zeros.
QByteArray fourDigits(int value) {
    // 12345 gives "2345" and -7 gives "0007"; the sign is dropped and only four digits are kept.
    return QByteArray::number(qAbs(value) % 10000).rightJustified(4, '0');
}

// A quote, CR or LF inside a value would end the value or the line early and
// shift everything after it; such bytes are written as '?' instead.
QByteArray fileSafe(const QByteArray& text) {
    auto unsafe = [](char c) { return c == '"' || c == '\r' || c == '\n'; };
    if (std::none_of(text.begin(), text.end(), unsafe)) return text;
    QByteArray out = text;
    std::replace_if(out.begin(), out.end(), unsafe, '?');
    return out;
}

// Text is made file-safe before it is padded or cut, so "12" at width 4 becomes "12  " and a
// six-byte text keeps its first four bytes.
QByteArray fixedOrDefault(const QByteArray& text, int width, const QByteArray& whenEmpty) {
    if (text.isEmpty()) return whenEmpty;
    return fileSafe(text).leftJustified(width, ' ', true);
}

// Slot s takes bytes 4 × (s − 1) to 4 × s − 1, the offsets readNums slices.
QByteArray numLine(const NumQueue& q) {
    QByteArray line;
    line.reserve(SlotCount * 4);
    for (int s = 1; s <= SlotCount; ++s)
        line += fixedOrDefault(q.Num[s].bytes(), 4, "    ");
    return line;
}

// A Status of 5 is written as "0005".
QByteArray statusLine(const NumQueue& q) {
    QByteArray line;
    line.reserve(SlotCount * 4);
    for (int s = 1; s <= SlotCount; ++s)
        line += fourDigits(q.Status[s]);
    return line;
}

QByteArray timeLine(const NumQueue& q) {
    QByteArray line;
    line.reserve(SlotCount * (TimeWidth + DurWidth));
    for (int s = 1; s <= SlotCount; ++s) {
        line += fixedOrDefault(q.Time[s].bytes(), TimeWidth, NeverSetTime);
        line += fixedOrDefault(q.Dur[s].bytes(), DurWidth, NeverSetDur);
    }
    return line;
}

// Callers pass digits or file-safe text, so no quote inside the value can end it early.
void writeValue(QByteArray& out, const QByteArray& value) {
    out += '"';
    out += value;
    out += "\"\r\n";
}

QByteArray lockLine(const LockLine& locks) {
    // A value outside 0..9, such as 12 or −1, is written as '0' so that each lock still takes
    // exactly one character.
    auto digit = [](int v) { return char('0' + (v >= 0 && v <= 9 ? v : 0)); };
    QByteArray line;
    for (int i = 1; i <= LockLine::KeyLockCount; ++i)
        line += digit(locks.chkLock[i]);
    line += digit(locks.optLock);
    return line;
}

// ---- reading ----

// Longest part of a line that is kept; the longest value needs 23,976.
constexpr qsizetype MaxKeptLine = 1 << 20;

// A number as the station reads one (leading digits count, "12ab" is 12),
// or nothing when the text does not start with a number at all.
std::optional<qint32> toNumber(const QByteArray& text) {
    // Leading spaces, one sign and one dot are skipped only to find a first digit; without one the
    // text is refused here, and the full text is still given to readNumber.
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    return platform::readNumber(QString::fromLatin1(text));
}

std::optional<qint32> toNumberIn(const QByteArray& text, qint32 low, qint32 high) {
    const auto n = toNumber(text);
    // A value out of range counts as missing, so the field keeps what InitDefault gave it.
    if (!n || *n < low || *n > high) return std::nullopt;
    return n;
}

// Holds a reference, so the line list must outlive the reader; line numbers start at 1, and a
// number past the lines actually read gives nothing.
class ValueReader {
public:
    explicit ValueReader(const QList<QByteArray>& lines) : lines_(lines) {}

    std::optional<QByteArray> line(int no) const {
        if (no < 1 || no > lines_.size()) return std::nullopt;
        return platform::quotedValue(lines_[no - 1]);
    }

private:
    const QList<QByteArray>& lines_;
};

void readNext(const ValueReader& in, int no, NumQueue& q) {
    if (const auto v = in.line(no))
        if (const auto n = toNumberIn(*v, 1, SlotCount)) q.Next = qint16(*n);
}

void readNums(const ValueReader& in, int no, NumQueue& q) {
    const auto v = in.line(no);
    if (!v) return;
    for (int s = 1; s <= SlotCount; ++s)
        q.Num[s] = v->mid(4 * (s - 1), 4);
}

void readStatuses(const ValueReader& in, int no, NumQueue& q) {
    const auto v = in.line(no);
    if (!v) return;
    for (int s = 1; s <= SlotCount; ++s)
        if (const auto n = toNumberIn(v->mid(4 * (s - 1), 4), 0, 255)) q.Status[s] = quint8(*n);
}

void readTimes(const ValueReader& in, int no, NumQueue& q) {
    const auto v = in.line(no);
    if (!v) return;
    constexpr int step = TimeWidth + DurWidth;
    for (int s = 1; s <= SlotCount; ++s) {
        // Slot 2: Time from bytes 24..43, Dur from 44..47.
        q.Time[s] = v->mid(step * (s - 1), TimeWidth);
        q.Dur[s] = v->mid(step * (s - 1) + TimeWidth, DurWidth);
    }
}

void readLocks(const ValueReader& in, LockLine& locks) {
    const auto v = in.line(dayfile::LocksLine);
    if (!v) return;
    auto take = [&](qsizetype pos, int& field) {
        // Only a single digit at that position is taken; any other byte leaves the field as it
        // was.
        if (pos < v->size() && (*v)[pos] >= '0' && (*v)[pos] <= '9') field = (*v)[pos] - '0';
    };
    for (int i = 1; i <= LockLine::KeyLockCount; ++i)
        take(i - 1, locks.chkLock[i]);
    // optLock is the character after the KeyLockCount chkLock digits.
    take(LockLine::KeyLockCount, locks.optLock);
}

} // namespace

QString dayFileName(const QDate& date) {
    // Each part is cut to two digits: 5 March 2027 gives "270305num.txt".
    auto two = [](int v) { return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0')); };
    return two(date.year()) + two(date.month()) + two(date.day()) + QStringLiteral("num.txt");
}

QString dayFilePath(const QDate& date) {
    return platform::programFile(dayFileName(date));
}

int DayKey(const QDate& date) {
    // 5 March gives 3 × 31 + 5 = 98; the year is not part of the key.
    return date.month() * 31 + date.day();
}

// The values are appended in the order of the dayfile line numbers that loadDayFile reads by.
QByteArray buildDayFile(const Queues& queues, const QDate& date, const LockLine& locks) {
    QByteArray out;
    out.reserve(150 * 1024);
    writeValue(out, fourDigits(queues.TicketCount));
    for (int k = 1; k <= KeyCount; ++k) {
        const NumQueue& q = queues.KeyQueue[k];
        writeValue(out, fourDigits(q.Next));
        writeValue(out, numLine(q));
        writeValue(out, statusLine(q));
    }
    for (int c = 1; c <= CounterCount; ++c) {
        const NumQueue& q = queues.CounterQueue[c];
        writeValue(out, fourDigits(q.Next));
        writeValue(out, numLine(q));
        writeValue(out, statusLine(q));
        writeValue(out, timeLine(q));
    }
    writeValue(out, QByteArray::number(DayKey(date)));
    writeValue(out, lockLine(locks));
    return out;
}

bool saveDayFile(const QString& path, const Queues& queues, const QDate& date, const LockLine& locks,
                 QString* error) {
    return platform::writeFileAtomically(path, buildDayFile(queues, date, locks), platform::FileAccess::Keep,
                                         error);
}

LoadResult loadDayFile(const QString& path, const QDate& today, Queues& queues, LockLine& locks,
                       QString* error) {
    platform::RegularFile file(path);
    // A missing file and one that exists but cannot be opened are told apart, so that only a
    // missing file leads to NoFile.
    if (!file.isOpen()) {
        if (file.missing()) return LoadResult::NoFile;
        if (error) *error = file.errorString();
        return LoadResult::Unreadable;
    }
    // Of a longer line only the first MaxKeptLine bytes are kept, so a huge file costs reading time, not
    // memory; an endless one stops at MaxDayFileBytes.
    const platform::TextLines read = platform::readTextLines(
        file, {.maxLines = LineCount, .maxKept = MaxKeptLine, .maxBytes = MaxDayFileBytes});
    if (read.readFailed) {
        if (error) *error = file.errorString();
        return LoadResult::Unreadable;
    }
    const QList<QByteArray>& lines = read.lines;
    // Refers to lines, which is declared above it in the same scope and so outlives it.
    const ValueReader in(lines);

    // A value outside the qint16 range is refused rather than wrapped.
    if (const auto v = in.line(1))
        if (const auto n = toNumberIn(*v, -32768, 32767)) queues.TicketCount = qint16(*n);
    for (int k = 1; k <= KeyCount; ++k) {
        using namespace dayfile;
        const int first = keyLine(k);
        readNext(in, first, queues.KeyQueue[k]);
        readNums(in, first + NumLineInBlock, queues.KeyQueue[k]);
        readStatuses(in, first + StatusLineInBlock, queues.KeyQueue[k]);
    }
    for (int c = 1; c <= CounterCount; ++c) {
        using namespace dayfile;
        const int first = counterLine(c);
        readNext(in, first, queues.CounterQueue[c]);
        readNums(in, first + NumLineInBlock, queues.CounterQueue[c]);
        readStatuses(in, first + StatusLineInBlock, queues.CounterQueue[c]);
        readTimes(in, first + TimeLineInBlock, queues.CounterQueue[c]);
    }
    readLocks(in, locks);

    // Checked last, so queues and locks are already filled even when the result is OtherDay; the
    // caller's day reset follows.
    const auto v = in.line(DayKeyLine);
    const auto key = v ? toNumber(*v) : std::nullopt;
    return key && *key == DayKey(today) ? LoadResult::Loaded : LoadResult::OtherDay;
}

QString moveDamagedAside(const QString& path, const QDateTime& now) {
    // A link stays: the file it leads to is moved, and the fresh day is saved through the link.
    const QString file = platform::linkTarget(path);
    // Nothing to move when the link leads nowhere or its target is gone; an empty string tells the
    // caller nothing was moved.
    if (file.isEmpty() || !QFile::exists(file)) return {};
    const QString base = file + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    // After the base name is taken, "-2" up to "-1000" are tried in turn; when all are taken,
    // nothing is moved.
    for (int n = 2; QFile::exists(target); ++n) {
        if (n > 1000) return {};
        target = base + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(file, target)) return {};
    return target;
}

} // namespace queue
