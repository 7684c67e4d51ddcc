#include "SettingsStore.h"

#include "Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace platform {

QString settingsFilePath() {
    // Resolved at every use (not cached as QSettings' own user path is), so the
    // file follows XDG_CONFIG_HOME as the environment has it now.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/NORVELT/NORVELT.conf");
}

namespace {

// QSettings guards each write with "<file>.lock" (and removes a stale one
// through "<file>.lock.rmlock"). A lock naming a process that is gone counts
// as stale at once, but one left empty, by a writer killed between creating
// and filling it, only after 30 s: every save until then would wait. Only a
// lock whose owner cannot be told is removed here; a live owner's lock stays.
void removeStaleLock(const QString& lockPath) {
    const QFileInfo info(lockPath);
    if (!info.exists() || !info.isFile()) return;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app)) return; // QLockFile judges a lock it can read
    if (QFile::remove(lockPath))
        qCWarning(lcSettings, "removed the stale lock %s", qPrintable(lockPath));
    else
        qCWarning(lcSettings, "cannot remove the stale lock %s", qPrintable(lockPath));
}

} // namespace

void removeStaleSettingsLocks() {
    const QString lock = settingsFilePath() + QStringLiteral(".lock");
    removeStaleLock(lock);
    removeStaleLock(lock + QStringLiteral(".rmlock"));
}

int removeLeftoverSettingsCopies() {
    // QSettings saves through a copy named after the file and six letters or
    // digits, renamed over it; a kill can leave that copy in the store's folder.
    const QFileInfo conf(settingsFilePath());
    const QDir dir = conf.absoluteDir();
    static const QRegularExpression tag(QStringLiteral("^[0-9A-Za-z]{6}$"));
    int removed = 0;
    for (const QString& name : dir.entryList({conf.fileName() + QStringLiteral(".??????")}, QDir::Files)) {
        if (!tag.match(name.mid(conf.fileName().size() + 1)).hasMatch()) continue;
        if (QFile::remove(dir.filePath(name))) {
            ++removed;
            qCInfo(lcSettings, "removed the leftover copy %s", qPrintable(dir.filePath(name)));
        }
    }
    return removed;
}

std::unique_ptr<QSettings> settingsStore() {
    removeStaleSettingsLocks();
    return std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
}

qint32 readNumber(const QString& text) {
    // Leading blanks are skipped; then an optional sign, digits and an optional fraction.
    const QString s = text.trimmed();
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) num += s[i++];
    bool digits = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        num += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        num += s[i++];
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            num += s[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (!ok) return 0;
    const double r = std::nearbyint(v); // default rounding mode: halves to even
    if (r >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
    if (r <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
    return qint32(r);
}

QString comDevicePath(int comNumber) {
    auto s = settingsStore();
    const QString mapped = s->value(QStringLiteral("Ports/COM%1").arg(comNumber)).toString();
    if (!mapped.isEmpty()) return mapped;
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

QString lptDevicePath() {
    auto s = settingsStore();
    const QString mapped = s->value(QStringLiteral("Ports/LPT1")).toString();
    return mapped.isEmpty() ? QStringLiteral("/dev/lp0") : mapped;
}

QString programFile(const QString& name) {
    return QDir::current().filePath(name);
}

} // namespace platform
