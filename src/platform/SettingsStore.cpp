#include "SettingsStore.h"

#include "AtomicFile.h"
#include "FolderLock.h"
#include "Logging.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace platform {

QString settingsFilePath() {
    // Resolved at every use, so the file follows XDG_CONFIG_HOME as the environment has it now.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/NORVELT/NORVELT.conf");
}

namespace {

// The store holds a few short values; a larger file is not ours to rewrite.
constexpr qint64 MaxStoreBytes = 1 << 20;
// How long a save waits for another process's save of the same store.
constexpr int StoreLockWaitMs = 2000;

bool isHex(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Keys and group names as QSettings writes them: letters, digits, '_', '-'
// and '.' as they are, '/' as '\', anything else as %XX or %UXXXX.
QByteArray escapedKey(const QString& key) {
    QByteArray out;
    for (const QChar ch : key) {
        const char16_t c = ch.unicode();
        if (c == u'/')
            out += '\\';
        else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                 c == u'_' || c == u'-' || c == u'.')
            out += char(c);
        else if (c <= 0xFF)
            out += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(c, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

QString unescapedKey(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\\') {
            out += u'/';
        } else if (ch == u'%') {
            const bool wide = i + 1 < text.size() && text[i + 1] == u'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + 1 + (wide ? 1 : 0);
            bool ok = false;
            const uint code = text.mid(from, digits).toUInt(&ok, 16);
            if (ok && text.mid(from, digits).size() == digits) {
                out += QChar(char16_t(code));
                i = from + digits - 1;
            } else {
                out += ch;
            }
        } else {
            out += ch;
        }
    }
    return out;
}

// A value as QSettings writes a text: '\' and '"' escaped, control characters
// as \xhh (and a hex digit after one escaped too), other characters as UTF-8,
// the whole in quotes when it holds ';', ',' or '=' or starts or ends with a
// blank, and a leading '@' doubled.
QByteArray escapedValue(const QString& value) {
    const QString text = value.startsWith(u'@') ? QLatin1Char('@') + value : value;
    QByteArray out;
    bool needsQuotes = false;
    bool escapeHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
        if (escapeHex && c < 0x80 && isHex(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHex = false;
        switch (c) {
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || c == 0x7F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHex = true;
            } else if (c < 0x80) {
                out += char(c);
            } else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(text[i]).toUtf8();
            }
        }
    }
    if (needsQuotes || text.startsWith(u' ') || text.endsWith(u' ')) out = '"' + out + '"';
    return out;
}

// The text of a value: quotes dropped, backslash escapes undone, everything
// else (commas, blanks, a leading '@') kept as it stands; "@@" opens a text
// that starts with '@'.
QString unescapedValue(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'"') continue;
        if (ch != u'\\' || i + 1 == text.size()) {
            out += ch;
            continue;
        }
        const char16_t c = text[++i].unicode();
        switch (c) {
        case u'a':
            out += u'\a';
            break;
        case u'b':
            out += u'\b';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'v':
            out += u'\v';
            break;
        case u'"':
        case u'\'':
        case u'?':
        case u'\\':
        case u';':
        case u',':
        case u'=':
            out += QChar(c);
            break;
        case u'x': {
            qsizetype n = 0;
            while (n < 4 && i + 1 + n < text.size() && isHex(text[i + 1 + n].unicode()))
                ++n;
            if (n == 0) {
                out += QStringLiteral("\\x");
                break;
            }
            out += QChar(char16_t(text.mid(i + 1, n).toUInt(nullptr, 16)));
            i += n;
            break;
        }
        default:
            if (c >= u'0' && c <= u'7') {
                qsizetype n = 1;
                while (n < 3 && i + n < text.size() && text[i + n] >= u'0' && text[i + n] <= u'7')
                    ++n;
                out += QChar(char16_t(text.mid(i, n).toUInt(nullptr, 8)));
                i += n - 1;
            } else {
                out += u'\\';
                out += QChar(c);
            }
        }
    }
    if (out.startsWith(QStringLiteral("@@"))) out.remove(0, 1);
    return out;
}

QString groupOf(const QString& fullKey) {
    const qsizetype slash = fullKey.indexOf(u'/');
    return slash < 0 ? QString() : fullKey.left(slash);
}

void put(SettingsStore::Entries& entries, const QString& key, const std::optional<QString>& value) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].first != key) continue;
        if (value)
            entries[i].second = *value;
        else
            entries.removeAt(i);
        return;
    }
    if (value) entries.append({key, *value});
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : path_(path) {
    if (readFile(entries_, &unreadableReason_) == Read::Unreadable) {
        unreadable_ = true;
        status_ = QSettings::AccessError;
    }
}

SettingsStore::~SettingsStore() {
    sync();
}

QByteArray SettingsStore::format(const Entries& entries) {
    QStringList groups;
    for (const auto& e : entries)
        if (!groups.contains(groupOf(e.first))) groups << groupOf(e.first);
    QByteArray out;
    for (const QString& group : groups) {
        if (!out.isEmpty()) out += '\n';
        out += '[' + (group.isEmpty() ? QByteArray("General") : escapedKey(group)) + "]\n";
        for (const auto& [key, text] : entries) {
            if (groupOf(key) != group) continue;
            out += escapedKey(group.isEmpty() ? key : key.mid(group.size() + 1)) + '=' + escapedValue(text) +
                   '\n';
        }
    }
    return out;
}

SettingsStore::Entries SettingsStore::parse(const QByteArray& bytes) {
    Entries entries;
    QString group;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            group = unescapedKey(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
            if (group.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) group.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = unescapedKey(line.left(eq).trimmed());
        if (key.isEmpty()) continue;
        put(entries, group.isEmpty() ? key : group + u'/' + key, unescapedValue(line.mid(eq + 1).trimmed()));
    }
    return entries;
}

SettingsStore::Read SettingsStore::readFile(Entries& out, QString* why) const {
    out.clear();
    const auto unreadable = [&](const QString& reason) {
        qCWarning(lcSettings, "cannot read the settings %s: %s", qPrintable(path_), qPrintable(reason));
        if (why) *why = reason;
        return Read::Unreadable;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0 && errno == ENOENT) return Read::Absent;
    RegularFile file(path_);
    if (!file.isOpen()) return unreadable(file.errorString());
    QByteArray bytes;
    char buf[8192];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) return unreadable(file.errorString());
        if (n == 0) break;
        bytes.append(buf, n);
        if (bytes.size() > MaxStoreBytes)
            return unreadable(QStringLiteral("larger than %1 bytes").arg(MaxStoreBytes));
    }
    out = parse(bytes);
    return Read::Loaded;
}

QString SettingsStore::fullKey(const QString& key) const {
    return group_.isEmpty() ? key : group_ + u'/' + key;
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const {
    const QString k = fullKey(key);
    for (auto it = changes_.crbegin(); it != changes_.crend(); ++it)
        if (it->first == k) return it->second ? QVariant(*it->second) : fallback;
    for (const auto& e : entries_)
        if (e.first == k) return e.second;
    return fallback;
}

bool SettingsStore::contains(const QString& key) const {
    return value(key).isValid();
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    changes_.append({fullKey(key), value.toString()});
}

void SettingsStore::remove(const QString& key) {
    changes_.append({fullKey(key), std::nullopt});
}

QStringList SettingsStore::childGroups() const {
    Entries all = entries_;
    for (const auto& [key, text] : changes_)
        put(all, key, text);
    QStringList groups;
    const QString prefix = group_.isEmpty() ? QString() : group_ + u'/';
    for (const auto& e : all) {
        if (!e.first.startsWith(prefix)) continue;
        const QString g = groupOf(e.first.mid(prefix.size()));
        if (!g.isEmpty() && !groups.contains(g)) groups << g;
    }
    return groups;
}

void SettingsStore::beginGroup(const QString& group) {
    group_ = fullKey(group);
}

void SettingsStore::endGroup() {
    const qsizetype slash = group_.lastIndexOf(u'/');
    group_ = slash < 0 ? QString() : group_.left(slash);
}

void SettingsStore::sync() {
    if (changes_.isEmpty()) return;
    const auto changes = std::exchange(changes_, {});
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // The store's folder is the owner's alone, as the store is.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    const FolderLock lock(folder, StoreLockWaitMs);
    if (lock.state() != FolderLock::State::Held)
        qCWarning(lcSettings, "saving the settings %s without the store's lock (%s)", qPrintable(path_),
                  qPrintable(lock.error()));
    // Another process may have saved since this object read the file: its
    // values stay, and only the changes made here are applied over them.
    Entries current;
    if (readFile(current) == Read::Unreadable) {
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s: the file there cannot be read, so it is kept",
                  qPrintable(path_));
        return;
    }
    for (const auto& [key, text] : changes)
        put(current, key, text);
    if (!writeFileAtomically(path_, format(current), FileAccess::OwnerOnly)) {
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s", qPrintable(path_));
        return;
    }
    entries_ = current;
    if (!unreadable_) status_ = QSettings::NoError;
}

int removeLeftoverSettingsCopies() {
    return removeLeftoverTemporaries(QFileInfo(settingsFilePath()).absolutePath());
}

std::unique_ptr<SettingsStore> settingsStore() {
    return std::make_unique<SettingsStore>(settingsFilePath());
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
