#pragma once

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
    // Up to `max` bytes into `data`; 0 at the end of the file, -1 on an error.
    qint64 read(char* data, qint64 max);

private:
    int fd_ = -1;
};

} // namespace platform
