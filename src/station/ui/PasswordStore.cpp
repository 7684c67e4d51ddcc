#include "PasswordStore.h"

#include "platform/SettingsStore.h"
#include "station/Logging.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace station {

namespace {

const QString Key = QStringLiteral("Password/Now");
constexpr char Scheme[] = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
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

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

// Equal sizes are compared without stopping at the first difference.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QString PasswordStore::storedValue() {
    return platform::settingsStore()->value(Key).toString();
}

bool PasswordStore::isHashed(const QString& stored) {
    Hashed h;
    return parse(stored, h);
}

bool PasswordStore::matches(const QString& entry, const QString& stored) {
    Hashed h;
    if (parse(stored, h)) return constantTimeEqual(derive(entry, h.salt, h.iterations), h.key);
    return constantTimeEqual(entry.toUtf8(), stored.toUtf8());
}

QByteArray PasswordStore::hashed(const QString& password) const {
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    return QByteArray(Scheme) + '$' + QByteArray::number(iterations_) + '$' + salt.toBase64() + '$' +
           derive(password, salt, iterations_).toBase64();
}

bool PasswordStore::store(const QString& password) const {
    auto settings = platform::settingsStore();
    settings->setValue(Key, QString::fromLatin1(hashed(password)));
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcPassword) << "cannot write the password to" << settings->fileName();
        return false;
    }
    return true;
}

bool PasswordStore::check(const QString& entry) const {
    const QString stored = storedValue();
    if (!matches(entry, stored)) return false;
    Hashed h;
    if (!stored.isEmpty() && !parse(stored, h)) {
        // A password left in the clear by an earlier installation: keep only its hash.
        if (store(entry)) qCInfo(lcPassword) << "the stored password was replaced by its hash";
    } else if (!stored.isEmpty() && h.iterations < iterations_) {
        // A hash made with fewer iterations than are used now: made again, as strong as a new one.
        if (store(entry))
            qCInfo(lcPassword) << "the stored password hash was made again with more iterations";
    }
    return true;
}

PasswordStore::Change PasswordStore::change(const QString& oldEntry, const QString& newEntry,
                                            const QString& confirm) const {
    if (newEntry != confirm) return Change::ConfirmMismatch;
    if (!matches(oldEntry, storedValue())) return Change::OldIncorrect;
    return store(newEntry) ? Change::Stored : Change::NotWritten;
}

} // namespace station
