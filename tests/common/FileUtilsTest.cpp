/*
 * Tests for the file helpers. Writing replaces a file's content, and appending creates the file or
 * extends it. Both return kFileOpenFailed when the folder is missing. FindFiles appends matches to
 * the caller's vector, with backslash-separated paths, subfolder results before the folder's own
 * files, and case-insensitive patterns. FindUploadFiles lists names with an extension plus files
 * carrying any execute bit.
 */
#include "common/FileUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace zo;
using zo::test::readBytes;
using zo::test::TempDir;
using zo::test::writeBytes;

// Ten bytes overwritten by three leave only the three, so writing truncates. The first append
// makes the missing file and the second adds after it.
TEST(FileUtils, WriteTruncatesAndAppendCreates) {
    TempDir dir;
    const std::string f = dir.file("a.bin");
    writeBytes(f, "0123456789");
    EXPECT_EQ(WriteFileBuffer(f, "abc", 3), 0);
    EXPECT_EQ(readBytes(f), "abc");
    const std::string g = dir.file("new.bin");
    EXPECT_EQ(AppendFileBuffer(g, "xy", 2), 0);
    EXPECT_EQ(AppendFileBuffer(g, "z", 1), 0);
    EXPECT_EQ(readBytes(g), "xyz");
}

TEST(FileUtils, WriteIntoMissingFolderGivesCode) {
    TempDir dir;
    // Neither helper creates folders, so a path through a missing folder fails at open for both.
    EXPECT_EQ(WriteFileBuffer(dir.file("no/such/a.bin"), "abc", 3), kFileOpenFailed);
    EXPECT_EQ(AppendFileBuffer(dir.file("no/such/a.bin"), "abc", 3), kFileOpenFailed);
}

TEST(FileUtils, FindFilesListsSubfoldersFirstAndSkipsNamesWithoutExtension) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub" / "deep");
    writeBytes(dir.file("Lib_A.INC"), "1");
    writeBytes(dir.file("noext"), "1");
    writeBytes(dir.file("other.txt"), "1");
    writeBytes((dir.path() / "sub" / "lib_b.inc").string(), "1");
    writeBytes((dir.path() / "sub" / "deep" / "lib_c.inc").string(), "1");

    std::vector<std::string> withSlash, without;
    // The folder given with and without a trailing backslash must give the same list, so the
    // separator is never doubled.
    FindFiles(dir.str() + "\\", "lib_*.inc", withSlash, true);
    FindFiles(dir.str(), "lib_*.inc", without, true);
    EXPECT_EQ(withSlash, without);
    const std::string base = dir.str() + "\\";
    // The deepest folder comes first, then sub, then the top. Lib_A.INC matches the lower-case
    // pattern but is reported with its own case.
    const std::vector<std::string> expected = {base + "sub\\deep\\lib_c.inc", base + "sub\\lib_b.inc",
                                               base + "Lib_A.INC"};
    EXPECT_EQ(without, expected);

    // The vector starts non-empty to show results are appended after what it holds.
    std::vector<std::string> all{"kept"};
    FindFiles(dir.str(), "*.*", all, false);
    EXPECT_EQ(all.front(), "kept");
    EXPECT_EQ(std::count(all.begin(), all.end(), base + "noext"), 0);
    // Without recursion the files in sub stay out. "*.*" needs a dot, so noext and the folder sub
    // are not listed.
    EXPECT_EQ(all.size(), 3u);  // kept, Lib_A.INC, other.txt
}

// An upload folder's clearing lists the names with an extension and the
// programs without one; other names without one, folders and links stay.
TEST(FileUtils, FindUploadFilesListsNamesWithAnExtensionAndPrograms) {
    namespace fs = std::filesystem;
    TempDir dir;
    struct Entry {
        const char* name;
        fs::perms mode;
        bool listed;
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    // Any one of the owner, group or others execute bits lists a name without an extension. README
    // without one, and read-only notes, are not listed.
    for (const Entry& e : {Entry{"Upload.cfg", rw, true},
                           Entry{"VT_win", rw | fs::perms::owner_exec, true},
                           Entry{"Mega", rw | fs::perms::group_exec, true},
                           Entry{"runner", rw | fs::perms::others_exec, true},
                           Entry{"README", rw, false},
                           Entry{"notes", fs::perms::owner_read, false}}) {
        writeBytes(dir.file(e.name), "1");
        fs::permissions(dir.path() / e.name, e.mode);
    }
    fs::create_directories(dir.path() / "bin");  // a folder, searchable, without an extension
    fs::create_directories(dir.path() / "old.d");  // a folder with an extension: listed, as FindFiles does
    fs::create_symlink(dir.path() / "VT_win", dir.path() / "tool");  // a link to a program

    std::vector<std::string> listed{"kept"};
    FindUploadFiles(dir.str(), listed);
    const std::string base = dir.str() + "\\";
    // The expected order is the names' order ignoring case, so Upload.cfg falls between runner and
    // VT_win.
    const std::vector<std::string> expected = {"kept",           base + "Mega",   base + "old.d",
                                               base + "runner", base + "Upload.cfg", base + "VT_win"};
    EXPECT_EQ(listed, expected);
    std::vector<std::string> withSlash;
    // Starting from an empty vector, the trailing backslash gives the same names as before, minus
    // the leading "kept".
    FindUploadFiles(dir.str() + "\\", withSlash);
    EXPECT_EQ(withSlash, std::vector<std::string>(expected.begin() + 1, expected.end()));
}
