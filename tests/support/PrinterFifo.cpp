/*
 * The constructor makes a FIFO at `path` and sets LPT1 in the settings store to it. For a reader,
 * it then opens a non-blocking read end, kept until destruction, and briefly opens a write end to
 * shrink the pipe to one page and fill it. Each step that fails stores the call name, path and
 * errno text in error_ and stops there.
 */
#include "support/PrinterFifo.h"

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PrinterFifo::PrinterFifo(const QString& path, bool reader) {
    const QByteArray native = QFile::encodeName(path);
    auto failed = [&](const char* what) {
        error_ = QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
    };
    // mkfifo fails when something already exists at `path`; mode 0600 lets only the owner open it.
    if (::mkfifo(native.constData(), 0600) != 0) {
        failed("mkfifo");
        return;
    }
    platform::settingsStore()->setValue(QStringLiteral("Ports/LPT1"), path);
    if (!reader) return;
    // O_NONBLOCK lets this open return even though no writer exists yet.
    readEnd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
    if (readEnd_ < 0) {
        failed("open for reading");
        return;
    }
    // One page of room, filled: the printer's buffer is full.
    const int fill = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    // This non-blocking write open succeeds only because the read end above is already open.
    if (fill < 0) {
        failed("open for writing");
        return;
    }
    const QByteArray page(4096, 'x');
    // The 4096 filler bytes stay in the pipe after the write end closes, for as long as the read
    // end stays open.
    if (::fcntl(fill, F_SETPIPE_SZ, 4096) < 0)
        failed("F_SETPIPE_SZ");
    else if (::write(fill, page.constData(), size_t(page.size())) != ssize_t(page.size()))
        failed("filling");
    ::close(fill);
}

PrinterFifo::~PrinterFifo() {
    if (readEnd_ >= 0) ::close(readEnd_);
}
