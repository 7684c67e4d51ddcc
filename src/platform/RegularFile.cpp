/*
 * Opens a path read-only without blocking and keeps the descriptor only when fstat shows a regular
 * file; otherwise it records why, and whether the name was simply absent. RegularFile::read
 * retries interrupted reads and stores the error text of a failed one. readRegularFile builds on
 * it, reading in 64 KiB chunks up to a limit and reporting Read, Missing or Unreadable with a cut
 * flag. The missing flag is what separates Missing from Unreadable, so only ENOENT or an empty
 * encoded name gives Missing.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

} // namespace

RegularFile::RegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // An empty encoded name is treated as ENOENT, so it counts as missing rather than unreadable.
    if (name.isEmpty()) {
        missing_ = true;
        error_ = errnoText(ENOENT);
        return;
    }
    int fd;
    do {
        // With O_NONBLOCK, opening a FIFO that has no writer returns at once; the kind check below
        // then refuses it.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        missing_ = e == ENOENT;
        error_ = errnoText(e);
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error_ = errnoText(errno);
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = kindOf(st.st_mode);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

qint64 RegularFile::read(char* data, qint64 max) {
    if (fd_ < 0) return -1;
    ssize_t n;
    do {
        n = ::read(fd_, data, size_t(max));
    } while (n < 0 && errno == EINTR);
    if (n < 0) error_ = errnoText(errno);
    return n;
}

FileBytes readRegularFile(const QString& path, qint64 maxBytes) {
    FileBytes out;
    RegularFile file(path);
    if (!file.isOpen()) {
        if (file.missing()) return out;
        out.state = FileBytes::State::Unreadable;
        out.error = file.errorString();
        return out;
    }
    // A negative limit becomes 0: only the probe byte is read, and any content at all marks the
    // file cut.
    maxBytes = qMax<qint64>(maxBytes, 0);
    qint64 got = 0;
    char buf[64 * 1024];
    // One byte beyond the limit tells a file that holds more.
    while (got <= maxBytes) {
        // Example: with maxBytes 100 and a 150-byte file, want is 101; if read returns all 101,
        // 100 are appended and got becomes 101, which ends the loop with cut true.
        const qint64 want = qMin<qint64>(sizeof buf, maxBytes + 1 - got);
        const qint64 n = file.read(buf, want);
        if (n < 0) {
            out.state = FileBytes::State::Unreadable;
            out.error = file.errorString();
            // A failed read discards what was already gathered, so an Unreadable result never
            // carries partial bytes.
            out.bytes.clear();
            return out;
        }
        if (n == 0) break;
        out.bytes.append(buf, qMin(n, maxBytes - got));
        got += n;
    }
    out.cut = got > maxBytes;
    out.state = FileBytes::State::Read;
    return out;
}

} // namespace platform
