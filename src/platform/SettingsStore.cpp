#include "SettingsStore.h"

#include <QDir>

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

std::unique_ptr<QSettings> settingsStore() {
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
