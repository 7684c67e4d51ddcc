#include "tickets/mEnum.h"

#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextLines.h"
#include "queue/DayFile.h"
#include "tickets/Logging.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tickets {

namespace {

// A counter's Num line in a day file, the last one needed that of the last counter.
constexpr int numLineOf(int counter) {
    return queue::dayfile::counterLine(counter) + queue::dayfile::NumLineInBlock;
}
constexpr int LastLineNeeded = numLineOf(queue::CounterCount);
// The counter whose Num line is line `no` of a day file, or 0.
int counterOfNumLine(int no) {
    for (int c = 1; c <= queue::CounterCount; ++c)
        if (numLineOf(c) == no) return c;
    return 0;
}
// A number line holds 3,996 characters; more than this of one line is never needed.
constexpr qsizetype MaxKeptLine = 64 * 1024;
// Most bytes read from one file; a sound file reaches line 21 after about 116 KB.
constexpr qint64 MaxReadPerFile = 32 * 1024 * 1024;

// Reads a file line by line: CR LF, a lone CR and a lone LF each end a line,
// and the last line may lack its end. Lines are skipped without being kept
// unless asked for.
class LineScanner {
public:
    explicit LineScanner(platform::RegularFile& file) : file_(file), buf_(buffer()) {}

    // Moves past the next line, keeping up to `cap` of its bytes in `*keep`
    // when given. False when the file has no further line.
    bool nextLine(QByteArray* keep, qsizetype cap) {
        bool any = false;
        for (;;) {
            if (pos_ == len_ && !fill()) return any;
            if (afterCR_) {
                afterCR_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            const char* start = buf_ + pos_;
            const size_t left = size_t(len_ - pos_);
            const char* cr = static_cast<const char*>(std::memchr(start, '\r', left));
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
            const char* end = !cr ? lf : !lf ? cr : std::min(cr, lf);
            const qint64 seg = end ? end - start : qint64(left);
            if (keep && keep->size() < cap) keep->append(start, qMin<qint64>(seg, cap - keep->size()));
            if (!end) {
                any = any || seg > 0;
                pos_ = len_;
                continue;
            }
            pos_ += seg + 1;
            afterCR_ = (*end == '\r');
            return true;
        }
    }

private:
    bool fill() {
        if (readTotal_ >= MaxReadPerFile) return false;
        const qint64 n = file_.read(buf_, qMin<qint64>(BufferSize, MaxReadPerFile - readTotal_));
        if (n <= 0) return false;
        readTotal_ += n;
        pos_ = 0;
        len_ = n;
        return true;
    }

    // Large enough for lines 1 to 21 of a full day file in one read.
    static constexpr qint64 BufferSize = 120 * 1024;
    static char* buffer() {
        thread_local std::vector<char> b(BufferSize);
        return b.data();
    }

    platform::RegularFile& file_;
    char* buf_;
    qint64 pos_ = 0;
    qint64 len_ = 0;
    qint64 readTotal_ = 0;
    bool afterCR_ = false;
};

int usedSlots(const QByteArray& value) {
    std::uint32_t spaces, zeros;
    std::memcpy(&spaces, "    ", 4);
    std::memcpy(&zeros, "0000", 4);
    const char* p = value.constData();
    const qsizetype size = value.size();
    const int whole = int(qMin<qsizetype>(size / 4, queue::SlotCount));
    int used = 0;
    for (int s = 0; s < whole; ++s) {
        std::uint32_t field;
        std::memcpy(&field, p + qsizetype(s) * 4, 4);
        used += (field != spaces && field != zeros);
    }
    // A last field cut short by the line's end: its missing characters are spaces.
    if (whole < queue::SlotCount && size % 4 != 0) {
        const QByteArray last = value.mid(qsizetype(whole) * 4);
        if (last.count(' ') != last.size()) ++used;
    }
    return used;
}

QString lastTwo(const QString& text) {
    return text.right(2);
}

} // namespace

qint16 addCount(qint16 a, int b) {
    const int sum = int(a) + qMax(b, 0);
    return qint16(qBound(0, sum, int(MaxCount)));
}

void addCounts(CounterCounts& into, const CounterCounts& more) {
    for (size_t i = 0; i < into.size(); ++i)
        into[i] = addCount(into[i], more[i]);
}

std::optional<CounterCounts> countDayFile(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    platform::RegularFile file(path);
    if (!file.isOpen()) return std::nullopt;
    LineScanner scanner(file);
    CounterCounts counts{};
    QByteArray line;
    for (int no = 1; no <= LastLineNeeded; ++no) {
        const int counter = counterOfNumLine(no);
        line.clear();
        if (!scanner.nextLine(counter ? &line : nullptr, MaxKeptLine)) {
            qCInfo(lcStats) << path << "ends at line" << no - 1;
            break;
        }
        if (counter) counts[size_t(counter - 1)] = qint16(usedSlots(platform::quotedValue(line)));
    }
    return counts;
}

QString enumFileName(const QString& yearText, const QString& monthText, const QString& dayText) {
    return lastTwo(yearText) + lastTwo(QStringLiteral("00") + monthText) +
           lastTwo(QStringLiteral("00") + dayText) + QStringLiteral("num.txt");
}

QString enumFilePath(const QString& yearText, const QString& monthText, const QString& dayText) {
    const QString name = enumFileName(yearText, monthText, dayText);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return platform::programFile(name);
}

std::optional<int> wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (i == t.size()) return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < -32768 || n > 32767) return std::nullopt;
    return n;
}

void mEnum::EnumDay(const QString& sFile) {
    if (const auto counts = countDayFile(sFile)) addCounts(EnumCount, *counts);
}

void mEnum::EnumMonth(int iMonth, const QString& sYear) {
    if (iMonth < 1 || iMonth > 12) return;
    const QString month = QString::number(iMonth);
    for (int day = 1; day <= 31; ++day)
        EnumDay(enumFilePath(sYear, month, QString::number(day)));
}

YearScan::YearScan(const QString& yearText) {
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (const auto counts =
                    countDayFile(enumFilePath(yearText, QString::number(m), QString::number(d))))
                days_[size_t(m - 1)][size_t(d - 1)] = *counts;
}

CounterCounts YearScan::year() const {
    return toDate(13, 0);
}

CounterCounts YearScan::toDate(int month, int day) const {
    CounterCounts sum{};
    for (int m = 1; m <= qMin(month - 1, 12); ++m)
        for (const CounterCounts& d : days_[size_t(m - 1)])
            addCounts(sum, d);
    if (month >= 1 && month <= 12)
        for (int d = 1; d <= qMin(day, 31); ++d)
            addCounts(sum, days_[size_t(month - 1)][size_t(d - 1)]);
    return sum;
}

CounterCounts countToDate(mEnum& e, const QString& yearText, int month, int day) {
    mEnum::clear(e.EnumCount);
    for (int m = 1; m <= qMin(month - 1, 12); ++m)
        e.EnumMonth(m, yearText);
    if (month >= 1 && month <= 12)
        for (int d = 1; d <= qMin(day, 31); ++d)
            e.EnumDay(enumFilePath(yearText, QString::number(month), QString::number(d)));
    e.EnumToDateCount = e.EnumCount;
    return e.EnumToDateCount;
}

} // namespace tickets
