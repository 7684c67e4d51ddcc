#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The printer on the PC's parallel port ("LPT1"): raw printer bytes, written
// in one go while the port is open.
class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    // Opens the port, writes all of `bytes` and closes it again; false when
    // the port cannot be opened or takes fewer bytes than it was given.
    // `beforeLast`, when given, runs once every byte but the last has been
    // taken, just before the last one is written.
    virtual bool print(const QByteArray& bytes, const std::function<void()>& beforeLast) = 0;
    bool print(const QByteArray& bytes) { return print(bytes, {}); }
};

// Longest wait, in seconds, for a printer to take one print job.
constexpr double LptWriteTimeout = 2.5;

// "LPT1" as a device file: Ports/LPT1 of the settings store, else /dev/lp0.
// The path is opened for writing but never created, so a missing printer is
// a failure and not a new file; a plain file already there is appended to.
// Neither the opening nor the writing blocks the window thread: a device that
// has no reader (a FIFO) fails at once, and one that takes its bytes slowly is
// waited for on the station's clock, events processed meanwhile, for at most
// LptWriteTimeout; what it has not taken by then makes the print a failure.
// A FIFO whose reader goes away meanwhile fails the write (EPIPE: the program
// ignores SIGPIPE), and so the print.
class DeviceLinePrinter : public LinePrinter {
public:
    using LinePrinter::print;
    bool print(const QByteArray& bytes, const std::function<void()>& beforeLast) override;
    // The device path the last print used (or tried).
    QString lastPath() const { return lastPath_; }

private:
    QString lastPath_;
};

} // namespace platform
