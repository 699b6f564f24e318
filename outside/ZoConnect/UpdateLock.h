#pragma once
// The lock an apply of an update holds between processes: every program
// started on one program folder applies (or finishes, or rolls back) its
// updates under it, so two applies never run at once and a journal is only
// ever resumed when no live process holds it.
//
// The lock is an advisory flock on the update folder itself (no file of its
// own that could be planted or left behind). The kernel drops it when the
// holder ends, however it ends: a journal left by a killed apply is free at
// once. The descriptor is closed on exec, so a program started meanwhile
// does not inherit the lock.
//
// Names are native paths (UTF-8, '/').

#include <string>

namespace zo::connect {

class UpdateFolderLock {
public:
    // Takes the lock without waiting.
    explicit UpdateFolderLock(const std::string& updateFolder);
    ~UpdateFolderLock();
    UpdateFolderLock(const UpdateFolderLock&) = delete;
    UpdateFolderLock& operator=(const UpdateFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Another process holds it (rather than: the folder cannot be locked).
    bool Busy() const { return busy_; }
    // Why the lock is not held, for a log line.
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    bool busy_ = false;
    std::string why_;
};

}  // namespace zo::connect
