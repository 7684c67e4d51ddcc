/*
 * Keeps the setup password in the settings store under Password/Now, either as text or as a
 * PBKDF2-HMAC-SHA256 hash written as scheme$iterations$salt$key with base64 parts. check() reads
 * the stored value and verifies the entry against it. On a match, it writes back a fresh hash when
 * the stored value is text or was made with fewer iterations than iterations_. change() checks the
 * confirmation, reads the store, verifies the old entry and stores a hash of the new one.
 * deriveChange reads no store, and finishChange does the writing.
 */
#include "PasswordStore.h"

#include "platform/SettingsStore.h"
#include "station/Logging.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace station {

namespace {

const QString Key = QStringLiteral("Password/Now");
constexpr char Scheme[] = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
// Sets both the derived key length and the size a stored key must decode to.
constexpr int KeyBytes = 32;
// Bounds on a stored iteration count: a damaged value cannot make a check hang.
// A value beyond them is no hash of ours: it is compared as text.
constexpr qint64 MinIterations = 1;
constexpr qint64 MaxIterations = 2'000'000;

struct Hashed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString& stored, Hashed& out) {
    // A value counts as a hash only with four $-separated parts, the scheme first, an iteration
    // count within bounds, a non-empty salt and a KeyBytes key, both in strict base64; anything
    // else is text.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != QLatin1String(Scheme)) return false;
    bool ok = false;
    const qint64 iterations = parts.at(1).toLongLong(&ok);
    if (!ok || iterations < MinIterations || iterations > MaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != KeyBytes) return false;
    out = {int(iterations), salt.decoded, key.decoded};
    return true;
}

// PBKDF2-HMAC-SHA256 through libcrypto; empty should the library fail.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    // A failed derivation returns an empty key, which never equals a stored key of KeyBytes bytes,
    // so it does not match.
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        qCWarning(lcPassword) << "the key derivation failed";
        return {};
    }
    return key;
}

// Equal sizes are compared without stopping at the first difference.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    // A size mismatch returns at once; equal sizes OR every byte difference into diff over the
    // whole length.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

PasswordStore::Stored PasswordStore::read() {
    const auto settings = platform::settingsStore();
    Stored s;
    s.path = settings->fileName();
    s.reason = settings->unreadableReason();
    // A non-empty reason marks the store unreadable, and no value is read from it.
    if (!s.reason.isEmpty()) {
        s.state = Stored::State::Unreadable;
        qCWarning(lcPassword) << "the setup password cannot be checked: the settings store" << s.path
                              << "cannot be read:" << s.reason;
        return s;
    }
    const QVariant value = settings->value(Key);
    // An absent key leaves state and value as a default Stored holds them.
    if (value.isValid()) {
        s.state = Stored::State::Value;
        s.value = value.toString();
    }
    return s;
}

QString PasswordStore::unreadableMessage(const Stored& stored) {
    return QStringLiteral("Cannot read the settings store %1 (%2): the setup password cannot be checked or "
                          "changed.")
        .arg(stored.path, stored.reason);
}

bool PasswordStore::isHashed(const QString& stored) {
    Hashed h;
    return parse(stored, h);
}

bool PasswordStore::matches(const QString& entry, const QString& stored) {
    Hashed h;
    if (parse(stored, h)) return constantTimeEqual(derive(entry, h.salt, h.iterations), h.key);
    // Not a hash: the entry's UTF-8 bytes are compared with those of the stored text.
    return constantTimeEqual(entry.toUtf8(), stored.toUtf8());
}

QByteArray PasswordStore::hashed(const QString& password) const {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // The 16 salt bytes are filled as 4 words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    const QByteArray key = derive(password, salt, iterations_);
    // An empty result makes storeHash keep the old password.
    if (key.isEmpty()) return {};
    return QByteArray(Scheme) + '$' + QByteArray::number(iterations_) + '$' + salt.toBase64() + '$' +
           key.toBase64();
}

bool PasswordStore::storeHash(const QByteArray& hash) {
    auto settings = platform::settingsStore();
    if (hash.isEmpty()) {
        qCWarning(lcPassword) << "no hash was made: the password in" << settings->fileName() << "is kept";
        return false;
    }
    settings->setValue(Key, QString::fromLatin1(hash));
    // sync() writes at once, so status() reports this write; on an error the pending value is
    // dropped.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcPassword) << "cannot write the password to" << settings->fileName();
        settings->discard(); // the old password stays, as the operator is told
        return false;
    }
    return true;
}

bool PasswordStore::store(const QString& password) const {
    return storeHash(hashed(password));
}

PasswordStore::Verdict PasswordStore::verify(const QString& entry, const QString& stored) const {
    Verdict v;
    Hashed h;
    const bool hashedForm = parse(stored, h);
    v.matches = hashedForm ? constantTimeEqual(derive(entry, h.salt, h.iterations), h.key)
                           : constantTimeEqual(entry.toUtf8(), stored.toUtf8());
    // A password left in the clear by an earlier installation, or a hash made
    // with fewer iterations than are used now: made again, as strong as a new one.
    if (v.matches && !stored.isEmpty() && (!hashedForm || h.iterations < iterations_))
        v.rehash = hashed(entry);
    return v;
}

void PasswordStore::keep(const Verdict& verdict, const QString& checked) const {
    if (verdict.rehash.isEmpty()) return;
    // Another station or an installer may have set a password since it was read: that one stays.
    const Stored now = read();
    // Only a value still equal to the one checked is replaced; an unreadable or absent value is
    // left alone.
    if (now.state != Stored::State::Value || now.value != checked) return;
    if (!storeHash(verdict.rehash)) return;
    // isHashed(checked) tells the log which of the two upgrades happened.
    if (isHashed(checked))
        qCInfo(lcPassword) << "the stored password hash was made again with more iterations";
    else
        qCInfo(lcPassword) << "the stored password was replaced by its hash";
}

bool PasswordStore::check(const QString& entry) const {
    const Stored stored = read();
    // An unreadable store refuses every entry.
    if (stored.unreadable()) return false;
    const Verdict v = verify(entry, stored.value);
    // The hash is renewed only after a match, from the entry just verified.
    if (v.matches) keep(v, stored.value);
    return v.matches;
}

PasswordStore::ChangeWork PasswordStore::deriveChange(const QString& oldEntry, const QString& newEntry,
                                                      const QString& stored) const {
    ChangeWork w;
    // Works on the stored value it is given, and hashes the new entry only when the old one
    // matches.
    w.oldMatches = matches(oldEntry, stored);
    if (w.oldMatches) w.newHash = hashed(newEntry);
    return w;
}

PasswordStore::Change PasswordStore::finishChange(const ChangeWork& work) const {
    if (!work.oldMatches) return Change::OldIncorrect;
    // An empty newHash from a failed derivation reaches storeHash and comes back as NotWritten.
    return storeHash(work.newHash) ? Change::Stored : Change::NotWritten;
}

PasswordStore::Change PasswordStore::change(const QString& oldEntry, const QString& newEntry,
                                            const QString& confirm) const {
    // A mismatched confirmation is reported before the store is read, and an unreadable store
    // before the old entry is checked.
    if (newEntry != confirm) return Change::ConfirmMismatch;
    const Stored stored = read();
    if (stored.unreadable()) return Change::Unreadable;
    return finishChange(deriveChange(oldEntry, newEntry, stored.value));
}

} // namespace station
