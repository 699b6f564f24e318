#pragma once
// Saves of one file by several instances of the program take turns: each holds
// the folder the file is replaced in under an advisory lock (flock on the
// folder itself, so no file of the lock's own is made) from its check of what
// stands at the file's name until the new file is in place and stamped. Only
// writers that take the same lock wait for each other; a lock held by a
// process ends with it, however it ends.
//
// Names are operating-system paths (UTF-8, '/').

#include <chrono>
#include <string>

namespace zo {

class FolderLock {
public:
    // Locks the folder of nativeFile (the folder of the file its links name
    // when it exists), waiting at most wait for a holder to let go.
    FolderLock(const std::string& nativeFile, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True when another holder kept the lock for the whole wait. A folder that
    // cannot be locked here (missing, unreadable, a file system without such
    // locks) is not busy: whoever writes there goes on unlocked, as before.
    bool Busy() const { return busy_; }
    // Whether the lock is held (for the tests).
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace zo
