/*
 * Loads and saves the daily print time as a single quoted value in time1.tmr. Loading reads up to
 * 4 KB, takes the first value of the first line, and formats it as hh:mm when it parses as a time.
 * Saving writes the whole file in one step.
 */
#include "tickets/PrintTime.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "queue/mTime.h"
#include "tickets/Logging.h"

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

QString formatPrintTime(const QString& value) {
    const auto t = queue::mTime::parseTime(value);
    if (!t) return value;
    return QStringLiteral("%1:%2")
        .arg(t->hour, 2, 10, QLatin1Char('0'))
        .arg(t->minute, 2, 10, QLatin1Char('0'));
}

std::optional<QString> LoadPrintTime() {
    platform::RegularFile file(printTimeFile());
    if (!file.isOpen()) return std::nullopt;
    QByteArray data(MaxFileRead, Qt::Uninitialized);
    qint64 got = 0;
    // read may return fewer bytes than asked, so this loops until 4 KB are read, the file ends, or
    // an error gives n <= 0.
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
    // Double quotes become single quotes so that the value cannot end its own quoting early when
    // it is read back.
    value.replace('"', '\'');
    const QByteArray bytes = '"' + value + "\"\r\n";
    if (platform::writeFileAtomically(printTimeFile(), bytes)) return true;
    qCWarning(lcStats) << "cannot write" << printTimeFile();
    platform::showMessage(QStringLiteral("Cannot save the print time to %1").arg(printTimeFile()));
    return false;
}

} // namespace tickets
