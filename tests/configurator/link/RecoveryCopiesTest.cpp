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

// Called with the kernel's path before a copy is written, when set.
std::function<void(const char*)> beforeWrite;

int32_t writeCopy(const char* path) {
    if (beforeWrite) beforeWrite(path);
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
    void TearDown() override { beforeWrite = nullptr; }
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

// Every name of a copy beside the project taken: the copy goes into the
// private folder, noted as the project's, and nothing beside is touched.
TEST_F(RecoveryCopies, EveryNameBesideTakenSendsTheCopyToThePrivateFolder) {
    test::writeBytes(project() + "/Plant.hc.recovery", "<taken/>");
    for (int n = 2; n <= 99; ++n) test::writeBytes(project() + "/Plant.hc." + std::to_string(n) + ".recovery", "<taken/>");
    const QString copy = WriteRecoveryCopy(&writeCopy, q(file()), "Plant");
    EXPECT_EQ(copy.toStdString(), dir.file("state") + "/Configurator/recovery/Plant.hc.recovery");
    EXPECT_EQ(test::readBytes(copy.toStdString()), copyText);
    EXPECT_EQ(test::readBytes(copy.toStdString() + ".project"), file());
    EXPECT_EQ(namesIn(project()).size(), 100u);
    for (const std::string& name : namesIn(project())) {
        if (name != "Plant.hc") {
            EXPECT_EQ(test::readBytes(project() + "/" + name), "<taken/>") << name;
        }
    }
    const auto found = RecoveryCopiesOf(q(file()));
    ASSERT_EQ(found.size(), 100u);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const TRecoveryCopy& c) { return c.Private; }), 1);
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
    // Every folder made on the way is the user's alone.
    for (const char* made : {"state", "state/Configurator", "state/Configurator/recovery"}) {
        EXPECT_EQ(modeOf(dir.file(made)) & 07777, 0700u) << made;
    }
    const auto found = PrivateRecoveryCopies();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Path, unsaved);
    EXPECT_TRUE(found[0].ProjectFile.isEmpty());
    EXPECT_EQ(found[0].Name, "Project1");
}

// The private folder under a home whose path has characters Windows-1251
// lacks (a user named Müller): the kernel, which takes only such paths, is
// still handed one to write the copy by.
TEST_F(RecoveryCopies, APrivateFolderWhosePathTheKernelCannotSpellTakesTheCopy) {
    test::ScopedEnv home{"XDG_STATE_HOME", dir.file("M\u00fcller \u4e2d/state")};
    const QString copy = WriteRecoveryCopy(&writeCopy, {}, "Project1");
    EXPECT_EQ(copy.toStdString(), dir.file("M\u00fcller \u4e2d/state") + "/Configurator/recovery/Project1.hc.recovery");
    EXPECT_EQ(test::readBytes(copy.toStdString()), copyText);
    ASSERT_EQ(PrivateRecoveryCopies().size(), 1u);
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

// A private folder that is a link (or no folder) takes no copy, and the
// copies in the folder it names are none of the user's.
TEST_F(RecoveryCopies, APlantedPrivateFolderTakesNoCopy) {
    fs::create_directories(dir.file("state/Configurator"));
    fs::create_directories(dir.file("elsewhere"));
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("state/Configurator/recovery"));
    EXPECT_TRUE(WriteRecoveryCopy(&writeCopy, {}, "Project1").isEmpty());
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
    test::writeBytes(dir.file("elsewhere/Plant.hc.recovery"), "<planted/>");
    test::writeBytes(dir.file("elsewhere/Plant.hc.recovery.project"), file());
    EXPECT_TRUE(PrivateRecoveryCopies().empty());
    EXPECT_TRUE(RecoveryCopiesOf(q(file())).empty());
}

// The private folder's notes are read as written: only the absolute path of
// a project file names one. A note that is none (a pipe, a huge file, a
// path of something else) leaves its copy a project never saved, offered
// for no project file; a copy whose name no project may have is none.
TEST_F(RecoveryCopies, ANoteThatNamesNoProjectFileLeavesItsCopyUnsaved) {
    const std::string folder = dir.file("state") + "/Configurator/recovery";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const struct {
        const char* name;
        std::function<void(const std::string& note)> write;
        bool named;
    } cases[] = {
        {"Plant", [&](const std::string& note) { test::writeBytes(note, file()); }, true},
        {"Fifo", [](const std::string& note) { ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0); }, false},
        {"Huge", [&](const std::string& note) { test::writeBytes(note, file() + std::string(8192, 'x')); }, false},
        {"Relative", [](const std::string& note) { test::writeBytes(note, "project/Plant.hc"); }, false},
        {"Other", [&](const std::string& note) { test::writeBytes(note, dir.file("home/.bashrc")); }, false},
        {"Bare", [&](const std::string& note) { test::writeBytes(note, project() + "/.hc"); }, false},
        {"Feed", [&](const std::string& note) { test::writeBytes(note, project() + "/a\nb.hc"); }, false},
    };
    for (const auto& c : cases) {
        const std::string copy = folder + "/" + c.name + ".hc.recovery";
        test::writeBytes(copy, "<work/>");
        c.write(copy + ".project");
    }
    test::writeBytes(folder + "/a\nb.hc.recovery", "<work/>");
    const auto found = PrivateRecoveryCopies();
    ASSERT_EQ(found.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(found.begin(), found.end(), [&](const TRecoveryCopy& f) { return f.Name == c.name; });
        ASSERT_NE(it, found.end());
        EXPECT_EQ(it->ProjectFile.toStdString(), c.named ? file() : std::string());
    }
    const auto mine = RecoveryCopiesOf(q(file()));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].Name, "Plant");
}

// The work folder swapped for a link while the kernel writes the copy (by
// whoever else may write into the project's folder): the copy is written
// into the folder made for it all the same, and nothing in the folder the
// link names is written or removed.
TEST_F(RecoveryCopies, AWorkFolderSwappedForALinkLeadsNowhere) {
    const std::string victims = dir.file("home");
    test::writeBytes(victims + "/notes.txt", "mine\n");
    std::string moved;
    beforeWrite = [&](const char*) {
        for (const auto& e : fs::directory_iterator(project())) {
            const std::string entry = e.path().filename().string();
            if (entry.rfind(".Plant.hc.recovery.", 0) != 0) continue;
            moved = project() + "/moved";
            fs::rename(e.path(), moved);
            fs::create_directory_symlink(victims, e.path());
        }
    };
    const QString copy = WriteRecoveryCopy(&writeCopy, q(file()), "Plant");
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(copy.toStdString(), project() + "/Plant.hc.recovery");
    EXPECT_EQ(test::readBytes(copy.toStdString()), copyText);
    EXPECT_EQ(namesIn(victims), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(test::readBytes(victims + "/notes.txt"), "mine\n");
    // The folder made for the copy is left empty wherever it was put.
    EXPECT_TRUE(fs::is_empty(moved));
}

// Removing a copy removes the file that was found: a copy written since
// under the same name (the first taken away meanwhile, by another instance
// that saved its work, say) stays, with its note.
TEST_F(RecoveryCopies, RemovingACopyLeavesAFileWrittenUnderItsNameSince) {
    const struct {
        const char* where;
        QString projectFile;
        std::function<std::vector<TRecoveryCopy>()> find;
    } cases[] = {
        {"beside the project", q(file()), [this] { return RecoveryCopiesOf(q(file())); }},
        {"in the private folder", QString(), [] { return PrivateRecoveryCopies(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string name = c.projectFile.isEmpty() ? "Project1" : "Plant";
        copyText = "<older/>";
        const QString first = WriteRecoveryCopy(&writeCopy, c.projectFile, q(name));
        // Written a while before the next one (which may get the same inode number).
        fs::last_write_time(first.toStdString(), fs::last_write_time(first.toStdString()) - std::chrono::minutes(5));
        const auto found = c.find();
        ASSERT_EQ(found.size(), 1u);
        fs::remove(first.toStdString());
        copyText = "<newer/>";
        ASSERT_EQ(WriteRecoveryCopy(&writeCopy, c.projectFile, q(name)), first);
        EXPECT_FALSE(RemoveRecoveryCopy(found[0]));
        EXPECT_EQ(test::readBytes(first.toStdString()), "<newer/>");
        ASSERT_EQ(c.find().size(), 1u);
        // The copy found now is removed, note and all.
        EXPECT_TRUE(RemoveRecoveryCopy(c.find()[0]));
        EXPECT_FALSE(fs::exists(first.toStdString()));
        EXPECT_FALSE(fs::exists(first.toStdString() + ".project"));
    }
}

}  // namespace
}  // namespace zo::configurator
