#include "outside/ZoConnect/UpdateApply.h"

#include "common/FileReplacement.h"
#include "common/abi/ConnectSettings.h"
#include "outside/ZoConnect/UpdateFiles.h"
#include "outside/ZoConnect/UpdateLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

namespace zo::connect {

namespace fs = std::filesystem;

namespace {

constexpr char kOldSuffix[] = ".zo-old";
constexpr char kNewSuffix[] = ".zo-new";
// Far more than an apply of thousands of files writes.
constexpr off_t kMaxJournalBytes = 16 * 1024 * 1024;

// One file an apply places.
struct Placement {
    std::string name;      // relative to the program folder, normalized
    bool existed = false;  // a file of that name was replaced (and is kept under kOldSuffix)
    int mode = 0644;
    // The staged file: once renamed into place, the target is this file.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// What an apply does, as its journal holds it.
struct ApplyPlan {
    std::string entry;
    std::string version;
    std::vector<std::string> folders;  // made by the apply, outermost first
    std::vector<Placement> files;
};

struct Places {
    fs::path program;
    fs::path staging;
    fs::path journal;
    fs::path target(const Placement& p) const { return program / p.name; }
    fs::path staged(const Placement& p) const { return staging / p.name; }
    fs::path old(const Placement& p) const { return program / (p.name + kOldSuffix); }
    // The staged file's copy beside the target, where a rename cannot reach.
    fs::path copy(const Placement& p) const { return program / (p.name + kNewSuffix); }
};

Places placesOf(const std::string& programFolder, const std::string& updateFolder, const std::string& entry) {
    return {programFolder, fs::path(updateFolder) / entry, fs::path(updateFolder) / kApplyJournalName};
}

bool present(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegular(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::string errorText() { return std::strerror(errno); }

bool writeJournal(const fs::path& journal, const ApplyPlan& plan) {
    std::string text = "entry\t" + plan.entry + "\nversion\t" + plan.version + "\n";
    for (const std::string& folder : plan.folders) text += "folder\t" + folder + "\n";
    for (const Placement& p : plan.files)
        text += std::string("file\t") + (p.existed ? "1" : "0") + "\t" + std::to_string(p.mode) + "\t" +
                std::to_string(p.device) + "\t" + std::to_string(p.inode) + "\t" + p.name + "\n";
    return ReplaceFileContents(journal.string(), text.data(), text.size(), 0644, LinkPolicy::ReplaceLink) == kReplaceOk;
}

// The journal's text: a regular file of at most kMaxJournalBytes (a pipe or a
// device in its place is never opened for a read that could wait).
bool readJournalText(const fs::path& journal, std::string* text) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxJournalBytes;
    if (ok) {
        text->resize(size_t(st.st_size));
        size_t got = 0;
        while (ok && got < text->size()) {
            const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else got += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

bool readJournal(const fs::path& journal, ApplyPlan* plan) {
    std::string text;
    if (!readJournalText(journal, &text)) return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        std::getline(fields, kind, '\t');
        if (kind == "entry") {
            std::getline(fields, plan->entry);
        } else if (kind == "version") {
            std::getline(fields, plan->version);
        } else if (kind == "folder") {
            std::string name;
            std::getline(fields, name);
            if (!ValidEntryPath(name, &name)) return false;
            plan->folders.push_back(name);
        } else if (kind == "file") {
            std::string existed, mode, device, inode, name;
            std::getline(fields, existed, '\t');
            std::getline(fields, mode, '\t');
            std::getline(fields, device, '\t');
            std::getline(fields, inode, '\t');
            std::getline(fields, name);
            Placement p;
            if (!ValidEntryPath(name, &p.name)) return false;
            p.existed = existed == "1";
            p.mode = std::atoi(mode.c_str()) & 07777;
            p.device = std::strtoull(device.c_str(), nullptr, 10);
            p.inode = std::strtoull(inode.c_str(), nullptr, 10);
            plan->files.push_back(p);
        } else if (!kind.empty()) {
            return false;
        }
    }
    return ValidEntryName(plan->entry);
}

// The staged file is in place: the target is that very file.
bool placed(const Places& at, const Placement& p) {
    struct stat st {};
    return ::lstat(at.target(p).c_str(), &st) == 0 && uint64_t(st.st_dev) == p.device && uint64_t(st.st_ino) == p.inode;
}

// Puts one staged file in place; the file it replaces is kept under the old name first.
bool place(const Places& at, const Placement& p, std::string* reason) {
    const fs::path target = at.target(p);
    const fs::path staged = at.staged(p);
    if (p.existed && !present(at.old(p))) {
        // A hard link, or a copy where the file system has none.
        if (::link(target.c_str(), at.old(p).c_str()) != 0 &&
            ReplaceFileWithCopy(target.string(), at.old(p).string()) != kReplaceOk) {
            *reason = "не сохранён прежний файл \"" + p.name + "\": " + errorText();
            return false;
        }
    }
    ::chmod(staged.c_str(), mode_t(p.mode));
    if (::rename(staged.c_str(), target.c_str()) == 0) return true;
    if (errno == EXDEV) {
        // The update folder on another file system: a copy beside the target, renamed over it.
        const fs::path copy = at.copy(p);
        ::unlink(copy.c_str());
        if (ReplaceFileWithCopy(staged.string(), copy.string()) == kReplaceOk && ::rename(copy.c_str(), target.c_str()) == 0) {
            ::unlink(staged.c_str());
            return true;
        }
        ::unlink(copy.c_str());
    }
    *reason = "не записан файл \"" + p.name + "\": " + errorText();
    return false;
}

// The old files back, the new ones and the folders made gone, the journal removed.
void rollBack(const Places& at, const ApplyPlan& plan) {
    for (auto it = plan.files.rbegin(); it != plan.files.rend(); ++it) {
        const fs::path target = at.target(*it);
        if (it->existed) {
            if (present(at.old(*it))) ::rename(at.old(*it).c_str(), target.c_str());
            ::unlink(at.old(*it).c_str());  // still there when it was the target itself
        } else {
            ::unlink(target.c_str());  // there was no file of that name before the apply
        }
    }
    for (auto it = plan.folders.rbegin(); it != plan.folders.rend(); ++it) ::rmdir((at.program / *it).c_str());
    ::unlink(at.journal.c_str());
}

// The old files gone, the version noted, the staging folder and the journal removed.
void complete(const Places& at, const ApplyPlan& plan, const std::string& updateFolder) {
    for (const Placement& p : plan.files)
        if (p.existed) ::unlink(at.old(p).c_str());
    WriteInstalledVersion(updateFolder, plan.entry, plan.version);
    std::error_code ec;
    fs::remove_all(at.staging, ec);
    ::unlink(at.journal.c_str());
}

// Places every file that is not in place yet, in order.
bool placeRemaining(const Places& at, const ApplyPlan& plan, std::string* reason,
                    const std::function<void(size_t)>& afterFilePlaced) {
    for (size_t i = 0; i < plan.files.size(); ++i) {
        if (!placed(at, plan.files[i]) && !place(at, plan.files[i], reason)) return false;
        if (afterFilePlaced) afterFilePlaced(i + 1);
    }
    return true;
}

// The deepest folder of the program folder on the way to relative that exists.
fs::path existingFolderOf(const fs::path& program, const std::string& relative) {
    fs::path at = (program / relative).parent_path();
    while (at != program && !present(at)) at = at.parent_path();
    return at;
}

// Checks every file of the manifest before anything moves and makes the plan:
// kApplyOk, or the refusal or failure with its reason.
int32_t planApply(const Places& at, const Manifest& manifest, ApplyPlan* plan, std::string* reason) {
    using configurator::kApplyFailed;
    using configurator::kApplyRefused;
    std::set<std::string> seen;
    std::set<std::string> folders;
    for (const StagedFile& file : manifest.files) {
        if (!seen.insert(file.name).second) continue;  // named before, in another spelling
        Placement p{file.name, false, file.mode};
        struct stat staged {};
        if (!isRegular(at.staged(p)) || ::stat(at.staged(p).c_str(), &staged) != 0) {
            *reason = "загруженный файл \"" + file.name + "\" не является обычным файлом";
            return kApplyRefused;
        }
        p.device = uint64_t(staged.st_dev);
        p.inode = uint64_t(staged.st_ino);
        // Each folder on the way is a real folder or one to make.
        fs::path folder = at.program;
        const fs::path relative = fs::path(file.name).parent_path();
        for (const fs::path& part : relative) {
            folder /= part;
            std::error_code ec;
            const fs::file_type type = fs::symlink_status(folder, ec).type();
            const std::string name = folder.lexically_relative(at.program).string();
            if (type == fs::file_type::not_found) {
                if (folders.insert(name).second) plan->folders.push_back(name);
            } else if (type != fs::file_type::directory) {
                *reason = "папка файла \"" + file.name + "\" является ссылкой или не папкой";
                return kApplyRefused;
            }
        }
        const fs::path target = at.target(p);
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(target, ec).type();
        if (type == fs::file_type::regular) {
            struct stat old {};
            if (::stat(target.c_str(), &old) == 0) p.mode = int(old.st_mode & 07777);
            p.existed = true;
        } else if (type != fs::file_type::not_found) {
            *reason = "файл \"" + file.name + "\" является ссылкой или не обычным файлом";
            return kApplyRefused;
        }
        // The rename needs the folder writable, not the file (a running
        // program cannot be opened for writing).
        const fs::path writable = existingFolderOf(at.program, file.name);
        if (::access(writable.c_str(), W_OK | X_OK) != 0) {
            *reason = "нет записи в папку \"" + writable.string() + "\" файла \"" + file.name + "\": " + errorText();
            return kApplyFailed;
        }
        plan->files.push_back(p);
    }
    return configurator::kApplyOk;
}

bool makeFolders(const Places& at, const ApplyPlan& plan, std::string* reason) {
    for (size_t i = 0; i < plan.folders.size(); ++i) {
        if (::mkdir((at.program / plan.folders[i]).c_str(), 0755) != 0) {
            *reason = "не создана папка \"" + plan.folders[i] + "\": " + errorText();
            for (size_t j = i; j-- > 0;) ::rmdir((at.program / plan.folders[j]).c_str());
            return false;
        }
    }
    return true;
}

// Every part of relative below root is a real folder, or not there (so that
// nothing below it is either): no link on the way. The last part is looked at
// too when it names a folder rather than a file.
bool withoutLinks(const fs::path& root, const std::string& relative, bool lastIsFolder) {
    fs::path at = root;
    const fs::path parts(relative);
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (!lastIsFolder && std::next(it) == parts.end()) break;
        at /= *it;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// The entry of the journal that leads through a link (or through no folder),
// empty when every one stays below the program folder and the staging folder.
std::string linkedEntry(const Places& at, const ApplyPlan& plan) {
    if (!withoutLinks(at.staging.parent_path(), plan.entry, true)) return plan.entry;
    for (const std::string& folder : plan.folders)
        if (!withoutLinks(at.program, folder, true)) return folder;
    for (const Placement& p : plan.files)
        if (!withoutLinks(at.program, p.name, false) || !withoutLinks(at.staging, p.name, false)) return p.name;
    return {};
}

// What an apply killed while it copied leaves beside its targets: the whole
// copy, its temporary file, and the temporary file of an old file kept by
// copying.
void removeLeftovers(const Places& at, const ApplyPlan& plan) {
    for (const Placement& p : plan.files) {
        ::unlink(at.copy(p).c_str());
        RemoveReplacementLeftovers(at.copy(p).string(), 0);
        RemoveReplacementLeftovers(at.old(p).string(), 0);
    }
}

// The journal's apply finished or rolled back; the update folder's lock is held.
ResumedApply resumeLocked(const std::string& programFolder, const std::string& updateFolder) {
    ResumedApply out;
    const fs::path journal = fs::path(updateFolder) / kApplyJournalName;
    if (!present(journal)) return out;
    ApplyPlan plan;
    if (!readJournal(journal, &plan)) {
        // Not one this library wrote: nothing in it can be undone.
        ::unlink(journal.c_str());
        return out;
    }
    out.entry = plan.entry;
    const Places at = placesOf(programFolder, updateFolder, plan.entry);
    if (const std::string linked = linkedEntry(at, plan); !linked.empty()) {
        // Not one this library wrote either, and acting on it would reach
        // files outside the program folder.
        ::unlink(journal.c_str());
        out.result = ResumeResult::Refused;
        out.reason = "путь \"" + linked + "\" проходит через ссылку или не через папку";
        return out;
    }
    removeLeftovers(at, plan);
    // Finished when every file is staged still or already placed.
    bool resumable = true;
    for (const Placement& p : plan.files) {
        if (!placed(at, p) && !isRegular(at.staged(p))) {
            resumable = false;
            out.reason = "файла \"" + p.name + "\" нет ни среди загруженных, ни на месте";
            break;
        }
    }
    if (resumable && placeRemaining(at, plan, &out.reason, {})) {
        complete(at, plan, updateFolder);
        out.result = ResumeResult::Finished;
        return out;
    }
    rollBack(at, plan);
    std::error_code ec;
    fs::remove_all(at.staging, ec);  // some of its files were placed: download it again
    out.result = ResumeResult::RolledBack;
    return out;
}

}  // namespace

int32_t ApplyStaged(const std::string& programFolder, const std::string& updateFolder, const std::string& entry,
                    std::string* reason, const std::function<void(size_t)>& afterFilePlaced) {
    using configurator::kApplyFailed;
    using configurator::kApplyNothingStaged;
    using configurator::kApplyOk;
    const Places at = placesOf(programFolder, updateFolder, entry);
    std::error_code ec;
    if (!ValidEntryName(entry) || !fs::is_directory(at.staging, ec)) {
        *reason = "нет полностью загруженного обновления \"" + entry + "\"";
        return kApplyNothingStaged;
    }
    // Held to the end, so that no other program takes the journal meanwhile.
    const UpdateFolderLock lock(updateFolder);
    if (!lock.Held()) {
        *reason = lock.Why();
        return kApplyFailed;
    }
    resumeLocked(programFolder, updateFolder);
    Manifest manifest;
    if (!ReadManifest(at.staging.string(), &manifest)) {
        *reason = "нет полностью загруженного обновления \"" + entry + "\"";
        return kApplyNothingStaged;
    }
    ApplyPlan plan{entry, manifest.version, {}, {}};
    if (const int32_t planned = planApply(at, manifest, &plan, reason); planned != kApplyOk) return planned;
    // Copies left by an apply before this one are no old files of this one.
    for (const Placement& p : plan.files)
        if (p.existed) ::unlink(at.old(p).c_str());
    if (!makeFolders(at, plan, reason)) return kApplyFailed;
    if (!writeJournal(at.journal, plan)) {
        *reason = "не записан журнал \"" + at.journal.string() + "\"";
        for (auto it = plan.folders.rbegin(); it != plan.folders.rend(); ++it) ::rmdir((at.program / *it).c_str());
        return kApplyFailed;
    }
    if (!placeRemaining(at, plan, reason, afterFilePlaced)) {
        rollBack(at, plan);
        return kApplyFailed;
    }
    complete(at, plan, updateFolder);
    return kApplyOk;
}

ResumedApply ResumeInterruptedApply(const std::string& programFolder, const std::string& updateFolder) {
    if (!present(fs::path(updateFolder) / kApplyJournalName)) return {};
    const UpdateFolderLock lock(updateFolder);
    if (!lock.Held()) {
        ResumedApply out;
        out.result = lock.Busy() ? ResumeResult::Busy : ResumeResult::None;
        out.reason = lock.Why();
        return out;
    }
    return resumeLocked(programFolder, updateFolder);
}

}  // namespace zo::connect
