#pragma once

#include <QByteArray>
#include <QString>

namespace station {

// The setup password in the settings store, section "Password", key "Now".
// The stored value is "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key
// in Base64): PBKDF2 with HMAC-SHA-256 over the UTF-8 password, a 16-byte salt
// from the system's random source for every stored value, a 32-byte key,
// compared in constant time. Nothing stored means the empty password. A stored
// value not of that form was left by an earlier installation and is the
// password itself: it is compared as text and replaced by its hash at the first
// correct entry, as is a hash made with fewer iterations than are used now. A
// stored iteration count beyond a bound is no hash of ours, so a damaged value
// cannot make a check run for long. The password itself is never logged,
// shown or stored.
class PasswordStore {
public:
    // PBKDF2-SHA256 as common guidance has it now; well under a second per check.
    static constexpr int DefaultIterations = 600000;

    explicit PasswordStore(int iterations = DefaultIterations) : iterations_(iterations) {}

    // Checks an entry against the stored value (read anew at every call); a
    // plain stored value or a weaker hash that matches is replaced by a new hash.
    bool check(const QString& entry) const;

    enum class Change { Stored, ConfirmMismatch, OldIncorrect, NotWritten };
    // The change dialog's rule: the confirmation first, then the old password,
    // then the new password is stored in hashed form.
    Change change(const QString& oldEntry, const QString& newEntry, const QString& confirm) const;

    // Stores the password's hash; false when the settings file cannot be written.
    bool store(const QString& password) const;

    // The hashed form of a password with a fresh salt.
    QByteArray hashed(const QString& password) const;
    // Whether a stored value is in the hashed form.
    static bool isHashed(const QString& stored);
    // Checks an entry against a stored value (hashed or plain) without touching the store.
    static bool matches(const QString& entry, const QString& stored);

private:
    static QString storedValue();
    int iterations_;
};

} // namespace station
