#pragma once

#include <QString>

namespace platform {

// An advisory lock (flock) on a folder itself, held until the object goes.
// The kernel drops it when the process ends, however it ends, so it can never
// go stale; it puts no file in the folder, works in a read-only folder, and
// cannot be broken by someone deleting a lock file.
class FolderLock {
public:
    enum class State {
        Held,          // this process holds the folder
        HeldElsewhere, // another process holds it
        Unavailable    // the folder could not be opened or locked (see error())
    };

    // Tries at once; with `waitMs`, again every 5 ms until that much time has passed.
    explicit FolderLock(const QString& folder, int waitMs = 0);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    QString folder() const { return folder_; }
    QString error() const { return error_; }

private:
    QString folder_;
    QString error_;
    State state_ = State::Unavailable;
    int fd_ = -1;
};

} // namespace platform
