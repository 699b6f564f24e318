#include "outside/ZoConnect/UpdateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zo::connect {

UpdateFolderLock::UpdateFolderLock(const std::string& updateFolder) {
    const int fd = ::open(updateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why_ = "не открывается папка обновлений \"" + updateFolder + "\": " + std::strerror(errno);
        return;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        busy_ = errno == EWOULDBLOCK;
        why_ = busy_ ? "другая программа применяет обновление в папке \"" + updateFolder + "\""
                     : "не блокируется папка обновлений \"" + updateFolder + "\": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

UpdateFolderLock::~UpdateFolderLock() {
    // Closing the only descriptor of the open folder drops the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zo::connect
