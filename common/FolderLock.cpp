#include "common/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

namespace zo {

namespace {

// The folder a file's replacement is renamed into: that of the file its links
// name when it exists, else that of the name given.
std::string folderOf(const std::string& file) {
    std::string path = file;
    if (char* real = ::realpath(file.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

constexpr std::chrono::milliseconds kRetry{10};

}  // namespace

FolderLock::FolderLock(const std::string& nativeFile, std::chrono::milliseconds wait) {
    Take(folderOf(nativeFile), wait);
}

FolderLock::FolderLock(const Folder& folder, std::chrono::milliseconds wait) { Take(folder.path, wait); }

void FolderLock::Take(const std::string& folder, std::chrono::milliseconds wait) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failed_ = Failure::Open;
        error_ = errno;
        return;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {  // not a lock this file system keeps
            failed_ = Failure::Lock;
            error_ = error;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            busy_ = true;
            break;
        }
        std::this_thread::sleep_for(kRetry);
    }
    ::close(fd);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

}  // namespace zo
