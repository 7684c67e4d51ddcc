#include "SettingsStore.h"

#include "AtomicFile.h"
#include "FolderLock.h"
#include "Logging.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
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
    if (!text.contains(u'\\') && !text.contains(u'%')) return text;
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

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The text of a value as it stands after '=': quotes dropped, backslash
// escapes undone, everything else (commas, a leading '@') kept as it stands;
// "@@" opens a text that starts with '@'. Blanks are dropped as QSettings
// drops them, and only spaces and tabs are blanks (a Unicode blank is text):
// those before the value and after each closing quote, and, in a value
// without quotes, those at its end that follow its last escape.
QString unescapedValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (!text.contains(u'"') && !text.contains(u'\\') && !QStringView(text).sliced(i).startsWith(u"@@")) {
        qsizetype end = text.size();
        while (end > i && isBlank(text[end - 1]))
            --end;
        return text.mid(i, end - i);
    }
    QString out;
    qsizetype kept = 0; // the part of `out` no trailing blank is cut from
    bool quoted = false;
    bool inQuotes = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'"') {
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                while (i + 1 < text.size() && isBlank(text[i + 1]))
                    ++i;
                kept = out.size();
            }
            continue;
        }
        if (ch != u'\\') {
            out += ch;
            continue;
        }
        // A backslash that ends the text is dropped, as is one that continues
        // the line, with its line end (CR LF and LF CR count as one).
        if (i + 1 == text.size()) break;
        const char16_t c = text[++i].unicode();
        if (c == u'\n' || c == u'\r') {
            if (i + 1 < text.size() && (text[i + 1] == u'\n' || text[i + 1] == u'\r') && text[i + 1] != c)
                ++i;
            kept = out.size();
            continue;
        }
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
        kept = out.size();
    }
    if (!quoted) {
        qsizetype end = out.size();
        while (end > kept && isBlank(out[end - 1]))
            --end;
        out.truncate(end);
    }
    if (out.startsWith(QStringLiteral("@@"))) out.remove(0, 1);
    return out;
}

QString groupOf(const QString& fullKey) {
    const qsizetype slash = fullKey.indexOf(u'/');
    return slash < 0 ? QString() : fullKey.left(slash);
}

bool isIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineBlank(char c) {
    return c == ' ' || c == '\t';
}

// One line of a settings text as QSettings reads it: from its first non-blank
// byte to the line end or the ';' outside quotes that ends it. CR LF, LF and a
// lone CR each end a line; a backslash takes the byte after it along, so a
// backslash before a line end continues the line on the next one; a line end
// between double quotes does not end the line; a line that starts with ';' is
// a comment to its end.
struct IniLine {
    qsizetype start = 0;
    qsizetype end = 0;     // at the line end or ';' that ends it, or the end of the text
    qsizetype equals = -1; // the first '=' outside quotes
};

// The next line from `pos` on, past blank and comment lines; false at the
// end of the text. `pos` moves to the line's end.
bool nextIniLine(QByteArrayView data, qsizetype& pos, IniLine& line) {
    const qsizetype size = data.size();
    qsizetype start = pos;
    while (start < size && isIniBlank(data[start]))
        ++start;
    bool inQuotes = false;
    bool ended = false;
    line.equals = -1;
    qsizetype i = start;
    while (i < size && !ended) {
        const char c = data[i++];
        switch (c) {
        case '=':
            if (!inQuotes && line.equals < 0) line.equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            if (i < size) {
                const char next = data[i++];
                if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) ++i;
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        case ';':
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isIniBlank(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        default:
            break;
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

// Past the end of the line that holds `pos`, its line end included.
qsizetype pastLineEnd(QByteArrayView data, qsizetype pos) {
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    if (pos == data.size()) return pos;
    return data.sliced(pos).startsWith("\r\n") ? pos + 2 : pos + 1;
}

// The line end a text uses (its first), LF for a text without one.
QByteArray lineEndOf(QByteArrayView data) {
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n') return "\n";
        if (data[i] == '\r') return i + 1 < data.size() && data[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80) return false;
    return true;
}

// A value of a settings text and where it stands.
struct IniValue {
    QString key; // "Group/key"
    QString text;
    struct Place {
        qsizetype textStart, textEnd; // the value as written, without the blanks around it
        qsizetype lineStart, lineEnd; // its whole lines, their line end included
    } place;
};

// Reads a settings text as QSettings reads it: calls onValue(IniValue&&) for
// each value in file order (a key written twice comes twice, and the last
// counts) and, when `groupEnd` is given, notes there where a new key of each
// group goes: after the last value of its last section, else its header.
template <class OnValue>
void readIni(QByteArrayView data, OnValue&& onValue, QHash<QString, qsizetype>* groupEnd = nullptr) {
    QString group;
    qsizetype sectionEnd = -1; // of the section being read; none before the first holds a value
    auto endSection = [&] {
        if (groupEnd && sectionEnd >= 0) groupEnd->insert(group, sectionEnd);
    };
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0; // a UTF-8 byte order mark
    IniLine line;
    IniValue v;
    while (nextIniLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            endSection();
            const qsizetype close = text.indexOf(']');
            const QByteArrayView name = (close < 0 ? text : text.first(close)).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                group.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                group = QString::fromLatin1(name.sliced(1));
            else if ((group = unescapedKey(QString::fromUtf8(name))).isEmpty())
                group = QStringLiteral("/"); // a section without a name: its keys are no values, as below
            sectionEnd = pastLineEnd(data, line.end);
            continue;
        }
        if (line.equals < 0) continue;
        const QByteArrayView key = data.sliced(line.start, line.equals - line.start).trimmed();
        if (key.isEmpty()) continue;
        if (isAscii(key) && !key.contains('\\') && !key.contains('%')) {
            // The common case, in one allocation.
            v.key.clear();
            v.key.reserve(group.size() + 1 + key.size());
            if (!group.isEmpty()) v.key.append(group).append(u'/');
            v.key.append(QLatin1StringView(key));
        } else {
            const QString k = unescapedKey(QString::fromUtf8(key));
            v.key = group.isEmpty() ? k : group + u'/' + k;
        }
        // A key QSettings cannot reach is no value: one in a section without
        // a name, or that starts or ends with a '\\' or holds two in a row.
        if (v.key.isEmpty() || v.key.startsWith(u'/') || v.key.endsWith(u'/') ||
            v.key.contains(QLatin1String("//")))
            continue;
        const QByteArrayView written = data.sliced(line.equals + 1, line.end - line.equals - 1);
        v.text = unescapedValue(QString::fromUtf8(written));
        IniValue::Place& p = v.place;
        p.textStart = line.equals + 1;
        while (p.textStart < line.end && isLineBlank(data[p.textStart]))
            ++p.textStart;
        p.textEnd = line.end;
        while (p.textEnd > p.textStart && isLineBlank(data[p.textEnd - 1]))
            --p.textEnd;
        p.lineStart = line.start;
        while (p.lineStart > 0 && isLineBlank(data[p.lineStart - 1]))
            --p.lineStart;
        p.lineEnd = pastLineEnd(data, line.end);
        sectionEnd = p.lineEnd;
        onValue(std::move(v));
    }
    endSection();
}

using Change = SettingsStore::Change;

// The last change of each key, in the order the keys were first changed.
QList<Change> lastChanges(const QList<Change>& changes) {
    QList<Change> last;
    QHash<QString, qsizetype> at;
    for (const Change& c : changes) {
        const auto it = at.constFind(c.first);
        if (it != at.cend()) {
            last[*it].second = c.second;
        } else {
            at.insert(c.first, last.size());
            last.append(c);
        }
    }
    return last;
}

// Where the keys a save changes stand in a text, and where new keys of each group go.
struct Places {
    QHash<QString, QList<IniValue::Place>> of; // each changed key's values, in file order
    QHash<QString, qsizetype> groupEnd;
};

// `bytes` with `changes` (the last change of each key) made in it, `places`
// being those of `bytes`: a changed key's value is replaced where it stands
// (a key written twice: where QSettings reads it, the last), a removed key's
// lines go (every one of them), a new key is added after the last value of
// its group or, for a group the text does not hold, in a new group at the end.
// Every other byte (comments, lines that are no value) stays as it is, and
// new lines take the text's line end.
QByteArray withChanges(const QByteArray& bytes, const Places& places, const QList<Change>& changes) {
    const QByteArray eol = lineEndOf(bytes);

    enum class Kind { Replace, Insert, Append };
    struct Edit {
        qsizetype from, to;
        QByteArray text;
        Kind kind;
    };
    QList<Edit> edits;
    QHash<QString, qsizetype> insertOf; // group -> its edit
    QStringList newGroups;
    QHash<QString, QByteArray> newLines;
    for (const auto& [key, text] : changes) {
        const QList<IniValue::Place> found = places.of.value(key);
        if (!found.isEmpty()) {
            if (text) {
                edits.append(
                    {found.last().textStart, found.last().textEnd, escapedValue(*text), Kind::Replace});
            } else {
                for (const IniValue::Place& p : found)
                    edits.append({p.lineStart, p.lineEnd, {}, Kind::Replace});
            }
            continue;
        }
        if (!text) continue;
        const QString group = groupOf(key);
        const QByteArray line =
            escapedKey(group.isEmpty() ? key : key.mid(group.size() + 1)) + '=' + escapedValue(*text) + eol;
        const auto end = places.groupEnd.constFind(group);
        if (end == places.groupEnd.cend()) {
            if (!newLines.contains(group)) newGroups << group;
            newLines[group] += line;
        } else if (const auto edit = insertOf.constFind(group); edit != insertOf.cend()) {
            edits[*edit].text += line;
        } else {
            insertOf.insert(group, edits.size());
            edits.append({*end, *end, line, Kind::Insert});
        }
    }
    if (!newGroups.isEmpty()) {
        QByteArray text;
        for (const QString& group : newGroups) {
            if (!text.isEmpty()) text += eol;
            text += '[' + (group.isEmpty() ? QByteArray("General") : escapedKey(group)) + ']' + eol +
                    newLines.value(group);
        }
        edits.append({bytes.size(), bytes.size(), text, Kind::Append});
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.from != b.from ? a.from < b.from : a.kind < b.kind;
    });

    QByteArray out;
    out.reserve(bytes.size() + 256);
    qsizetype done = 0;
    for (const Edit& e : edits) {
        if (e.from < done) continue; // cannot happen: values' lines never overlap
        out += QByteArrayView(bytes).sliced(done, e.from - done);
        if (e.kind != Kind::Replace && !out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r')) {
            // A backslash that ends the text would continue its last line
            // onto the new one; a blank line after it ends that line first.
            if (out.endsWith('\\')) out += eol;
            out += eol;
        }
        if (e.kind == Kind::Append && !QByteArrayView(out).trimmed().isEmpty()) out += eol;
        out += e.text;
        done = e.to;
    }
    out += QByteArrayView(bytes).sliced(done);
    return out;
}

} // namespace

SettingsStore::SettingsStore(const QString& path, int lockWaitMs) : path_(path), lockWaitMs_(lockWaitMs) {
    QByteArray bytes;
    if (readFile(bytes, &unreadableReason_) == Read::Unreadable) {
        unreadable_ = true;
        status_ = QSettings::AccessError;
    } else {
        entries_ = parse(bytes);
    }
}

SettingsStore::~SettingsStore() {
    sync();
}

QByteArray SettingsStore::format(const Entries& entries) {
    return withChanges({}, {}, lastChanges(QList<Change>(entries.cbegin(), entries.cend())));
}

SettingsStore::Entries SettingsStore::parse(const QByteArray& bytes) {
    Entries entries;
    QHash<QString, qsizetype> at;
    readIni(bytes, [&](IniValue&& v) {
        // A key written twice keeps its first place and its last value, as in QSettings.
        const auto it = at.constFind(v.key);
        if (it != at.cend()) {
            entries[*it].second = std::move(v.text);
        } else {
            at.insert(v.key, entries.size());
            entries.append({std::move(v.key), std::move(v.text)});
        }
    });
    return entries;
}

SettingsStore::Read SettingsStore::readFile(QByteArray& out, QString* why) const {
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
    out = std::move(bytes);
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
    QHash<QString, bool> kept; // the keys changed here: set or removed
    for (const auto& [key, text] : changes_)
        kept.insert(key, text.has_value());
    QStringList groups;
    QSet<QString> seen;
    const QString prefix = group_.isEmpty() ? QString() : group_ + u'/';
    auto add = [&](const QString& key) {
        if (!key.startsWith(prefix)) return;
        const QString g = groupOf(key.mid(prefix.size()));
        if (!g.isEmpty() && !seen.contains(g)) {
            seen.insert(g);
            groups << g;
        }
    };
    for (const auto& e : entries_)
        if (kept.value(e.first, true)) add(e.first);
    for (const auto& [key, text] : changes_)
        if (kept.value(key)) add(key);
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
    // A save that is not made keeps its changes, for value() and for the next save.
    if (save(changes_)) changes_.clear();
}

bool SettingsStore::save(const QList<Change>& changes) {
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // The store's folder is the owner's alone, as the store is.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    const FolderLock lock(folder, lockWaitMs_);
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        // Another save of the store is under way: one made now could undo its changes.
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s: another save of it held its folder for %d ms",
                  qPrintable(path_), lockWaitMs_);
        return false;
    }
    // A folder that cannot be locked at all (a file system without locks) is saved to without one.
    if (lock.state() == FolderLock::State::Unavailable)
        qCWarning(lcSettings, "saving the settings %s without the store's lock (%s)", qPrintable(path_),
                  qPrintable(lock.error()));
    // Another process may have saved since this object read the file: its
    // values stay, and only the changes made here are applied over them.
    QByteArray current;
    if (readFile(current) == Read::Unreadable) {
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s: the file there cannot be read, so it is kept",
                  qPrintable(path_));
        return false;
    }
    const QList<Change> last = lastChanges(changes);
    // The new text must read as the old one with the changes made, and stay
    // readable: a double quote left open at the end of a hand-edited file
    // would take a group added after it into its value, and a store past the
    // size limit would not be read at all. Such a file is kept as it is.
    QHash<QString, QString> expected;
    Places places;
    for (const auto& c : last)
        places.of.insert(c.first, {});
    readIni(
        current,
        [&](IniValue&& v) {
            if (const auto it = places.of.find(v.key); it != places.of.end()) it->append(v.place);
            expected.insert(std::move(v.key), std::move(v.text));
        },
        &places.groupEnd);
    const QByteArray saved = withChanges(current, places, last);
    const Entries after = parse(saved);
    for (const auto& [key, text] : last) {
        if (text)
            expected.insert(key, *text);
        else
            expected.remove(key);
    }
    bool readsBack = after.size() == expected.size();
    for (qsizetype i = 0; readsBack && i < after.size(); ++i) {
        const auto it = expected.constFind(after[i].first);
        readsBack = it != expected.cend() && *it == after[i].second;
    }
    if (!readsBack || saved.size() > MaxStoreBytes) {
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s: %s, so it is kept", qPrintable(path_),
                  saved.size() > MaxStoreBytes
                      ? "the changes would make it larger than the store's limit"
                      : "the changes would not read back from the file as it is written");
        return false;
    }
    if (!writeFileAtomically(path_, saved, FileAccess::OwnerOnly)) {
        status_ = QSettings::AccessError;
        qCWarning(lcSettings, "cannot write the settings %s", qPrintable(path_));
        return false;
    }
    entries_ = after;
    if (!unreadable_) status_ = QSettings::NoError;
    return true;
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
