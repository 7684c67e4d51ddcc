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

// Linux's own bound on the links one path may pass through.
constexpr int MaxLinkHops = 40;

// Moves `path` along its chain of symbolic links to the name at its end (a
// relative target is taken from its link's folder), which need not exist.
// 0, else the error that stopped it: ELOOP for a chain too long or closed on itself.
int followLinks(QByteArray& path) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // Anything that is no link here (nothing, a file, a name that cannot
        // be reached) is where the save goes; opening it says what is wrong.
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        if (hops == MaxLinkHops) return ELOOP;
        QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
        ssize_t n;
        // A link made longer since lstat() fills the buffer: read it again into a larger one.
        while ((n = ::readlink(path.constData(), target.data(), size_t(target.size()))) == target.size())
            target.resize(target.size() * 2);
        if (n < 0) return errno;
        target.truncate(n);
        const qsizetype slash = path.lastIndexOf('/');
        path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
    }
}

} // namespace

QString linkTarget(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QByteArray target = name;
    if (followLinks(target) != 0) return {};
    if (target == name) return path;
    // Named from its folder's own path, without the ".." a relative link leaves.
    const QFileInfo file(QFile::decodeName(target));
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    return folder.isEmpty() ? file.filePath() : QDir(folder).filePath(file.fileName());
}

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
    // A link stays a link: the file at the end of its chain is replaced, by a
    // temporary file beside it, and a link to nothing gets its file.
    QByteArray target = QFile::encodeName(path);
    if (const int err = followLinks(target))
        return failed(path, QString::fromLocal8Bit(strerror(err)), error);
    // Keep the mode of the file being replaced; a new file gets 0666 less the umask.
    struct stat old {};
    const bool hadFile = ::stat(target.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode)) return failed(path, QStringLiteral("not a regular file"), error);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target +
               QFile::encodeName(TempMark + QString::number(::getpid()) + QLatin1Char('-') + randomTag());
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
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {
// Removes the temporaries in `dir` whose names start with `prefix` and whose writer has ended.
int removeDeadTemporaries(const QDir& dir, const QString& prefix) {
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral("*.quintaro-tmp-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = tempPattern().match(name);
        if (!m.hasMatch() || !name.startsWith(prefix)) continue;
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
} // namespace

int removeLeftoverTemporaries(const QString& folder) {
    const QDir dir(folder);
    int removed = removeDeadTemporaries(dir, QString());
    // A file saved through a link in this folder has its temporary beside the
    // link's target, which may stand in another folder: only that file's are removed there.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QString target = linkTarget(path);
        if (target.isEmpty() || target == path) continue; // no link, or one that leads nowhere
        const QFileInfo file(target);
        removed += removeDeadTemporaries(file.dir(), file.fileName() + TempMark);
    }
    return removed;
}

} // namespace platform
