#include "queue/TimeFile.h"

#include "platform/SettingsStore.h"
#include "platform/TextLines.h"
#include "queue/SettingsText.h"

#include <optional>

namespace queue {

namespace {

// Reading stops after this many bytes, so an endless file cannot hold the station.
constexpr qint64 MaxReadBytes = 16 << 20;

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
    auto lines = readSettingsFile(
        path, {.maxLines = TimeFileValues, .maxKept = MaxValueBytes, .maxBytes = MaxReadBytes});
    if (!lines) return std::nullopt;
    // A line longer than MaxValueBytes is no value, nor is a line cut off by the read limit.
    platform::TextLines& read = *lines;
    if (read.byteLimitReached && read.lastUnterminated) read.cut.back() = true;
    TimeFileData values;
    QString last;
    for (int i = 0; i < TimeFileValues; ++i) {
        if (i < read.lines.size() && !read.cut[i])
            last = QString::fromUtf8(platform::quotedValue(read.lines[i]));
        values[i] = last;
    }
    return values;
}

} // namespace queue
