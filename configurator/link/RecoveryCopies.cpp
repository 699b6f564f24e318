#include "configurator/link/RecoveryCopies.h"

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

// The project name a copy's file name stands for; empty when it is no copy's name.
QString nameOfCopy(const QString& file) {
    if (!file.endsWith(kSuffix)) return {};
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

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes a work folder: its files (never followed), then itself.
void removeWorkFolder(const std::string& work) {
    if (DIR* d = ::opendir(work.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..") ::unlink((work + "/" + entry).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(work.c_str());
}

// Gives the file at from the name to, only while to names nothing (not even
// a link): 0, or the errno (EEXIST: the name is taken).
int placeWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without the exclusive rename: a hard link is made only under a free name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // Nor hard links (no links of any kind there): a name found free is taken.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool writeNote(const std::string& path, const QString& projectFile) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray text = projectFile.toUtf8();
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

// The project file a note names; empty when there is no readable note (a
// project never saved writes an empty one).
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
    return QString::fromUtf8(text);
}

// The folder made private to the user (created 0700 where missing): false
// when it is not a folder of the user's, or cannot be made.
bool makePrivateFolder(const QString& folder) {
    const std::string path = native(folder);
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

// The copy written into folder: the kernel saves into a work folder made
// there for it alone, the copy gets its mode there, then the first free name.
QString writeInto(const QString& folder, TPathProc saveCopy, const QString& name, mode_t mode, const QString* note) {
    const std::string dir = native(QDir::cleanPath(folder));
    std::string work = dir + "/." + native(name) + kExtension + kSuffix + ".XXXXXX";
    if (!::mkdtemp(work.data())) return {};
    const QString inner = fromNative(work) + "/" + name + kExtension;
    bool lossless = true;
    const std::string kernelPath = platform::qstringToCp1251(inner, &lossless);
    const std::string innerNative = native(inner);
    bool ready = lossless && saveCopy(kernelPath.c_str()) == 0;
    if (ready) {
        const int fd = ::open(innerNative.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        ready = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, mode) == 0;
        if (fd >= 0) ::close(fd);
    }
    const std::string workNote = work + "/note";
    if (ready && note) ready = writeNote(workNote, *note);
    QString placed;
    for (int n = 1; ready && n <= kMaxCopies && placed.isEmpty(); ++n) {
        const std::string target = dir + "/" + native(copyName(name, n));
        const int r = placeWithoutReplacing(innerNative, target);
        if (r == 0) placed = fromNative(target);
        else if (r != EEXIST) ready = false;
        if (r == 0 && note && ::rename(workNote.c_str(), (target + kNoteSuffix).c_str()) != 0) {
            // A copy whose note is lost would not be found as its project's: none is kept.
            ::unlink(target.c_str());
            placed.clear();
            ready = false;
        }
    }
    removeWorkFolder(work);
    if (!placed.isEmpty()) syncFolder(dir);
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

void takePrivate(std::vector<TRecoveryCopy>& copies, const QString& name, const QString* projectFile) {
    forEachCopyIn(RecoveryFolder(), name, [&](const QString& path, const QString& copyOf, const struct stat& st) {
        const QString noted = readNote(native(path + kNoteSuffix));
        if (projectFile && (noted.isEmpty() || !sameProjectFile(noted, *projectFile))) return;
        copies.push_back({path, noted, copyOf, nsOf(st), true});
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

std::vector<TRecoveryCopy> RecoveryCopiesOf(const QString& projectFile) {
    std::vector<TRecoveryCopy> copies;
    const QFileInfo file(projectFile);
    const QString name = file.completeBaseName();
    if (name.isEmpty()) return copies;
    forEachCopyIn(file.absolutePath(), name, [&](const QString& path, const QString& copyOf, const struct stat& st) {
        copies.push_back({path, projectFile, copyOf, nsOf(st), false});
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
    if (copy.Private) ::unlink(native(copy.Path + kNoteSuffix).c_str());
    return ::unlink(native(copy.Path).c_str()) == 0 || errno == ENOENT;
}

}  // namespace zo::configurator
