#include "configurator/link/RecoveryCopies.h"

#include "common/FileReplacement.h"
#include "platform/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <string>

namespace zo::configurator {

namespace {

constexpr char kExtension[] = ".hc";
constexpr char kSuffix[] = ".recovery";
constexpr char kNoteSuffix[] = ".project";
// The note's name in a work folder.
constexpr char kWorkNote[] = "note";
// How many copies of one project may stand side by side.
constexpr int kMaxCopies = 99;
// A note is a path: anything longer is no note of ours.
constexpr size_t kNoteMax = 4096;
// A work folder left this long is the leftover of a run killed while writing.
constexpr time_t kLeftoverAgeSeconds = 60;

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The n-th name of a copy of the project named name (n from 1).
QString copyName(const QString& name, int n) {
    return n == 1 ? name + kExtension + kSuffix : name + kExtension + "." + QString::number(n) + kSuffix;
}

// Whether text has a control character (a line feed would split a line of the start script).
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The project name a copy's file name stands for; empty when it is no copy's
// name (nor is a name no project may have: one with a control character).
QString nameOfCopy(const QString& file) {
    if (!file.endsWith(kSuffix) || hasControl(file)) return {};
    QString rest = file.chopped(int(sizeof kSuffix) - 1);
    if (rest.endsWith(kExtension)) return rest.chopped(int(sizeof kExtension) - 1);
    const qsizetype dot = rest.lastIndexOf('.');
    if (dot < 0) return {};
    bool number = false;
    const int n = rest.mid(dot + 1).toInt(&number);
    if (!number || n < 2 || n > kMaxCopies || rest.mid(dot + 1) != QString::number(n)) return {};
    rest.truncate(dot);
    return rest.endsWith(kExtension) ? rest.chopped(int(sizeof kExtension) - 1) : QString();
}

int64_t nsOf(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// The permission bits a copy of the project file gets: the file's own, 0600
// for a project never saved or a file gone.
mode_t modeOf(const QString& projectFile) {
    struct stat st {};
    if (projectFile.isEmpty() || ::stat(native(projectFile).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0600;
    return st.st_mode & 0777;
}

// The folder at path, opened without following a link, when it is a folder
// of the user's; -1 otherwise.
int openOwnFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) return fd;
    ::close(fd);
    return -1;
}

// Removes the files of the folder open at fd (by the folder opened: a link
// put in its place meanwhile leads nowhere).
void emptyFolder(int fd) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* d = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!d) {
        if (own >= 0) ::close(own);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != "..") ::unlinkat(fd, entry.c_str(), 0);
    }
    ::closedir(d);
}

// Removes a work folder of the user's (never one a link names): its files, then itself.
void removeWorkFolder(const std::string& work) {
    const int fd = openOwnFolder(work);
    if (fd < 0) return;
    emptyFolder(fd);
    ::close(fd);
    ::rmdir(work.c_str());
}

// Gives the file from (in the folder open at fromDir) the name to, only while
// to names nothing (not even a link): 0, or the errno (EEXIST: the name is taken).
int placeWithoutReplacing(int fromDir, const char* from, const std::string& to) {
    if (::renameat2(fromDir, from, AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without the exclusive rename: a hard link is made only under a free name.
    if (::linkat(fromDir, from, AT_FDCWD, to.c_str(), 0) == 0) {
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // Nor hard links (no links of any kind there): a name found free is taken.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::renameat(fromDir, from, AT_FDCWD, to.c_str()) == 0 ? 0 : errno;
}

bool writeNote(int dir, const char* name, const QString& projectFile) {
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray text = projectFile.toUtf8();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

// What a note of ours names: the absolute path of a project file <name>.hc
// whose name has no control character.
bool isProjectFilePath(const QString& path) {
    const QFileInfo file(path);
    return QDir::isAbsolutePath(path) && path.endsWith(kExtension) && !file.completeBaseName().isEmpty() &&
           !hasControl(path);
}

// The project file a note names; empty when there is no readable note (a
// project never saved writes an empty one) or it names no project file.
QString readNote(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kNoteMax) {
        text.resize(qsizetype(st.st_size));
        if (::read(fd, text.data(), size_t(text.size())) != ssize_t(text.size())) text.clear();
    }
    ::close(fd);
    const QString noted = QString::fromUtf8(text);
    return isProjectFilePath(noted) ? noted : QString();
}

// Makes the folders missing on the way to folder, each 0700 (as the user's
// state folders are made); false when one cannot be made.
bool makeMissingFolders(const QString& folder) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (QFileInfo(parent).isDir() || parent == folder) return true;
    if (!makeMissingFolders(parent)) return false;
    return ::mkdir(native(parent).c_str(), 0700) == 0 || errno == EEXIST;
}

// The folder made private to the user (created 0700 where missing): false
// when it is not a folder of the user's, or cannot be made.
bool makePrivateFolder(const QString& folder) {
    const std::string path = native(folder);
    if (!makeMissingFolders(folder)) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

// The path by which the kernel reaches the folder open at fd: the descriptor's
// own, so that a folder put in its place meanwhile is never written into;
// path where the process cannot name its descriptors.
std::string pathOfOpenFolder(int fd, const std::string& path) {
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::stat(own.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        return own;
    return path;
}

// The copy saved by the kernel into the work folder open at workFd, given mode
// (and with the note beside it, when asked for): ready to be put in place.
bool fillWorkFolder(int workFd, const std::string& work, TPathProc saveCopy, const QString& name, mode_t mode,
                    const QString* note) {
    bool lossless = true;
    const std::string file = platform::qstringToCp1251(name + kExtension, &lossless);
    if (!lossless || saveCopy((pathOfOpenFolder(workFd, work) + "/" + file).c_str()) != 0) return false;
    const int fd = ::openat(workFd, native(name + kExtension).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool ready = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, mode) == 0;
    if (fd >= 0) ::close(fd);
    return ready && (!note || writeNote(workFd, kWorkNote, *note));
}

// The copy in the work folder open at workFd given the first free name in
// dir (its note beside it): that name, or empty.
QString placeFirstFree(int workFd, const std::string& dir, const QString& name, bool noted) {
    const std::string inner = native(name + kExtension);
    for (int n = 1; n <= kMaxCopies; ++n) {
        const std::string target = dir + "/" + native(copyName(name, n));
        const int r = placeWithoutReplacing(workFd, inner.c_str(), target);
        if (r == EEXIST) continue;
        if (r != 0) return {};
        if (noted && ::renameat(workFd, kWorkNote, AT_FDCWD, (target + kNoteSuffix).c_str()) != 0) {
            // A copy whose note is lost would not be found as its project's: none is kept.
            ::unlink(target.c_str());
            return {};
        }
        return fromNative(target);
    }
    return {};
}

// The copy written into folder: the kernel saves into a work folder made
// there for it alone, the copy gets its mode there, then the first free name.
QString writeInto(const QString& folder, TPathProc saveCopy, const QString& name, mode_t mode, const QString* note) {
    const std::string dir = native(QDir::cleanPath(folder));
    std::string work = dir + "/." + native(name) + kExtension + kSuffix + ".XXXXXX";
    if (!::mkdtemp(work.data())) return {};
    QString placed;
    if (const int workFd = openOwnFolder(work); workFd >= 0) {
        if (fillWorkFolder(workFd, work, saveCopy, name, mode, note)) placed = placeFirstFree(workFd, dir, name, note);
        emptyFolder(workFd);
        ::close(workFd);
    }
    ::rmdir(work.c_str());
    if (!placed.isEmpty()) SyncFolder(dir);
    return placed;
}

// Whether entry is the name of a work folder writeInto makes for a copy of
// the project named name (of any project when name is empty).
bool isWorkFolderOf(const std::string& entry, const QString& name) {
    const std::string end = std::string(kExtension) + kSuffix + ".";
    constexpr size_t kRandom = 6;
    if (entry.size() < 1 + end.size() + kRandom || entry[0] != '.') return false;
    const size_t at = entry.size() - kRandom - end.size();
    if (entry.compare(at, end.size(), end) != 0) return false;
    return name.isEmpty() ? at > 1 : entry.substr(1, at - 1) == native(name);
}

// Every regular file of folder that is a copy (for name, when given), and
// the work folders runs killed while writing left there removed.
void forEachCopyIn(const QString& folder, const QString& name,
                   const std::function<void(const QString& path, const QString& copyOf, const struct stat&)>& take) {
    const std::string dir = native(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        struct stat st {};
        if (::lstat((dir + "/" + entry).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) && isWorkFolderOf(entry, name) && st.st_uid == ::geteuid() &&
            st.st_mtime + kLeftoverAgeSeconds < ::time(nullptr))
            removeWorkFolder(dir + "/" + entry);
        if (!S_ISREG(st.st_mode)) continue;
        const QString copyOf = nameOfCopy(fromNative(entry));
        if (!copyOf.isEmpty() && (name.isEmpty() || copyOf == name)) take(fromNative(dir + "/" + entry), copyOf, st);
    }
    ::closedir(d);
}

// Two names of one project file: the same file where both exist, else the same absolute path.
bool sameProjectFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void newestFirst(std::vector<TRecoveryCopy>& copies) {
    std::stable_sort(copies.begin(), copies.end(),
                     [](const TRecoveryCopy& a, const TRecoveryCopy& b) { return a.WrittenNs > b.WrittenNs; });
}

// A copy found at path.
TRecoveryCopy copyAt(const QString& path, const QString& projectFile, const QString& name, const struct stat& st,
                     bool inPrivateFolder) {
    return {path, projectFile, name, nsOf(st), inPrivateFolder, uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

void takePrivate(std::vector<TRecoveryCopy>& copies, const QString& name, const QString* projectFile) {
    // Read only where it would be written: a folder of the user's, not a link.
    const QString folder = RecoveryFolder();
    const int fd = openOwnFolder(native(folder));
    if (fd < 0) return;
    ::close(fd);
    forEachCopyIn(folder, name, [&](const QString& path, const QString& copyOf, const struct stat& st) {
        const QString noted = readNote(native(path + kNoteSuffix));
        if (projectFile && (noted.isEmpty() || !sameProjectFile(noted, *projectFile))) return;
        copies.push_back(copyAt(path, noted, copyOf, st, true));
    });
}

}  // namespace

QString RecoveryFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) state = QDir::homePath() + "/.local/state";
    return QDir::cleanPath(state) + "/Configurator/recovery";
}

QString WriteRecoveryCopy(TPathProc saveCopy, const QString& projectFile, const QString& name) {
    if (!saveCopy || name.isEmpty()) return {};
    const mode_t mode = modeOf(projectFile);
    if (!projectFile.isEmpty()) {
        const QString beside = writeInto(QFileInfo(projectFile).absolutePath(), saveCopy, name, mode, nullptr);
        if (!beside.isEmpty()) return beside;
    }
    const QString folder = RecoveryFolder();
    if (!makePrivateFolder(folder)) return {};
    return writeInto(folder, saveCopy, name, mode, &projectFile);
}

int32_t OpenRecoveryCopy(TOpenProjectCopyProc openCopy, const QString& copyPath, const std::string& projectFile) {
    bool lossless = true;
    const std::string spelled = platform::qstringToCp1251(copyPath, &lossless);
    if (lossless) return openCopy(spelled.c_str(), projectFile.c_str());
    const int fd = ::open(native(copyPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const int32_t opened = openCopy(("/proc/self/fd/" + std::to_string(fd)).c_str(), projectFile.c_str());
    ::close(fd);
    return opened;
}

std::vector<TRecoveryCopy> RecoveryCopiesOf(const QString& projectFile) {
    std::vector<TRecoveryCopy> copies;
    const QFileInfo file(projectFile);
    const QString name = file.completeBaseName();
    if (name.isEmpty()) return copies;
    forEachCopyIn(file.absolutePath(), name, [&](const QString& path, const QString& copyOf, const struct stat& st) {
        copies.push_back(copyAt(path, projectFile, copyOf, st, false));
    });
    takePrivate(copies, name, &projectFile);
    newestFirst(copies);
    return copies;
}

std::vector<TRecoveryCopy> PrivateRecoveryCopies() {
    std::vector<TRecoveryCopy> copies;
    takePrivate(copies, {}, nullptr);
    newestFirst(copies);
    return copies;
}

int64_t ModifiedNsOf(const QString& path) {
    struct stat st {};
    return ::stat(native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? nsOf(st) : 0;
}

bool RemoveRecoveryCopy(const TRecoveryCopy& copy) {
    const std::string path = native(copy.Path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    // Another file under the copy's name (a copy written after this one was
    // removed by someone else) is not this copy, nor is its note.
    if (copy.Inode != 0 &&
        (uint64_t(st.st_dev) != copy.Device || uint64_t(st.st_ino) != copy.Inode || nsOf(st) != copy.WrittenNs))
        return false;
    if (copy.Private) ::unlink(native(copy.Path + kNoteSuffix).c_str());
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace zo::configurator
