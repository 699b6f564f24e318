// Putting an update in place: one file named twice is placed once and a
// failure restores it whole; a running program is replaced; an apply killed
// half way is finished (or rolled back) the next time, with nothing left over.
#include "common/abi/ConnectSettings.h"
#include "outside/ZoConnect/UpdateApply.h"
#include "outside/ZoConnect/UpdateFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace zo::connect {
namespace {

namespace fs = std::filesystem;
using configurator::kApplyFailed;
using configurator::kApplyNothingStaged;
using configurator::kApplyOk;
using test::readBytes;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    test::writeBytes(path.string(), bytes);
}

// A program folder with its update folder; files staged for the entry "Configurator".
class Apply : public ::testing::Test {
protected:
    std::string prog(const std::string& relative) const { return (program.path() / relative).string(); }
    std::string update() const { return prog("Update"); }
    // Stages the files (name as the manifest gives it -> bytes) with a manifest naming them in order.
    void stage(const std::vector<std::pair<std::string, std::string>>& files, const std::string& version = "2") {
        Manifest manifest{version, {}};
        for (const auto& [name, bytes] : files) {
            StagedFile f;
            ASSERT_TRUE(ValidEntryPath(name, &f.name)) << name;
            manifest.files.push_back(f);
            writeFile(fs::path(update()) / "Configurator" / f.name, bytes);
        }
        // The manifest keeps each name as given, so a second spelling reaches the apply.
        std::string text = "version\t" + version + "\n";
        for (const auto& file : files) text += "file\t644\t" + file.first + "\n";
        writeFile(fs::path(update()) / "Configurator" / ".manifest", text);
    }
    // Three program files "old <name>" and a new one, each staged as "new <name>".
    const std::vector<std::string> fourFiles = {"a.txt", "b.txt", "New/c.txt", "d.txt"};
    void stageFourFiles() {
        std::vector<std::pair<std::string, std::string>> staged;
        for (const std::string& name : fourFiles) {
            if (name != "New/c.txt") writeFile(prog(name), "old " + name);
            staged.emplace_back(name, "new " + name);
        }
        stage(staged);
    }
    int32_t apply(const std::function<void(size_t)>& afterFilePlaced = {}) {
        return ApplyStaged(program.str(), update(), "Configurator", &reason, afterFilePlaced);
    }
    // Every file left below the program folder but the update folder.
    std::vector<std::string> programFiles() const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(program.path())) {
            const std::string rel = e.path().lexically_relative(program.path()).string();
            if (rel.rfind("Update", 0) != 0) files.push_back(rel);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir program;
    std::string reason;
};

// The update applied by another process, held after its first file is in
// place until released: its journal is there and its lock held meanwhile.
class HeldApply {
public:
    explicit HeldApply(const std::function<int32_t(const std::function<void(size_t)>&)>& apply) {
        if (::pipe(held_) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int32_t result = apply([this](size_t placed) {
                if (placed != 1) return;
                char byte = 1;
                if (::write(held_[1], &byte, 1) != 1 || ::read(release_[0], &byte, 1) != 1) ::_exit(4);
            });
            ::_exit(result == kApplyOk ? 0 : 3);
        }
        pollfd wait = {held_[0], POLLIN, 0};
        char byte = 0;
        holding_ = pid_ > 0 && ::poll(&wait, 1, 20000) == 1 && ::read(held_[0], &byte, 1) == 1;
    }
    ~HeldApply() {
        if (pid_ > 0 && !released_) Release();
        for (const int fd : {held_[0], held_[1], release_[0], release_[1]})
            if (fd >= 0) ::close(fd);
    }
    bool Holding() const { return holding_; }
    // Lets the apply go on; its exit code (0: applied).
    int Release() {
        released_ = true;
        const char byte = 1;
        if (::write(release_[1], &byte, 1) != 1) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    int held_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
    bool released_ = false;
};

TEST_F(Apply, AFileNamedTwiceIsPlacedOnceAndAFailureRestoresItWhole) {
    writeFile(prog("Struct/Help.xml"), "old help");
    writeFile(prog("z.txt"), "old z");
    stage({{"Struct/Help.xml", "new help"}, {"Struct\\Help.xml", "new help"}, {"z.txt", "new z"}});
    // The last file cannot be placed: its staged copy is gone once the others are in place.
    EXPECT_EQ(apply([&](size_t placed) {
                  if (placed == 1) fs::remove(fs::path(update()) / "Configurator" / "z.txt");
              }),
              kApplyFailed);
    EXPECT_EQ(readBytes(prog("Struct/Help.xml")), "old help") << reason;
    EXPECT_EQ(readBytes(prog("z.txt")), "old z");
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"Struct", "Struct/Help.xml", "z.txt"}));
    EXPECT_FALSE(fs::exists(fs::path(update()) / kApplyJournalName));

    stage({{"Struct/Help.xml", "new help"}, {"Struct\\Help.xml", "new help"}, {"z.txt", "new z"}});
    EXPECT_EQ(apply(), kApplyOk) << reason;
    EXPECT_EQ(readBytes(prog("Struct/Help.xml")), "new help");
    EXPECT_EQ(readBytes(prog("z.txt")), "new z");
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"Struct", "Struct/Help.xml", "z.txt"}));
}

// A running program cannot be opened for writing (ETXTBSY), but its name can
// be given to a new file: the update is applied and the program runs on.
TEST_F(Apply, ARunningProgramIsReplaced) {
    fs::copy_file("/bin/sleep", prog("Configurator"));
    const std::string path = prog("Configurator");
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    stage({{"Configurator", "#!/bin/sh\necho new\n"}});
    const int32_t result = apply();
    int status = 0;
    const bool stillRunning = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(result, kApplyOk) << reason;
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(readBytes(prog("Configurator")), "#!/bin/sh\necho new\n");
    struct stat st {};
    ASSERT_EQ(::stat(prog("Configurator").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the program keeps its mode";
    EXPECT_EQ(programFiles(), std::vector<std::string>{"Configurator"});
}

// An apply killed after some of its files are in place: the next look finishes
// it while every file is still staged or placed, and rolls it back when one is
// neither any more; either way nothing is left over.
TEST_F(Apply, AnApplyKilledHalfWayIsFinishedOrRolledBackNextTime) {
    struct Case {
        const char* what;
        bool loseAStagedFile;
        ResumeResult result;
    };
    for (const Case& c : {Case{"finished", false, ResumeResult::Finished},
                          Case{"rolled back", true, ResumeResult::RolledBack}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(program.path());
        fs::create_directory(program.path());
        stageFourFiles();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            apply([](size_t placed) {
                if (placed == 2) ::raise(SIGKILL);
            });
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(fs::path(update()) / kApplyJournalName));
        EXPECT_EQ(readBytes(prog("a.txt")), "new a.txt") << "killed half way";
        EXPECT_EQ(readBytes(prog("d.txt")), "old d.txt");
        if (c.loseAStagedFile) fs::remove(fs::path(update()) / "Configurator" / "d.txt");

        const ResumedApply resumed = ResumeInterruptedApply(program.str(), update());
        EXPECT_EQ(resumed.result, c.result) << resumed.reason;
        EXPECT_EQ(resumed.entry, "Configurator");
        const bool finished = c.result == ResumeResult::Finished;
        for (const std::string name : {"a.txt", "b.txt", "d.txt"})
            EXPECT_EQ(readBytes(prog(name)), (finished ? "new " : "old ") + name);
        EXPECT_EQ(fs::exists(prog("New/c.txt")), finished);
        std::vector<std::string> expected = {"a.txt", "b.txt", "d.txt"};
        if (finished) expected = {"New", "New/c.txt", "a.txt", "b.txt", "d.txt"};
        EXPECT_EQ(programFiles(), expected) << "no old copies, no folders of the apply left";
        EXPECT_EQ(test::filesIn(update()), finished ? std::vector<std::string>{"Configurator.version"}
                                                    : std::vector<std::string>{});
        EXPECT_EQ(ResumeInterruptedApply(program.str(), update()).result, ResumeResult::None);
    }
}

// A second program started on the same folder while an apply runs neither
// takes its journal (finishing or undoing it under the running apply) nor
// applies at the same time; the running apply ends whole.
TEST_F(Apply, AnApplyRunningInAnotherProcessIsLeftToIt) {
    stageFourFiles();
    HeldApply other([this](const std::function<void(size_t)>& afterFilePlaced) { return apply(afterFilePlaced); });
    ASSERT_TRUE(other.Holding());
    const std::string journal = (fs::path(update()) / kApplyJournalName).string();
    const std::string journalText = readBytes(journal);

    const ResumedApply resumed = ResumeInterruptedApply(program.str(), update());
    EXPECT_EQ(resumed.result, ResumeResult::Busy) << "a second start";
    EXPECT_EQ(apply(), kApplyFailed) << "a second apply";
    EXPECT_NE(reason.find("другая программа применяет обновление"), std::string::npos) << reason;
    EXPECT_EQ(readBytes(journal), journalText);
    EXPECT_EQ(readBytes(prog("a.txt")), "new a.txt");
    EXPECT_EQ(readBytes(prog("d.txt")), "old d.txt");
    EXPECT_TRUE(fs::exists(fs::path(update()) / "Configurator" / "d.txt")) << "still staged";

    EXPECT_EQ(other.Release(), 0) << "the running apply ends as it began";
    for (const std::string& name : fourFiles) EXPECT_EQ(readBytes(prog(name)), "new " + name);
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"New", "New/c.txt", "a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(test::filesIn(update()), std::vector<std::string>{"Configurator.version"});
    EXPECT_EQ(ResumeInterruptedApply(program.str(), update()).result, ResumeResult::None);
    EXPECT_EQ(apply(), kApplyNothingStaged) << "applied once";
}

// A journal planted in the update folder names files through a link out of
// the program folder (or its staged files through a link out of the update
// folder): nothing of it is done, so no file outside is removed, moved or
// put back, and the journal is dropped.
TEST_F(Apply, AJournalLeadingThroughALinkIsRefusedWhole) {
    test::TempDir outside;
    struct Case {
        const char* what;
        const char* link;    // below the program folder, to the outside folder
        const char* journal; // its lines after entry and version
    };
    for (const Case& c : {Case{"a new file through a linked folder", "Sub", "file\t0\t420\t0\t0\tSub/victim.txt\n"},
                          Case{"a kept file through a linked folder", "Sub",
                               "file\t1\t420\t0\t0\tSub/kept.txt\nfile\t0\t420\t0\t0\tz.txt\n"},
                          Case{"a folder made through a linked folder", "Sub",
                               "folder\tSub/empty\nfile\t0\t420\t0\t0\tnothere.txt\n"},
                          Case{"staged files in a linked folder", "Update/Configurator",
                               "file\t0\t420\t0\t0\tvictim.txt\n"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(program.path());
        fs::remove_all(outside.path());
        fs::create_directories(outside.path() / "empty");
        writeFile(outside.file("victim.txt"), "the user's");
        writeFile(outside.file("kept.txt"), "the user's kept");
        writeFile(outside.file("kept.txt.zo-old"), "the user's other");
        writeFile(prog("z.txt"), "z");
        fs::create_directories(fs::path(prog(c.link)).parent_path());
        fs::create_directory_symlink(outside.path(), prog(c.link));
        writeFile(fs::path(update()) / kApplyJournalName, std::string("entry\tConfigurator\nversion\t2\n") + c.journal);

        const ResumedApply resumed = ResumeInterruptedApply(program.str(), update());
        EXPECT_EQ(resumed.result, ResumeResult::Refused) << resumed.reason;
        EXPECT_EQ(resumed.entry, "Configurator");
        EXPECT_EQ(test::filesIn(outside.str()),
                  (std::vector<std::string>{"empty", "kept.txt", "kept.txt.zo-old", "victim.txt"}));
        EXPECT_EQ(readBytes(outside.file("victim.txt")), "the user's");
        EXPECT_EQ(readBytes(outside.file("kept.txt")), "the user's kept");
        EXPECT_EQ(readBytes(prog("z.txt")), "z");
        EXPECT_FALSE(fs::exists(fs::path(update()) / kApplyJournalName));
        EXPECT_EQ(ResumeInterruptedApply(program.str(), update()).result, ResumeResult::None);
    }
}

// Something other than a file in the journal's place (a pipe nobody writes,
// a link to an endless device) is not read: a start looking for an
// interrupted apply goes on at once, and the thing is taken away.
TEST_F(Apply, AJournalThatIsNoFileIsNotReadAndGoesAway) {
    const fs::path journal = fs::path(update()) / kApplyJournalName;
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {{"a pipe", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0); }},
                 {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", journal); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(update());
        c.plant();
        // In a process of its own, so that a read that never ends cannot hold the test.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            ::_exit(ResumeInterruptedApply(program.str(), update()).result == ResumeResult::None ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    }
}

// A folder of another file system, removed with what it holds.
struct OtherFileSystemFolder {
    fs::path path;
    OtherFileSystemFolder() {
        char name[] = "/dev/shm/zo-update-XXXXXX";
        if (::mkdtemp(name)) path = name;
    }
    ~OtherFileSystemFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

uint64_t deviceOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_dev) : 0;
}

// An apply killed while it copies a staged file across file systems (the
// file size limit stops it in the middle of the copy) leaves a hidden partial
// copy beside the target; the next start removes it with the rest.
TEST_F(Apply, ThePartialCopyOfAnApplyKilledWhileCopyingIsRemovedNextTime) {
    OtherFileSystemFolder other;
    if (other.path.empty() || deviceOf(other.path) == deviceOf(program.path()))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string updateFolder = (other.path / "Update").string();
    const std::string big(1024 * 1024, 'n');
    writeFile(prog("a.txt"), "old a");
    writeFile(prog("big.bin"), "old big");
    writeFile(fs::path(updateFolder) / "Configurator" / "a.txt", "new a");
    writeFile(fs::path(updateFolder) / "Configurator" / "big.bin", big);
    writeFile(fs::path(updateFolder) / "Configurator" / ".manifest", "version\t2\nfile\t644\ta.txt\nfile\t644\tbig.bin\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string why;
        ApplyStaged(program.str(), updateFolder, "Configurator", &why);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was cut off";
    std::vector<std::string> left;
    for (const std::string& name : test::filesIn(program.str()))
        if (name.find(".zo-new") != std::string::npos) left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << "the partial copy is there";
    EXPECT_EQ(left[0].rfind(".big.bin.zo-new.", 0), 0u) << left[0];

    // The file copied across is no longer the staged file it was: the apply is
    // undone, and nothing of it is left beside the targets.
    const ResumedApply resumed = ResumeInterruptedApply(program.str(), updateFolder);
    EXPECT_EQ(resumed.result, ResumeResult::RolledBack) << resumed.reason;
    EXPECT_EQ(test::filesIn(program.str()), (std::vector<std::string>{"a.txt", "big.bin"}));
    EXPECT_EQ(readBytes(prog("big.bin")), "old big");
    EXPECT_EQ(readBytes(prog("a.txt")), "old a");
}

}  // namespace
}  // namespace zo::connect
