/*
 * Writes whole buffers to files and lists folders for the file searches. Folder paths use '\'
 * separators and become system paths only at the system calls. Listings come back sorted
 * case-insensitively and still hold "." and "..", which each search skips. A folder that does not
 * open lists as empty, so recursing into a name that is not a folder adds nothing.
 */
#include "common/FileUtils.h"

#include "platform/Cp1251.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <strings.h>

namespace zo {

namespace {

int writeAll(int fd, const void* buffer, size_t count) {
    const char* p = static_cast<const char*>(buffer);
    // write may take fewer bytes than asked, so the loop advances by what it took; a call cut
    // short by a signal is retried.
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return kFileWriteFailed;
        }
        p += n;
        count -= size_t(n);
    }
    return kFileOk;
}

int writeWithFlags(const std::string& fileName, const void* buffer, size_t count, int flags) {
    // A null buffer is refused only when there are bytes to write: a zero count with no buffer
    // still creates or truncates the file.
    if (count > 0 && !buffer) return kFileWriteFailed;
    const std::string native = platform::nativePath(platform::withCurrentDir(fileName));
    const int fd = ::open(native.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return kFileOpenFailed;
    int rc = writeAll(fd, buffer, count);
    // close can report a failed write; it counts only when the writes succeeded, so an earlier
    // error code stands.
    if (::close(fd) != 0 && rc == kFileOk) rc = kFileWriteFailed;
    return rc;
}

// Entry names of a folder in a stable order (case-insensitive by name).
std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    // An empty folder means the current one.
    const std::string native = platform::nativePath(folder.empty() ? std::string(".") : folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return names;
    // Names come in as the system's Windows-1251 text.
    while (const dirent* e = ::readdir(dir)) names.push_back(platform::utf8ToCp1251(e->d_name));
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

// A regular file (not a link) that someone may run.
bool isProgram(const std::string& path) {
    struct stat st {};
    return ::lstat(platform::nativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The folder of a listing as the entries' paths start: without a leading "\"
// and with a trailing one.
std::string listingFolder(std::string folder) {
    // Example: "\Data" becomes "Data\"; an empty folder stays empty, so entries get bare names
    // listed from the current folder.
    if (!folder.empty() && folder.front() == '\\') folder.erase(0, 1);
    if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
    return folder;
}

}  // namespace

int WriteFileBuffer(const std::string& fileName, const void* buffer, size_t count) {
    return writeWithFlags(fileName, buffer, count, O_TRUNC);
}

int AppendFileBuffer(const std::string& fileName, const void* buffer, size_t count) {
    return writeWithFlags(fileName, buffer, count, O_APPEND);
}

void FindFiles(const std::string& folderIn, const std::string& mask, std::vector<std::string>& list, bool recurse) {
    const std::string folder = listingFolder(folderIn);
    const std::vector<std::string> names = listFolder(folder);
    // Sub-folders are walked before this folder's own files, so deeper matches come first in the
    // list.
    if (recurse) {
        for (const std::string& name : names) {
            if (!platform::hasExtension(name)) FindFiles(folder + name + "\\", mask, list, true);
        }
    }
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        if (platform::hasExtension(name) && platform::matchMask(name, mask)) list.push_back(folder + name);
    }
}

void FindUploadFiles(const std::string& folderIn, std::vector<std::string>& list) {
    const std::string folder = listingFolder(folderIn);
    for (const std::string& name : listFolder(folder)) {
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        if (platform::hasExtension(name) || isProgram(path)) list.push_back(path);
    }
}

}  // namespace zo
