#include "tickets/PrintTime.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "tickets/Logging.h"

#include <QRegularExpression>

namespace tickets {

namespace {
constexpr qint64 MaxFileRead = 4096;

// The first value of a text file: a quoted text up to its closing quote (or
// the line end), else the line up to a comma, trimmed.
QByteArray firstValue(const QByteArray& data) {
    qsizetype end = data.size();
    for (qsizetype i = 0; i < data.size(); ++i)
        if (data[i] == '\r' || data[i] == '\n') {
            end = i;
            break;
        }
    const QByteArray line = data.left(end).trimmed();
    if (line.startsWith('"')) {
        const qsizetype close = line.indexOf('"', 1);
        return close < 0 ? line.mid(1) : line.mid(1, close - 1);
    }
    const qsizetype comma = line.indexOf(',');
    return (comma < 0 ? line : line.left(comma)).trimmed();
}
} // namespace

QString printTimeFile() {
    return platform::programFile(QStringLiteral("time1.tmr"));
}

std::optional<QTime> readPrintTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || min > 59 || s > 59) return std::nullopt;
    return QTime(h, min, s);
}

QString formatPrintTime(const QString& value) {
    if (const auto t = readPrintTime(value)) return t->toString(QStringLiteral("HH:mm"));
    return value;
}

std::optional<QString> LoadPrintTime() {
    platform::RegularFile file(printTimeFile());
    if (!file.isOpen()) return std::nullopt;
    QByteArray data(MaxFileRead, Qt::Uninitialized);
    qint64 got = 0;
    while (got < MaxFileRead) {
        const qint64 n = file.read(data.data() + got, MaxFileRead - got);
        if (n <= 0) break;
        got += n;
    }
    data.truncate(got);
    if (data.isEmpty()) {
        qCWarning(lcStats) << printTimeFile() << "holds no print time";
        return std::nullopt;
    }
    return formatPrintTime(QString::fromLatin1(firstValue(data)));
}

bool SavePrintTime(const QString& text) {
    QByteArray value = text.toLatin1();
    value.replace('"', '\'');
    const QByteArray bytes = '"' + value + "\"\r\n";
    if (platform::writeFileAtomically(printTimeFile(), bytes)) return true;
    qCWarning(lcStats) << "cannot write" << printTimeFile();
    platform::showMessage(QStringLiteral("Cannot save the print time to %1").arg(printTimeFile()));
    return false;
}

bool isDailyPrintDue(const QString& printTime, const QTime& now, bool DayPrinted) {
    if (DayPrinted) return false;
    const auto t = readPrintTime(printTime);
    if (!t || (t->hour() == 0 && t->minute() == 0)) return false;
    return t->hour() == now.hour() && t->minute() == now.minute();
}

} // namespace tickets
