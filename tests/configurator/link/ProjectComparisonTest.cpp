// What the unsaved-work check compares: the digest of the kernel's work text,
// and what stands at the project file's name against the file the program read.
#include "configurator/link/ProjectComparison.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace zo::configurator;
using namespace std::chrono_literals;

namespace {

// A work text handed over as the kernel does, in pieces of the given size.
std::string g_text;
int32_t g_pieceSize = 1;
int32_t g_result = 0;
int32_t handOver(TTextSinkProc sink, void* context) {
    for (size_t at = 0; at < g_text.size(); at += size_t(g_pieceSize))
        sink(context, g_text.data() + at, int32_t(std::min(size_t(g_pieceSize), g_text.size() - at)));
    return g_result;
}

std::optional<QByteArray> digestOf(const std::string& text, int32_t pieceSize, int32_t result = 0) {
    g_text = text;
    g_pieceSize = pieceSize;
    g_result = result;
    return WorkDigest(handOver);
}

TEST(ProjectComparison, TheWorkDigestIsOfTheTextHowEverItIsHandedOver) {
    // Longer than the digest's blocks, and not a whole number of them.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) text += "<Блок Name=\"AND " + std::to_string(i) + "\"/>\n";
    const std::optional<QByteArray> whole = digestOf(text, int32_t(text.size()));
    ASSERT_TRUE(whole);
    for (const int32_t piece : {1, 7777, 65536, 65537, 100000})
        EXPECT_EQ(digestOf(text, piece), whole) << piece;
    // One byte anywhere, or one more at the end, is another text.
    for (const size_t at : {size_t(0), size_t(65535), size_t(65536), text.size() - 1}) {
        std::string other = text;
        other[at] ^= 1;
        EXPECT_NE(digestOf(other, 7777), whole) << at;
    }
    EXPECT_NE(digestOf(text + " ", 7777), whole);
    EXPECT_NE(digestOf(text.substr(0, 65536), 7777), digestOf(text.substr(0, 65536) + std::string(1, '\0'), 7777));
    // No text: no digest, so no answer made up from a part of one.
    EXPECT_FALSE(digestOf(text, 1000, -1));
    EXPECT_FALSE(WorkDigest(nullptr));
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A project file written and stamped as a save leaves it.
class StampedFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        write(path, "<root>one</root>\n");
        stamp = StampOf(path);
        ASSERT_TRUE(stamp.Exists);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("P.hc");
    TFileStamp stamp;
};

TEST_F(StampedFile, AFileWrittenAgainWithTheSameBytesIsStillOurs) {
    EXPECT_EQ(CheckFile(stamp, path), FileCheck::Same);
    // Replaced by another file (another inode) with the same bytes, then with
    // others of the same size, then of another size.
    ASSERT_TRUE(QFile::remove(path));
    write(path, "<root>one</root>\n");
    EXPECT_EQ(CheckFile(stamp, path), FileCheck::Same);
    write(path, "<root>two</root>\n");
    EXPECT_EQ(CheckFile(stamp, path), FileCheck::Changed);
    write(path, "<root>three</root>\n");
    EXPECT_EQ(CheckFile(stamp, path), FileCheck::Changed);
    // A missing file is nobody's work.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(CheckFile(stamp, path), FileCheck::Same);
    // A file where there was none is another's.
    write(path, "<root>one</root>\n");
    EXPECT_EQ(CheckFile(TFileStamp{}, path), FileCheck::Changed);
}

// What cannot be read to its end (a pipe nobody writes, a device without end)
// stands at the name: the look answers at once that it is no file, reading nothing.
TEST_F(StampedFile, APipeADeviceOrAFolderAtTheNameIsNoFileAndIsNotWaitedFor) {
    const struct {
        const char* what;
        std::function<bool()> put;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", path); }},
        {"a link to a pipe",
         [&] {
             const QString pipe = folder.filePath("pipe");
             return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, path);
         }},
        {"a folder", [&] { return QDir().mkdir(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QDir(path).removeRecursively();
        QFile::remove(folder.filePath("pipe"));
        ASSERT_TRUE(c.put());
        // Run apart, so that a look that waits or reads for good fails here
        // instead of holding the tests up.
        auto checked = std::make_shared<std::promise<std::pair<FileCheck, bool>>>();
        std::future<std::pair<FileCheck, bool>> answer = checked->get_future();
        std::thread([checked, stamp = stamp, path = path] {
            checked->set_value({CheckFile(stamp, path), StampOf(path).Exists});
        }).detach();
        ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
        const auto [check, stamped] = answer.get();
        EXPECT_EQ(check, FileCheck::NotAFile);
        EXPECT_FALSE(stamped);
    }
}

}  // namespace
