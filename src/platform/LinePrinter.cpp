#include "LinePrinter.h"

#include "Clock.h"
#include "Logging.h"
#include "SettingsStore.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A device that reports itself writable while it still refuses bytes is
// tried again after this pause, so the wait never spins.
constexpr double RetryPause = 0.05;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool DeviceLinePrinter::print(const QByteArray& bytes, const std::function<void()>& beforeLast) {
    // Read once: the path may be changed by a window that runs during the wait.
    const QString path = lptDevicePath();
    lastPath_ = path;
    Fd device;
    const QByteArray native = QFile::encodeName(path);
    do
        device.fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (device.fd < 0 && errno == EINTR);
    if (device.fd < 0) {
        qCWarning(lcPrint).noquote() << "LPT1: cannot open" << ('"' + platform::escapedText(path) + '"')
                                     << ":" << std::strerror(errno);
        return false;
    }

    Clock& clock = platform::clock();
    const double deadline = clock.seconds() + LptWriteTimeout;
    qsizetype done = 0;
    bool writable = false;
    // A device whose driver cannot tell when it has room reports itself writable
    // all the time; once that is seen it is only tried again after each pause.
    bool trustNotifier = true;
    QSocketNotifier notifier(device.fd, QSocketNotifier::Write);
    notifier.setEnabled(false);
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&] {
        writable = true;
        notifier.setEnabled(false);
    });
    // The last byte is held back until `beforeLast` has run.
    std::function<void()> pending = beforeLast;
    while (done < bytes.size()) {
        if (pending && done == bytes.size() - 1) {
            const std::function<void()> run = std::move(pending);
            pending = nullptr;
            run();
        }
        const qsizetype upTo = pending ? bytes.size() - 1 : bytes.size();
        const ssize_t n = ::write(device.fd, bytes.constData() + done, size_t(upTo - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(lcPrint).noquote()
                << "LPT1: cannot write to" << ('"' + platform::escapedText(path) + '"') << ":"
                << std::strerror(errno);
            return false;
        }
        if (writable) trustNotifier = false;
        // The printer takes nothing now: wait for it on the station's clock.
        if (clock.seconds() >= deadline || clock.ending()) {
            qCWarning(lcPrint).noquote()
                << "LPT1:" << ('"' + platform::escapedText(path) + '"') << "took" << done << "of"
                << bytes.size() << "bytes within" << LptWriteTimeout << "s; the print failed";
            return false;
        }
        writable = false;
        notifier.setEnabled(trustNotifier);
        const double until = std::min(deadline, clock.seconds() + RetryPause);
        clock.waitUntil([until] { return until; }, [&writable] { return writable; });
        notifier.setEnabled(false);
    }
    return true;
}

} // namespace platform
