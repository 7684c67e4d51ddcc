#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform {

// A regular file opened for reading. Opening never blocks: a FIFO, a device,
// a socket or a folder of that name is refused, so a reader cannot hang on a
// name someone put in the program folder.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Nothing of that name: the one failure that is not an unreadable file.
    bool missing() const { return missing_; }
    // Why the file is not open, or why the last read failed.
    QString errorString() const { return error_; }
    // Up to `max` bytes into `data`; 0 at the end of the file, -1 on an error.
    qint64 read(char* data, qint64 max);

private:
    int fd_ = -1;
    bool missing_ = false;
    QString error_;
};

// A whole file read through RegularFile, up to a limit.
struct FileBytes {
    enum class State {
        Read,       // bytes holds the file (its first maxBytes bytes)
        Missing,    // no file of that name
        Unreadable, // something is there but cannot be read: error says why
    };
    State state = State::Missing;
    QByteArray bytes;
    bool cut = false; // the file holds more than maxBytes
    QString error;    // why it is Unreadable; empty otherwise

    bool read() const { return state == State::Read; }
    bool unreadable() const { return state == State::Unreadable; }
};

FileBytes readRegularFile(const QString& path, qint64 maxBytes);

} // namespace platform
