// Recovery copies: written only under a free name of their own (never through
// a link, never over another copy), with the project file's permission bits,
// into the user's private folder when nothing can be written beside the
// project, and found again as regular files only.
#include "configurator/link/RecoveryCopies.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;

// The text the stand-in for the kernel's SaveProjectCopy writes.
std::string copyText = "<project/>";
int copiesWritten = 0;

// When set, a copy is not finished before a byte can be read from it: copies
// written by many processes are put in place together.
int startTogether = -1;

int32_t writeCopy(const char* path) {
    char go = 0;
    if (startTogether >= 0 && ::read(startTogether, &go, 1) != 1) return -3;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return -3;
    const bool written = std::fwrite(copyText.data(), 1, copyText.size(), f) == copyText.size();
    const bool closed = std::fclose(f) == 0;
    ++copiesWritten;
    return written && closed ? 0 : -3;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

QString q(const std::string& path) { return QString::fromStdString(path); }

// What a folder holds besides the project's own files.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RecoveryCopies : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(project());
        fs::create_directories(dir.file("home"));
        test::writeBytes(file(), "<saved/>");
        copyText = "<project/>";
    }
    std::string project() const { return dir.file("project"); }
    std::string file() const { return project() + "/Plant.hc"; }

    test::TempDir dir;
    test::ScopedEnv state{"XDG_STATE_HOME", dir.file("state")};
};

// Whatever stands at the copy's first name, the copy goes under the next free
// name, and what stood there (and what a link names) is left as it was.
TEST_F(RecoveryCopies, WhatStandsAtTheCopysNameIsNeverWrittenThroughOrReplaced) {
    const std::string first = project() + "/Plant.hc.recovery";
    const std::string victim = dir.file("home/.bashrc");
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link to a file of the user's", [&] { fs::create_symlink("../home/.bashrc", first); }},
        {"a link to nowhere", [&] { fs::create_symlink("../home/none", first); }},
        {"a folder", [&] { fs::create_directory(first); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0644), 0); }},
        {"an earlier copy", [&] { test::writeBytes(first, "<earlier/>"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(victim, "export PATH\n");
        c.plant();
        const fs::file_type planted = fs::symlink_status(first).type();
        const fs::path target = planted == fs::file_type::symlink ? fs::read_symlink(first) : fs::path();
        const QString copy = WriteRecoveryCopy(&writeCopy, q(file()), "Plant");
        EXPECT_EQ(copy.toStdString(), project() + "/Plant.hc.2.recovery");
        EXPECT_EQ(test::readBytes(copy.toStdString()), copyText);
        EXPECT_EQ(test::readBytes(victim), "export PATH\n");
        EXPECT_FALSE(fs::exists(dir.file("home/none")));
        EXPECT_EQ(fs::symlink_status(first).type(), planted);
        if (planted == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(first), target);
        }
        if (planted == fs::file_type::regular) {
            EXPECT_EQ(test::readBytes(first), "<earlier/>");
        }
        // Only regular files count as copies: the planted name is none.
        const auto found = RecoveryCopiesOf(q(file()));
        ASSERT_EQ(found.size(), planted == fs::file_type::regular ? 2u : 1u);
        EXPECT_EQ(found[0].Path, copy);
        EXPECT_EQ(found[0].ProjectFile.toStdString(), file());
        EXPECT_FALSE(found[0].Private);
        // Nothing else was left beside the project (no work folder).
        EXPECT_EQ(namesIn(project()), (std::vector<std::string>{"Plant.hc", "Plant.hc.2.recovery", "Plant.hc.recovery"}));
        fs::remove(copy.toStdString());
        fs::remove(first);
    }
    EXPECT_TRUE(PrivateRecoveryCopies().empty());
}

// Two copies of one project never replace each other: each keeps its own work.
TEST_F(RecoveryCopies, EveryCopyOfOneProjectGetsANameOfItsOwn) {
    std::vector<QString> copies;
    for (const char* text : {"<first/>", "<second/>", "<third/>"}) {
        copyText = text;
        copies.push_back(WriteRecoveryCopy(&writeCopy, q(file()), "Plant"));
    }
    EXPECT_EQ(copies[0].toStdString(), project() + "/Plant.hc.recovery");
    EXPECT_EQ(copies[1].toStdString(), project() + "/Plant.hc.2.recovery");
    EXPECT_EQ(copies[2].toStdString(), project() + "/Plant.hc.3.recovery");
    EXPECT_EQ(test::readBytes(copies[0].toStdString()), "<first/>");
    EXPECT_EQ(test::readBytes(copies[1].toStdString()), "<second/>");
    EXPECT_EQ(test::readBytes(copies[2].toStdString()), "<third/>");
    EXPECT_EQ(RecoveryCopiesOf(q(file())).size(), 3u);
    // Another project's copies, and names that only look alike, are not this one's.
    test::writeBytes(project() + "/Other.hc.recovery", "x");
    test::writeBytes(project() + "/Plant.hc.01.recovery", "x");
    test::writeBytes(project() + "/Plant.hc.x.recovery", "x");
    EXPECT_EQ(RecoveryCopiesOf(q(file())).size(), 3u);
}

// Instances ended at the same moment: each copy under a name of its own.
TEST_F(RecoveryCopies, CopiesWrittenAtOnceByManyProcessesNeverTakeOneName) {
    constexpr int kProcesses = 6;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    startTogether = gate[0];
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        copyText = "<work of " + std::to_string(i) + "/>";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(WriteRecoveryCopy(&writeCopy, q(file()), "Plant").isEmpty() ? 1 : 0);
        children.push_back(pid);
    }
    startTogether = -1;
    const std::string go(kProcesses, 'g');
    ASSERT_EQ(::write(gate[1], go.data(), go.size()), ssize_t(go.size()));
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> texts;
    for (const TRecoveryCopy& copy : RecoveryCopiesOf(q(file()))) texts.insert(test::readBytes(copy.Path.toStdString()));
    EXPECT_EQ(texts.size(), size_t(kProcesses));
    EXPECT_EQ(namesIn(project()).size(), size_t(kProcesses) + 1);
}

// The work folder a run killed while writing left is removed once it is old;
// one being written now is not.
TEST_F(RecoveryCopies, AWorkFolderLeftByAKilledRunIsRemovedWhenOld) {
    const std::string old = project() + "/.Plant.hc.recovery.AbC123";
    const std::string now = project() + "/.Plant.hc.recovery.XyZ789";
    for (const std::string& folder : {old, now}) {
        fs::create_directory(folder);
        test::writeBytes(folder + "/Plant.hc", "<half/>");
    }
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_TRUE(RecoveryCopiesOf(q(file())).empty());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(now + "/Plant.hc"));
}

// A copy is as private as the project: the project file's permission bits,
// 0600 for a project never saved (which goes into the private folder).
TEST_F(RecoveryCopies, ACopyTakesTheProjectFilesMode) {
    for (const mode_t mode : {0600, 0640, 0644, 0400}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file().c_str(), mode), 0);
        const QString copy = WriteRecoveryCopy(&writeCopy, q(file()), "Plant");
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_EQ(modeOf(copy.toStdString()) & 07777, mode);
        fs::remove(copy.toStdString());
    }
    const QString unsaved = WriteRecoveryCopy(&writeCopy, {}, "Project1");
    EXPECT_EQ(unsaved.toStdString(), dir.file("state") + "/Configurator/recovery/Project1.hc.recovery");
    EXPECT_EQ(modeOf(unsaved.toStdString()) & 07777, 0600u);
    EXPECT_EQ(modeOf(dir.file("state") + "/Configurator/recovery") & 07777, 0700u);
    const auto found = PrivateRecoveryCopies();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Path, unsaved);
    EXPECT_TRUE(found[0].ProjectFile.isEmpty());
    EXPECT_EQ(found[0].Name, "Project1");
}

// A folder root cannot write into: a read-only file system mounted there.
// Answers false when no mount can be made here.
bool mountTmpfs(const std::string& folder, const std::string& options) {
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Where nothing can be written beside the project (a read-only file system,
// a full one), the copy goes into the private folder with a note naming the
// project, and is found as the project's copy and among the private ones.
TEST_F(RecoveryCopies, WhereNothingCanBeWrittenBesideTheProjectTheCopyGoesToThePrivateFolder) {
    const std::string mounted = dir.file("mounted");
    fs::create_directories(mounted);
    if (!mountTmpfs(mounted, "size=16k")) GTEST_SKIP() << "no file system can be mounted here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mounted};
    const std::string plant = mounted + "/Plant.hc";
    test::writeBytes(plant, "<saved/>");
    ::chmod(plant.c_str(), 0640);
    const struct {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"full", [&] {
             copyText = std::string(64 * 1024, 'x');  // more than the file system holds
             return true;
         }},
        {"read-only", [&] {
             copyText = "<work/>";
             return ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const QString copy = WriteRecoveryCopy(&writeCopy, q(plant), "Plant");
        const std::string folder = dir.file("state") + "/Configurator/recovery";
        ASSERT_EQ(copy.toStdString(), folder + "/Plant.hc.recovery");
        EXPECT_EQ(test::readBytes(copy.toStdString()), copyText);
        EXPECT_EQ(modeOf(copy.toStdString()) & 07777, 0640u);
        EXPECT_EQ(namesIn(mounted), std::vector<std::string>{"Plant.hc"});
        const auto mine = RecoveryCopiesOf(q(plant));
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_TRUE(mine[0].Private);
        EXPECT_EQ(mine[0].ProjectFile.toStdString(), plant);
        EXPECT_EQ(PrivateRecoveryCopies().size(), 1u);
        // Another project of the same name has no copy there.
        EXPECT_TRUE(RecoveryCopiesOf(q(file())).empty());
        ASSERT_TRUE(RemoveRecoveryCopy(mine[0]));
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
    }
    // No room for it in the private folder either: nowhere, and nothing left behind.
    test::ScopedEnv nowhere{"XDG_STATE_HOME", mounted + "/state"};
    EXPECT_TRUE(WriteRecoveryCopy(&writeCopy, q(plant), "Plant").isEmpty());
    EXPECT_TRUE(WriteRecoveryCopy(&writeCopy, {}, "Project1").isEmpty());
    EXPECT_EQ(namesIn(mounted), std::vector<std::string>{"Plant.hc"});
}

// A private folder that is a link (or no folder) takes no copy.
TEST_F(RecoveryCopies, APlantedPrivateFolderTakesNoCopy) {
    fs::create_directories(dir.file("state/Configurator"));
    fs::create_directories(dir.file("elsewhere"));
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("state/Configurator/recovery"));
    EXPECT_TRUE(WriteRecoveryCopy(&writeCopy, {}, "Project1").isEmpty());
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

}  // namespace
}  // namespace zo::configurator
