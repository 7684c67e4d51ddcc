#include "queue/TimeFile.h"

#include "platform/SettingsStore.h"

#include <QFile>

#include <optional>

namespace queue {

namespace {

// Reading stops after this many bytes, so an endless file cannot hold the station.
constexpr qint64 MaxReadBytes = 16 << 20;

// The first `count` lines of the file; a line longer than MaxValueBytes is
// nullopt (only that much of it is kept while it is skipped). Lines end at
// CR LF, CR or LF; the last line may lack its end.
QList<std::optional<QByteArray>> readLines(QFile& file, int count) {
    QList<std::optional<QByteArray>> lines;
    QByteArray current;
    bool inLine = false;
    bool tooLong = false;
    bool afterCR = false;
    qint64 total = 0;
    auto endLine = [&] {
        lines.append(tooLong ? std::nullopt : std::optional<QByteArray>(current));
        current.clear();
        inLine = tooLong = false;
    };
    char buf[64 * 1024];
    while (lines.size() < count && total < MaxReadBytes) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n <= 0) break;
        total += n;
        for (qint64 i = 0; i < n && lines.size() < count; ++i) {
            const char c = buf[i];
            if (afterCR && c == '\n') {
                afterCR = false;
                continue;
            }
            afterCR = (c == '\r');
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            inLine = true;
            if (current.size() < MaxValueBytes)
                current.append(c);
            else
                tooLong = true;
        }
    }
    // A line cut off by the read limit is no value.
    if (inLine && lines.size() < count && total < MaxReadBytes) endLine();
    return lines;
}

QByteArray valueOf(const QByteArray& line) {
    const qsizetype open = line.indexOf('"');
    if (open < 0) return line;
    const qsizetype close = line.indexOf('"', open + 1);
    if (close < 0) return line.mid(open + 1);
    return line.mid(open + 1, close - open - 1);
}

} // namespace

QString timeFilePath() {
    return platform::programFile(QStringLiteral("time.tmr"));
}

QByteArray buildTimeFile(const TimeFileData& values) {
    QByteArray out;
    for (const QString& v : values) {
        QByteArray text = v.toUtf8();
        // A quote or a line end would cut the value short when read back.
        text.replace('"', "").replace('\r', "").replace('\n', "");
        out += '"' + text + "\"\r\n";
    }
    return out;
}

std::optional<TimeFileData> loadTimeFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<std::optional<QByteArray>> lines = readLines(file, TimeFileValues);
    TimeFileData values;
    QString last;
    for (int i = 0; i < TimeFileValues; ++i) {
        if (i < lines.size() && lines[i]) last = QString::fromUtf8(valueOf(*lines[i]));
        values[i] = last;
    }
    return values;
}

} // namespace queue
