#include "AtomicFile.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString TempMark = QStringLiteral(".quintaro-tmp-");

const QRegularExpression& tempPattern() {
    static const QRegularExpression re(QStringLiteral("^.+\\.quintaro-tmp-(\\d{1,10})-[0-9A-Za-z]{6}$"));
    return re;
}

QString randomTag() {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))]);
    return tag;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool processAlive(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

bool isAtomicTemporaryName(const QString& fileName) {
    return tempPattern().match(fileName).hasMatch();
}

namespace {
// A failed write: to the caller's text when it asked for one, else to the log.
bool failed(const QString& path, const QString& reason, QString* error) {
    if (error)
        *error = reason;
    else
        qCWarning(lcFiles, "cannot write %s: %s", qPrintable(path), qPrintable(reason));
    return false;
}
} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    // Keep the mode of the file being replaced; a new file gets 0666 less the umask.
    struct stat old {};
    const bool hadFile = ::stat(target.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode)) return failed(path, QStringLiteral("not a regular file"), error);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp =
            QFile::encodeName(path + TempMark + QString::number(::getpid()) + QLatin1Char('-') + randomTag());
        // An owner-only file is never readable by others, not even while it is written.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    access == FileAccess::OwnerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed(path, QString::fromLocal8Bit(strerror(errno)), error);
    bool ok = writeAll(fd, bytes);
    if (ok && access == FileAccess::OwnerOnly)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    else if (ok && hadFile)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        const int reason = errno ? errno : err;
        ::unlink(temp.constData());
        return failed(path, QString::fromLocal8Bit(strerror(reason)), error);
    }
    // The rename itself reaches the disk with the folder.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int removeLeftoverTemporaries(const QString& folder) {
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral("*.quintaro-tmp-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = tempPattern().match(name);
        if (!m.hasMatch()) continue;
        if (processAlive(m.captured(1).toLongLong())) continue;
        if (QFile::remove(dir.filePath(name))) {
            ++removed;
            qCInfo(lcFiles, "removed the leftover temporary copy %s", qPrintable(dir.filePath(name)));
        } else {
            qCWarning(lcFiles, "cannot remove the leftover temporary copy %s",
                      qPrintable(dir.filePath(name)));
        }
    }
    return removed;
}

} // namespace platform
