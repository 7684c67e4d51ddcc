/*
 * Reads and writes the setup windows' settings files. readSettingsLines applies the shared size
 * limits through readSettingsFile. textValue and bareNumber parse single lines, and quotedLine and
 * bareLine build them. saveSettingsFile replaces a file in one step and tells the operator when
 * that fails.
 */
#include "queue/SettingsText.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"

#include "queue/Logging.h"

namespace queue {

std::optional<platform::TextLines> readSettingsFile(const QString& path, const platform::LineLimits& limits) {
    platform::RegularFile file(path);
    // A missing file returns nothing without a warning, unlike an unreadable one.
    if (file.missing()) return std::nullopt;
    if (!file.isOpen()) {
        qCWarning(lcSettingsFiles) << "cannot read" << path << ':' << file.errorString();
        return std::nullopt;
    }
    platform::TextLines read = platform::readTextLines(file, limits);
    if (read.readFailed) {
        qCWarning(lcSettingsFiles) << "cannot read" << path << ':' << file.errorString();
        return std::nullopt;
    }
    // A file cut short by the byte limit still returns the lines read so far.
    if (read.byteLimitReached) qCWarning(lcSettingsFiles) << "reading stopped early in" << path;
    return read;
}

std::optional<QList<QByteArray>> readSettingsLines(const QString& path, int maxLines) {
    auto read = readSettingsFile(
        path, {.maxLines = maxLines, .maxKept = MaxSettingsLine, .maxBytes = MaxSettingsFileBytes});
    if (!read) return std::nullopt;
    return std::move(read->lines);
}

QString textValue(const QByteArray& line) {
    qsizetype start = 0;
    while (start < line.size() && line[start] == ' ')
        ++start;
    // For example, '  "abc" x' gives abc, and '"abc' also gives abc.
    if (start < line.size() && line[start] == '"') {
        const qsizetype close = line.indexOf('"', start + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        return QString::fromLatin1(line.mid(start + 1, end - start - 1));
    }
    // No opening quote: the line up to a quote that would have closed it.
    const qsizetype close = line.indexOf('"', start);
    // For example, ' abc "x' gives abc. Only this branch trims, so quoted texts keep their edge
    // spaces.
    return QString::fromLatin1(line.mid(start, close < 0 ? -1 : close - start).trimmed());
}

std::optional<int> bareNumber(const QByteArray& line) {
    bool ok = false;
    // A line such as '12x' or an empty one gives nothing.
    const int n = line.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

QByteArray quotedLine(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() + 4);
    bytes += '"';
    for (QChar c : text)
        bytes += (c.unicode() > 0xFF || c == u'"' || c == u'\r' || c == u'\n') ? '?' : char(c.unicode());
    bytes += "\"\r\n";
    return bytes;
}

QByteArray bareLine(int number) {
    return QByteArray::number(number) + "\r\n";
}

bool saveSettingsFile(const QString& name, const QByteArray& bytes) {
    // The name is resolved against the program folder here, so callers pass only the file name.
    const QString path = platform::programFile(name);
    if (platform::writeFileAtomically(path, bytes)) return true;
    qCWarning(lcSettingsFiles) << "cannot write" << path;
    platform::showMessage(
        QStringLiteral("Cannot write the file \"%1\"; the changes are not saved.").arg(name),
        platform::appTitle(), platform::MsgIcon::Critical);
    return false;
}

} // namespace queue
