// Saves into one folder take turns: a second holder waits for the first, is
// told when it waited in vain, and a folder that cannot be locked holds nobody up.
#include "common/FolderLock.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <thread>

using namespace zo;
using namespace zo::test;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

TEST(FolderLock, ASecondHolderWaitsForTheFirstOrIsToldItIsBusy) {
    TempDir dir;
    const std::string file = dir.file("P.hc");
    auto first = std::make_unique<FolderLock>(file, 0ms);
    ASSERT_TRUE(first->Held());
    {
        const FolderLock second(file, 50ms);
        EXPECT_TRUE(second.Busy());
        EXPECT_FALSE(second.Held());
    }
    // Let go while the second waits: it gets the lock.
    std::thread letGo([&] {
        std::this_thread::sleep_for(100ms);
        first.reset();
    });
    const auto started = std::chrono::steady_clock::now();
    const FolderLock second(file, 5s);
    letGo.join();
    EXPECT_TRUE(second.Held());
    EXPECT_FALSE(second.Busy());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(FolderLock, TheFolderOfTheFileALinkNamesIsLocked) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    writeBytes(dir.file("real/P.hc"), "x");
    fs::create_symlink(dir.file("real/P.hc"), dir.file("P.hc"));
    const FolderLock throughLink(dir.file("P.hc"), 0ms);
    ASSERT_TRUE(throughLink.Held());
    EXPECT_TRUE(FolderLock(dir.file("real/Other.hc"), 0ms).Busy());
    EXPECT_FALSE(FolderLock(dir.file("Other.hc"), 0ms).Busy());
}

TEST(FolderLock, AFolderThatCannotBeLockedIsNotBusy) {
    TempDir dir;
    const FolderLock missing(dir.file("no folder/P.hc"), 0ms);
    EXPECT_FALSE(missing.Busy());
    EXPECT_FALSE(missing.Held());
    EXPECT_EQ(missing.Failed(), FolderLock::Failure::Open);
    EXPECT_EQ(missing.Error(), ENOENT);
    // A pipe where the folder should be is not opened (nor waited on).
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const FolderLock pipe(FolderLock::Folder{dir.file("pipe")}, 0ms);
    EXPECT_FALSE(pipe.Held());
    EXPECT_EQ(pipe.Failed(), FolderLock::Failure::Open);
}

// The folder itself is the same lock as that of a file in it.
TEST(FolderLock, AFolderLockedItselfIsTheLockOfItsFiles) {
    TempDir dir;
    const FolderLock folder(FolderLock::Folder{dir.str()}, 0ms);
    ASSERT_TRUE(folder.Held());
    EXPECT_EQ(folder.Failed(), FolderLock::Failure::None);
    EXPECT_TRUE(FolderLock(dir.file("P.hc"), 0ms).Busy());
    EXPECT_TRUE(FolderLock(FolderLock::Folder{dir.str()}, 0ms).Busy());
}

}  // namespace
