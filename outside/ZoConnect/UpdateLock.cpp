/*
 * Takes the common folder lock on the update folder without waiting, and keeps a Russian reason
 * for a log line when the lock is busy or the folder cannot be opened or locked.
 */
#include "outside/ZoConnect/UpdateLock.h"

#include <chrono>
#include <cstring>

namespace zo::connect {

UpdateFolderLock::UpdateFolderLock(const std::string& updateFolder)
    : lock_(FolderLock::Folder{updateFolder}, std::chrono::milliseconds(0)) {
    const std::string quoted = "\"" + updateFolder + "\"";
    // Busy is checked before the failures, so a lock held by another process reads as an apply
    // running elsewhere; when the lock is held, why_ stays empty.
    if (lock_.Busy())
        why_ = "другая программа применяет обновление в папке " + quoted;
    else if (lock_.Failed() == FolderLock::Failure::Open)
        why_ = "не открывается папка обновлений " + quoted + ": " + std::strerror(lock_.Error());
    else if (lock_.Failed() == FolderLock::Failure::Lock)
        why_ = "не блокируется папка обновлений " + quoted + ": " + std::strerror(lock_.Error());
}

}  // namespace zo::connect
