/*
 * Takes an exclusive flock on a folder, retrying every 5 ms while another process holds it until
 * the wait runs out. The folder's descriptor stays open only while the lock is held; the
 * destructor closes it, which releases the lock.
 */
#include "FolderLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FolderLock::FolderLock(const QString& folder, int waitMs) : folder_(QDir(folder).absolutePath()) {
    // Close-on-exec: a program the station starts must not inherit the lock
    // and keep it after the station has ended.
    const QByteArray name = QFile::encodeName(folder_);
    do {
        fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // With the default wait of 0 the deadline has passed already, so a held lock gives up after
    // one try.
    QDeadlineTimer deadline(waitMs);
    int r;
    for (;;) {
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
        // An interrupted call is tried again at once; any error other than the lock being held
        // ends the loop.
        if (r == 0 || (errno != EINTR && errno != EWOULDBLOCK)) break;
        if (errno == EWOULDBLOCK) {
            if (deadline.hasExpired()) break;
            ::usleep(5000);
        }
    }
    if (r == 0) {
        state_ = State::Held;
        return;
    }
    const int err = errno;
    state_ = err == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    error_ = QString::fromLocal8Bit(std::strerror(err));
    ::close(fd_);
    // Reset so the destructor does not close the descriptor a second time.
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace platform
