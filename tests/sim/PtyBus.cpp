/*
 * Carries a SimBus over a Unix pseudo-terminal in real time. open() creates a raw master/slave
 * pair, watches the non-blocking master with a QSocketNotifier whose reads go to
 * SimBus::receive(), and installs itself as the bus's transmitter with steadySeconds() as its
 * clock. Answers are written to the master at once or from a single-shot timer. generation_ grows
 * on every open and close, so a timer scheduled against an old pair writes nothing. A remembered
 * symlink path is pointed at each new slave.
 */
#include "PtyBus.h"

#include "SimBus.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyBus::PtyBus(SimBus& bus, QObject* parent) : QObject(parent), bus_(bus) {}

// The symlink goes with the object; the device nodes close with closeMaster().
PtyBus::~PtyBus() {
    closeMaster();
    if (!linkPath_.isEmpty()) QFile::remove(linkPath_);
}

bool PtyBus::open() {
    // Closing any earlier pair first also makes its pending timed writes stale.
    closeMaster();
    int m = -1, s = -1;
    char name[256] = {};
    if (::openpty(&m, &s, name, nullptr, nullptr) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios t{};
    // Both sides are made raw so no line discipline translates or echoes bytes; a side whose
    // attributes cannot be read is left as it is.
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(s, TCSANOW, &t);
    }
    if (::tcgetattr(m, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m, TCSANOW, &t);
    }
    ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
    ::fcntl(m, F_SETFD, FD_CLOEXEC);
    ::fcntl(s, F_SETFD, FD_CLOEXEC);
    master_ = m;
    slave_ = s;
    slavePath_ = QString::fromLocal8Bit(name);
    // Writes queued before this open carry an older generation and are dropped.
    ++generation_;

    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyBus::readMaster);
    // The bus keeps the transmitter lambda; through the QPointer it does nothing once this PtyBus
    // is destroyed.
    QPointer<PtyBus> self(this);
    bus_.setTimeSource(&SimBus::steadySeconds);
    bus_.setTransmitter([self](const QByteArray& bytes, double delaySec, int id) {
        if (self) self->transmit(bytes, delaySec, id);
    });
    // A link path set earlier is moved to the new slave.
    if (!linkPath_.isEmpty()) createLink(linkPath_);
    return true;
}

bool PtyBus::createLink(const QString& linkPath) {
    linkPath_ = linkPath;
    // The path is stored even with no slave yet, so the next open() creates the link.
    if (slavePath_.isEmpty()) return false;
    QFile::remove(linkPath);
    return QFile::link(slavePath_, linkPath);
}

void PtyBus::closeMaster() {
    // Bumped first, so every timer-queued writeNow() for this pair returns without writing.
    ++generation_;
    if (notifier_) {
        // Disabled at once so no further activation arrives before the deferred deletion.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

bool PtyBus::reopen() {
    return open();
}

void PtyBus::readMaster() {
    QByteArray got;
    char buf[512];
    // Reads until EAGAIN so everything buffered reaches the bus in one receive() call.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && notifier_) {
            // No slave open anywhere (should not happen while we hold one): wait a
            // little instead of spinning on a master that reports a hang-up.
            notifier_->setEnabled(false);
            // The QPointer lets the timer skip a notifier that closeMaster() deleted in the
            // meantime.
            QPointer<QSocketNotifier> n2(notifier_);
            QTimer::singleShot(50, this, [n2] {
                if (n2) n2->setEnabled(true);
            });
        }
        break;
    }
    if (!got.isEmpty()) bus_.receive(got);
}

void PtyBus::transmit(const QByteArray& bytes, double delaySec, int id) {
    const quint64 gen = generation_;
    // Rounded to whole milliseconds: 0.005 s gives 5 ms, while anything under 0.5 ms or not
    // positive is written at once.
    const int ms = delaySec > 0 ? int(std::lround(delaySec * 1000.0)) : 0;
    if (ms == 0) {
        writeNow(bytes, id, gen);
        return;
    }
    // The generation is captured now, so a pair closed or reopened before the timer fires drops
    // these bytes; with this as context the timer goes with the object.
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, bytes, id, gen] { writeNow(bytes, id, gen); });
}

void PtyBus::writeNow(const QByteArray& bytes, int id, quint64 generation) {
    if (generation != generation_ || master_ < 0) return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // full or gone: the rest is lost, as on a real line
        }
    }
    // Delivery is reported even when some bytes could not be written.
    bus_.noteDelivered(id, SimBus::steadySeconds());
}

} // namespace sim
