#pragma once
// The lock an apply of an update holds between processes: every program
// started on one program folder applies (or finishes, or rolls back) its
// updates under it, so two applies never run at once and a journal is only
// ever resumed when no live process holds it.
//
// The lock is the common folder lock on the update folder itself, taken
// without waiting: it ends with its holder, however it ends, so a journal
// left by a killed apply is free at once.
//
// Names are native paths (UTF-8, '/').

#include "common/FolderLock.h"

#include <string>

namespace zo::connect {

class UpdateFolderLock {
public:
    // Takes the lock without waiting.
    explicit UpdateFolderLock(const std::string& updateFolder);

    bool Held() const { return lock_.Held(); }
    // Another process holds it (rather than: the folder cannot be locked).
    bool Busy() const { return lock_.Busy(); }
    // Why the lock is not held, for a log line.
    const std::string& Why() const { return why_; }

private:
    FolderLock lock_;
    std::string why_;
};

}  // namespace zo::connect
