#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

// The per-user settings store of the station: an INI file at
// $XDG_CONFIG_HOME/NORVELT/NORVELT.conf with the groups STARTUP, Password and Ports.
//
// Every value is the text that stands in the file: quotes and backslash
// escapes are undone as QSettings writes them, but a comma never makes a list
// and a leading "@" never makes another type, so what an installer typed is
// read as typed. Lines are read as QSettings reads them: CR LF, LF or a lone CR
// ends a line, ';' starts a comment outside quotes, a backslash at the end of
// a line continues it on the next. A save re-reads the file and changes in it
// only the lines of the keys changed here (a new key joins its group), so
// comments and lines that are no value stay as they stand; the file is then
// replaced whole through the atomic writer, readable by its owner only.
// Two saves of the same user are kept apart by an advisory lock on the store's
// folder that the kernel drops with the process: no lock file, nothing that can
// outlive a kill, and a kill at any moment leaves the old store or the new one.
// A save waits up to `lockWaitMs` for another one; past that it is not made.
// A store that is a symbolic link stays one: its target is what is saved.
// Changes are saved by sync() and when the object goes, as with QSettings; a
// save that is not made keeps them, for value() and the next save.
class SettingsStore {
public:
    static constexpr int LockWaitMs = 2000;
    explicit SettingsStore(const QString& path, int lockWaitMs = LockWaitMs);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The text stored under `key` ("Group/key", or "key" within beginGroup()), else `fallback`.
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    QStringList childGroups() const;
    void beginGroup(const QString& group);
    void endGroup();

    // Writes the changes made since the last save that was made. A store that
    // exists but cannot be read is never replaced.
    void sync();
    // Drops the changes not saved yet: for a caller that has told its user a
    // save failed, so that nothing is saved later behind that message.
    void discard() { changes_.clear(); }
    // NoError, or AccessError when the file could not be read or written.
    QSettings::Status status() const { return status_; }
    // Why the file, which exists, could not be read when this object was made
    // (a folder or a FIFO of that name, no permission, an I/O error, larger
    // than a store can be); empty when it was read or is absent.
    QString unreadableReason() const { return unreadableReason_; }
    QString fileName() const { return path_; }

    // The file's text for a set of values (one [Group] after another, in order).
    using Entries = QList<std::pair<QString, QString>>; // "Group/key", text
    static QByteArray format(const Entries& entries);
    // The values of a file's text, in file order; lines that are no value are skipped.
    static Entries parse(const QByteArray& bytes);
    using Change = std::pair<QString, std::optional<QString>>; // "Group/key", its text or nullopt to remove

private:
    enum class Read { Absent, Loaded, Unreadable };
    Read readFile(QByteArray& out, QString* why = nullptr) const;
    QString fullKey(const QString& key) const;
    bool save(const QList<Change>& changes);

    QString path_;
    int lockWaitMs_;
    QString group_;
    Entries entries_;
    QList<Change> changes_; // in order
    QSettings::Status status_ = QSettings::NoError;
    bool unreadable_ = false;
    QString unreadableReason_;
};

// The store, read now.
std::unique_ptr<SettingsStore> settingsStore();
QString settingsFilePath();
// Removes what a save of the store cut short by a kill left beside it (the
// atomic writer's temporaries of a process that has ended); nothing else.
// Run once at start, before any save.
int removeLeftoverSettingsCopies();

// Reads a stored value the way the station always has: the number its leading
// characters spell ("12abc" is 12, "abc" is 0), a fraction rounded to the
// nearest whole number with halves to the even one. Out-of-range values clamp.
qint32 readNumber(const QString& text);

// Device path of "COM n": Ports/COM<n> in the settings store, else /dev/ttyS<n-1>.
QString comDevicePath(int comNumber);
// Device path of "LPT1": Ports/LPT1, else /dev/lp0.
QString lptDevicePath();

// Path of a file in the program folder (the working directory the station started in).
QString programFile(const QString& name);

} // namespace platform
