#include "queue/SettingsText.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QLoggingCategory>

namespace queue {

namespace {

Q_LOGGING_CATEGORY(lcSettingsFiles, "quintaro.queue.settings")

} // namespace

std::optional<QList<QByteArray>> readSettingsLines(const QString& path, int maxLines) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettingsFiles) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    QList<QByteArray> lines;
    QByteArray current;
    bool inLine = false;
    bool afterCR = false;
    qint64 total = 0;
    char buf[16 * 1024];
    while (lines.size() < maxLines && total < MaxSettingsFileBytes) {
        const qint64 n = file.read(buf, qMin<qint64>(sizeof buf, MaxSettingsFileBytes - total));
        if (n <= 0) break;
        total += n;
        for (qint64 i = 0; i < n && lines.size() < maxLines; ++i) {
            const char c = buf[i];
            if (afterCR && c == '\n') {
                afterCR = false;
                continue;
            }
            afterCR = (c == '\r');
            if (c == '\r' || c == '\n') {
                lines.append(current);
                current.clear();
                inLine = false;
                continue;
            }
            inLine = true;
            if (current.size() < MaxSettingsLine) current.append(c);
        }
    }
    if (inLine && lines.size() < maxLines) lines.append(current);
    if (total >= MaxSettingsFileBytes) qCWarning(lcSettingsFiles) << "reading stopped early in" << path;
    return lines;
}

QString textValue(const QByteArray& line) {
    qsizetype start = 0;
    while (start < line.size() && line[start] == ' ')
        ++start;
    if (start < line.size() && line[start] == '"') {
        const qsizetype close = line.indexOf('"', start + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        return QString::fromLatin1(line.mid(start + 1, end - start - 1));
    }
    // No opening quote: the line up to a quote that would have closed it.
    const qsizetype close = line.indexOf('"', start);
    return QString::fromLatin1(line.mid(start, close < 0 ? -1 : close - start).trimmed());
}

std::optional<int> bareNumber(const QByteArray& line) {
    bool ok = false;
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
    const QString path = platform::programFile(name);
    if (platform::writeFileAtomically(path, bytes)) return true;
    qCWarning(lcSettingsFiles) << "cannot write" << path;
    platform::showMessage(
        QStringLiteral("Cannot write the file \"%1\"; the changes are not saved.").arg(name),
        platform::appTitle(), platform::MsgIcon::Critical);
    return false;
}

} // namespace queue
