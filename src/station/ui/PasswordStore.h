#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// The setup password in the settings store, section "Password", key "Now".
// The stored value is "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key
// in Base64): PBKDF2 with HMAC-SHA-256 over the UTF-8 password, a 16-byte salt
// from the system's random source for every stored value, a 32-byte key,
// compared in constant time. Nothing stored means the empty password; a store
// that is there but cannot be read lets no entry pass and is never written. A
// stored value not of that form was left by an earlier installation and is the
// password itself: it is compared as text and replaced by its hash at the first
// correct entry, as is a hash made with fewer iterations than are used now. A
// stored iteration count beyond a bound is no hash of ours, so a damaged value
// cannot make a check run for long. The password itself is never logged,
// shown or stored.
//
// The key derivation is the slow part of a check. It touches no store and no
// window, so the dialogs run it on a worker thread (verify(), hashed()) and
// read and write the store on the window thread (read(), keep(), storeHash()).
class PasswordStore {
public:
    // PBKDF2-SHA256 as common guidance has it now; well under a second per check.
    static constexpr int DefaultIterations = 600000;

    explicit PasswordStore(int iterations = DefaultIterations) : iterations_(iterations) {}

    // What the store holds under "Now", read at one moment.
    struct Stored {
        enum class State { Absent, Value, Unreadable };
        State state = State::Absent;
        QString value;  // the stored text; empty when absent
        QString path;   // the settings store's file
        QString reason; // why it cannot be read
        bool unreadable() const { return state == State::Unreadable; }
    };
    static Stored read();
    // What the operator is told when the store cannot be read: its path and why.
    static QString unreadableMessage(const Stored& stored);

    // The outcome of checking an entry against a stored value; any thread.
    struct Verdict {
        bool matches = false;
        QByteArray rehash; // for a match stored in plain or weaker form: the hash to keep instead
    };
    Verdict verify(const QString& entry, const QString& stored) const;
    // Keeps a verdict's new hash, unless the store no longer holds `checked`.
    void keep(const Verdict& verdict, const QString& checked) const;

    // Checks an entry against the stored value (read anew at every call); a
    // plain stored value or a weaker hash that matches is replaced by a new hash.
    // A store that cannot be read lets nothing pass.
    bool check(const QString& entry) const;

    enum class Change { Stored, ConfirmMismatch, OldIncorrect, NotWritten, Unreadable };
    // The change dialog's rule: the confirmation first, then the old password,
    // then the new password is stored in hashed form.
    Change change(const QString& oldEntry, const QString& newEntry, const QString& confirm) const;
    // The derivations of a change, on any thread: whether the old entry
    // matches `stored`, and for a match the new password's hash.
    struct ChangeWork {
        bool oldMatches = false;
        QByteArray newHash;
    };
    ChangeWork deriveChange(const QString& oldEntry, const QString& newEntry, const QString& stored) const;
    // Stores a change's new hash when its old entry matched (window thread).
    Change finishChange(const ChangeWork& work) const;

    // Stores the password's hash; false when the settings file cannot be written.
    bool store(const QString& password) const;
    // Stores a value made by hashed(); false when the settings file cannot be written.
    static bool storeHash(const QByteArray& hash);

    // The hashed form of a password with a fresh salt; any thread.
    QByteArray hashed(const QString& password) const;
    // Whether a stored value is in the hashed form.
    static bool isHashed(const QString& stored);
    // Checks an entry against a stored value (hashed or plain) without touching the store; any thread.
    static bool matches(const QString& entry, const QString& stored);

private:
    int iterations_;
};

} // namespace station
