#pragma once
// Writers of one folder in several processes take turns under an advisory
// lock on the folder itself (flock, so no file of the lock's own is made that
// could be planted or left behind): saves of one project file by several
// instances of the program, from the check of what stands at the file's name
// until the new file is in place and stamped, and applies of an update in one
// update folder. Only writers that take the same lock wait for each other; a
// lock held by a process ends with it, however it ends, and is not inherited
// by a program it starts.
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
    // Locks the folder itself.
    struct Folder {
        std::string path;
    };
    FolderLock(const Folder& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True when another holder kept the lock for the whole wait. A folder that
    // cannot be locked here (missing, unreadable, a file system without such
    // locks) is not busy: whoever writes there goes on unlocked, as before.
    bool Busy() const { return busy_; }
    bool Held() const { return fd_ >= 0; }
    // Why a folder could not be locked, neither held nor busy: it did not
    // open, or its file system keeps no such lock; with the errno.
    enum class Failure { None, Open, Lock };
    Failure Failed() const { return failed_; }
    int Error() const { return error_; }

private:
    void Take(const std::string& folder, std::chrono::milliseconds wait);

    int fd_ = -1;
    bool busy_ = false;
    Failure failed_ = Failure::None;
    int error_ = 0;
};

}  // namespace zo
