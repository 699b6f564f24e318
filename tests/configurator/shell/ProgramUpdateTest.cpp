// The program update: the connection library ZoConnect against a temporary
// update source (a folder, a file: address, a small HTTP server on the
// loopback address) and the program's side of it (options menu part,
// notification 1045, the two questions, the apply).
#include "common/abi/ConnectOptions.h"
#include "common/abi/ConnectSettings.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/link/KroConnect.h"
#include "configurator/shell/MenuXml.h"
#include "configurator/shell/Options.h"
#include "configurator/shell/ProgramUpdate.h"
#include "platform/Web.h"
#include "platform/DialogHook.h"
#include "platform/WindowMessages.h"
#include "support/FakeKernel.h"
#include "support/TestSupport.h"
#include "support/TrickleServer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;
using test::cp;
using test::readBytes;
using test::utf;
using test::writeBytes;

// Zero-fills the whole field first, then copies at most N-1 bytes, so the last byte always stays a
// terminator; for example, a ten-character text put into a char[8] field keeps its first seven
// characters and a zero.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
// Reads a fixed field back up to its first zero byte, or all N bytes when there is none, so an
// unterminated field is never read past its end.
template <size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Returns a fresh copy of the library's current settings. ConnectOptionsPtr must already be bound
// by LoadConnectLibrary or StartConnectSession, since it is dereferenced unchecked. The tests
// change settings as get, edit the copy, then SetSettings.
TConnectSettings settings() {
    TConnectSettings s{};
    ConnectOptionsPtr->GetSettings(&s);
    return s;
}

// Creates any missing parent folders before writing, so nested paths such as System/Thing.so need
// a single call.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    writeBytes(path.string(), bytes);
}

// An update source folder: update.xml with the entries given and the files below <entry>/.
struct Source {
    test::TempDir dir;
    // Wraps the given entry elements in the declaration and the UPDATE root and writes them as
    // update.xml at the source root; each call replaces the whole list.
    void list(const std::string& entries) {
        writeFile(dir.path() / "update.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UPDATE>" + entries + "</UPDATE>");
    }
    // Paths are relative to the source root, so the caller includes the entry folder: the file
    // System\Thing.so of entry Configurator is written as Configurator/System/Thing.so.
    void file(const std::string& relative, const std::string& bytes) { writeFile(dir.path() / relative, bytes); }
};

// The notices the library posts, counted by a window of the test's own.
struct NoticeWindow {
    QObject receiver;
    int notices = 0;
    intptr_t lastKind = 0;
    // Registered from a default member initializer, which relies on receiver being declared above
    // token and so constructed first. Only kConnectNotifyMessage is counted, and its second
    // argument is kept as the kind of the last notice.
    uint32_t token = platform::RegisterMessageWindow(&receiver, [this](uint32_t message, intptr_t kind, intptr_t) {
        if (message == kConnectNotifyMessage) {
            ++notices;
            lastKind = kind;
        }
    });
    // Compares with an absolute count, so callers pass the count seen before the operation plus
    // one; returns false after 20 s without it.
    bool waitFor(int count) {
        return QTest::qWaitFor([&] { return notices >= count; }, 20000);
    }
};

// The real library bound from the program folder, with its settings pointed
// at a temporary program folder and a source.
class Library : public ::testing::Test {
protected:
    // Binds the real library from the build's System folder, then points WindowHandle at the
    // test's own window so every notice lands in NoticeWindow. The update folder is given with a
    // backslash, the same form the program sends in SessionHandsTheLibraryTheProgramsSettings,
    // while the checks read the results under program/Update.
    void SetUp() override {
        LoadConnectLibrary(std::string(ZO_PROGRAM_DIR) + "/System", nullptr, nullptr, nullptr);
        ASSERT_NE(ConnectOptionsPtr, nullptr);
        TConnectSettings s = settings();
        s.WindowHandle = window.token;
        put(s.UpdateSource, source.dir.str());
        put(s.ProgramFolder, program.str());
        put(s.UpdateFolder, program.str() + "\\Update");
        put(s.TargetName, "Configurator");
        // Starts with AskDownload 1, under which run only checks;
        // CheckTellsOfANewVersionAndWritesTheUpdateList shows that nothing is downloaded then.
        s.AskDownload = 1;
        ConnectOptionsPtr->SetSettings(&s);
    }
    // Unloading after each test means the next SetUp binds the library again and sets every field
    // it relies on.
    void TearDown() override { UnloadConnectLibrary(nullptr); }

    // One operation; true when its notice came.
    bool run(bool askDownload, const std::string& target = "Configurator") {
        TConnectSettings s = settings();
        s.AskDownload = askDownload ? 1 : 0;
        put(s.TargetName, target);
        ConnectOptionsPtr->SetSettings(&s);
        const int before = window.notices;
        ConnectOptionsPtr->StartDownload();
        return window.waitFor(before + 1);
    }
    // Passes the target and both folders straight to the library and returns its kApply result
    // code unchanged.
    int32_t apply(const std::string& target = "Configurator") {
        return ConnectOptionsPtr->ApplyUpdate(target.c_str(), program.str().c_str(),
                                              (program.str() + "\\Update").c_str());
    }
    std::string prog(const std::string& relative) const { return (program.path() / relative).string(); }

    // XDG_CONFIG_HOME points at a temporary folder for the fixture's life. Being declared after
    // configDir, it is restored before that folder is removed.
    test::TempDir configDir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", configDir.str()};
    Source source;
    test::TempDir program;
    NoticeWindow window;
};

// The list has two entries. GetUpdateEntryName with index 1 yields the second entry, Library, so
// the index counts from zero.
TEST_F(Library, CheckTellsOfANewVersionAndWritesTheUpdateList) {
    source.list(R"(<Configurator IM="Orvanta Configurator" VERSION="2" INFO="Версия 2"/><Library IM="Библиотека" VERSION="1"/>)");
    ASSERT_TRUE(run(true));
    // The kind of a finished operation is kConnectOperationEnded, whether it offered anything or
    // not.
    EXPECT_EQ(window.lastKind, kConnectOperationEnded);
    TConnectSettings s = settings();
    EXPECT_EQ(ZO_FIELD(s, ConnectError), 0);
    EXPECT_NE(ZO_FIELD(s, UpdateAvailable1), 0);
    EXPECT_EQ(utf(text(s.UpdateInfo)), "Версия 2");
    EXPECT_EQ(ZO_FIELD(s, UpdateReady), 0);
    // The list the menus read is the source's, under the one name update.xml.
    EXPECT_EQ(readBytes(prog("Update/update.xml")), readBytes(source.dir.file("update.xml")));
    std::string name;
    EXPECT_EQ(GetUpdateEntryName(program.str() + "\\Update\\update.xml", 1, &name), kMenuXmlOk);
    EXPECT_EQ(name, "Library");
    EXPECT_FALSE(fs::exists(prog("Update/Configurator"))) << "a check downloads nothing";
}

// The lines the library logs (from its worker thread), as it wrote them.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;
// A null text is kept as an empty line; the second argument is ignored.
void keepLine(const char* text, uint8_t) {
    const std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(text ? text : "");
}

TEST_F(Library, NoSourceIsNoConnection) {
    TConnectSettings s = settings();
    // A subfolder that does not exist, so the list cannot be read and the check must end with
    // ConnectError set.
    const std::string gone = (source.dir.path() / "gone").string();
    put(s.UpdateSource, gone);
    ConnectOptionsPtr->SetSettings(&s);
    g_lines.clear();
    // The hook is set only around this one run and cleared after, so no later test writes into
    // g_lines.
    ConnectOptionsPtr->Log = keepLine;
    ASSERT_TRUE(run(true));
    ConnectOptionsPtr->Log = nullptr;
    EXPECT_NE(ZO_FIELD(settings(), ConnectError), 0);
    EXPECT_EQ(ZO_FIELD(settings(), UpdateAvailable1), 0);
    // Told in Russian, in Windows-1251 as every library logs.
    const std::lock_guard lock(g_linesMutex);
    EXPECT_EQ(g_lines, std::vector<std::string>{cp("Не получен список обновлений из \"" + gone + "\"")});
}

TEST_F(Library, AppliedUpdateReplacesFilesByRenameAndIsNotOfferedAgain) {
    source.list(R"(<Configurator VERSION="7" INFO="i"><FILE NAME="System\Thing.so"/><FILE NAME="Struct/Fresh" EXEC="1"/></Configurator>)");
    source.file("Configurator/System/Thing.so", "new thing");
    source.file("Configurator/Struct/Fresh", "fresh");
    writeFile(prog("System/Thing.so"), "old thing");
    ::chmod(prog("System/Thing.so").c_str(), 0750);
    // A loaded library holds its file open: it must keep reading the old bytes.
    const int held = ::open(prog("System/Thing.so").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);

    ASSERT_TRUE(run(false));
    // The download stages the files and reports UpdateReady 1, yet the program file still holds
    // its old bytes.
    EXPECT_EQ(ZO_FIELD(settings(), UpdateReady), 1);
    EXPECT_EQ(readBytes(prog("System/Thing.so")), "old thing") << "a download touches only the update folder";
    ASSERT_EQ(apply(), kApplyOk);

    EXPECT_EQ(readBytes(prog("System/Thing.so")), "new thing");
    EXPECT_EQ(readBytes(prog("Struct/Fresh")), "fresh");
    // Thing.so keeps 0750 from the old file, while Fresh, which is new and marked EXEC="1", gets
    // 0755.
    struct stat st {};
    ASSERT_EQ(::stat(prog("System/Thing.so").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u) << "the replaced file keeps its rights";
    ASSERT_EQ(::stat(prog("Struct/Fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    char old[16] = {};
    // Reading through the descriptor opened before the apply still returns the 9 bytes "old
    // thing". By POSIX rules this holds only if the new file took over the path by rename instead
    // of the old file being rewritten in place.
    EXPECT_EQ(::pread(held, old, sizeof old - 1, 0), 9);
    EXPECT_STREQ(old, "old thing");
    ::close(held);
    EXPECT_EQ(test::filesIn(prog("System")), std::vector<std::string>{"Thing.so"}) << "no old copy left";
    EXPECT_FALSE(fs::exists(prog("Update/Configurator"))) << "the staged files are gone";
    EXPECT_EQ(ZO_FIELD(settings(), UpdateReady), 0);

    // A second check after the apply offers nothing, and with nothing staged a further apply
    // reports kApplyNothingStaged.
    ASSERT_TRUE(run(true));
    EXPECT_EQ(ZO_FIELD(settings(), UpdateAvailable1), 0) << "the version applied is not offered again";
    EXPECT_EQ(apply(), kApplyNothingStaged);
}

TEST_F(Library, FailedApplyRestoresWhatItMoved) {
    // a.txt comes first in the list, so it has already been moved when locked/b.txt, in a folder
    // made read-only, fails.
    source.list(R"(<Configurator VERSION="3"><FILE NAME="a.txt"/><FILE NAME="locked/b.txt"/></Configurator>)");
    source.file("Configurator/a.txt", "new a");
    source.file("Configurator/locked/b.txt", "new b");
    writeFile(prog("a.txt"), "old a");
    writeFile(prog("locked/b.txt"), "old b");
    ASSERT_TRUE(run(false));
    ASSERT_EQ(ZO_FIELD(settings(), UpdateReady), 1);
    // The lambda gives 0 only when the apply ends with kApplyFailed; a result of 99 from the
    // helper means the read-only folder had no effect and the test is skipped.
    const int code = test::RunWithReadOnlyFolder(prog("locked"), [&] { return apply() == kApplyFailed ? 0 : 1; });
    if (code == 99) GTEST_SKIP() << "file permissions do not hold here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(prog("a.txt")), "old a") << "the first file, already moved, has its old contents back";
    EXPECT_EQ(readBytes(prog("locked/b.txt")), "old b");
    // No copies of the old files are left beside the restored ones in either folder.
    EXPECT_EQ(test::filesIn(program.str()), (std::vector<std::string>{"Update", "a.txt", "locked"}));
    EXPECT_EQ(test::filesIn(prog("locked")), std::vector<std::string>{"b.txt"});
    EXPECT_TRUE(fs::exists(prog("Update/Configurator/.manifest"))) << "the download stays for another try";
    // The staged download is kept, so once the folder is writable again the same files apply
    // without downloading them anew.
    EXPECT_EQ(apply(), kApplyOk);
    EXPECT_EQ(readBytes(prog("locked/b.txt")), "new b");
}

TEST_F(Library, EntriesNamingPathsOutsideOrLinksAreRefused) {
    fs::create_directories(source.dir.path() / "Configurator");
    // link.so is a symbolic link inside the entry's source folder, pointing at update.xml.
    fs::create_symlink(source.dir.file("update.xml"), source.dir.path() / "Configurator" / "link.so");
    const struct {
        const char* file;
    } cases[] = {{"../escape.txt"}, {"/tmp/absolute.txt"}, {"a/../../escape.txt"}, {"link.so"}, {""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        source.list(std::string(R"(<Configurator VERSION="9"><FILE NAME=")") + c.file + R"("/></Configurator>)");
        ASSERT_TRUE(run(false));
        EXPECT_EQ(ZO_FIELD(settings(), UpdateReady), 0);
        EXPECT_EQ(ZO_FIELD(settings(), LastError), -2);
        EXPECT_FALSE(fs::exists(prog("Update/Configurator")));
        EXPECT_EQ(apply(), kApplyNothingStaged);
    }
    // None of the escaping names left a file beside the program folder.
    EXPECT_FALSE(fs::exists(program.path().parent_path() / "escape.txt"));
    // A target name that is no plain name is not worked on either.
    source.list(R"(<Configurator VERSION="9"/>)");
    // A target with a parent step is neither offered nor applied, though the list has an entry
    // named Configurator.
    ASSERT_TRUE(run(true, "../Configurator"));
    EXPECT_EQ(ZO_FIELD(settings(), UpdateAvailable1), 0);
    EXPECT_EQ(apply("../Configurator"), kApplyNothingStaged);
}

TEST_F(Library, ProgramFileInTheWayAsAFolderOrLinkIsRefusedBeforeAnythingMoves) {
    source.list(R"(<Configurator VERSION="4"><FILE NAME="a.txt"/><FILE NAME="b.txt"/></Configurator>)");
    source.file("Configurator/a.txt", "new a");
    source.file("Configurator/b.txt", "new b");
    writeFile(prog("a.txt"), "old a");
    writeFile(prog("elsewhere.txt"), "not ours");
    // b.txt is a symbolic link to a file the update does not own.
    fs::create_symlink(prog("elsewhere.txt"), prog("b.txt"));
    ASSERT_TRUE(run(false));
    // The refusal comes before anything moves: a.txt, listed ahead of the link, keeps its old
    // contents.
    EXPECT_EQ(apply(), kApplyRefused);
    EXPECT_EQ(readBytes(prog("a.txt")), "old a");
    EXPECT_EQ(readBytes(prog("elsewhere.txt")), "not ours");
    EXPECT_TRUE(fs::is_symlink(prog("b.txt")));
}

TEST_F(Library, FileAddressIsASourceToo) {
    source.list(R"(<Configurator VERSION="5" INFO="five"/>)");
    TConnectSettings s = settings();
    // QUrl::fromLocalFile turns the folder path into a file: URL string, the second form of a
    // local source.
    put(s.UpdateSource, QUrl::fromLocalFile(QString::fromStdString(source.dir.str())).toString().toStdString());
    ConnectOptionsPtr->SetSettings(&s);
    ASSERT_TRUE(run(true));
    EXPECT_NE(ZO_FIELD(settings(), UpdateAvailable1), 0);
    EXPECT_EQ(text(settings().UpdateInfo), "five");
}

// A small HTTP/1.0 server on the loopback address serving fixed files.
class LoopbackServer {
public:
    // files maps each request path to the body served for it; requests records every path asked
    // for, in arrival order.
    std::map<std::string, std::string> files;
    QStringList requests;
    LoopbackServer() {
        // Each accepted socket answers from its readyRead and deletes itself with deleteLater once
        // disconnected.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 makes the system choose a free port, which address() then reads back through
        // serverPort.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/updates"; }

private:
    // Collects bytes per socket until the blank line that ends the headers, so a request split
    // over several reads is answered once. The path is the second space-separated token, so "GET
    // /updates/update.xml HTTP/1.1" yields "/updates/update.xml". Unknown paths get a 404 with an
    // empty body, and the socket is closed after each reply.
    void answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QByteArray path = request.split(' ').value(1);
        pending_.remove(socket);
        requests << QString::fromLatin1(path);
        const auto it = files.find(path.toStdString());
        QByteArray reply;
        if (it == files.end()) {
            reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        } else {
            reply = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(qsizetype(it->second.size())) +
                    "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(it->second);
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    // Partial requests keyed by socket, each dropped once its reply is written.
    QMap<QTcpSocket*, QByteArray> pending_;
};

TEST_F(Library, HttpSourceOnTheLoopbackServesCheckAndDownload) {
    LoopbackServer http;
    http.files["/updates/update.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><UPDATE><Device VERSION="2" INFO="Новое описание"><FILE NAME="Device/plc.xml"/></Device></UPDATE>)";
    // A file's URL is the source address, then the entry name, then the file's own name: entry
    // Device with file Device/plc.xml becomes /updates/Device/Device/plc.xml.
    http.files["/updates/Device/Device/plc.xml"] = "<DEVICE/>";
    TConnectSettings s = settings();
    put(s.UpdateSource, http.address());
    ConnectOptionsPtr->SetSettings(&s);
    ASSERT_TRUE(run(true, "Device"));
    EXPECT_EQ(ZO_FIELD(settings(), ConnectError), 0);
    EXPECT_NE(ZO_FIELD(settings(), UpdateAvailable1), 0);
    EXPECT_EQ(utf(text(settings().UpdateInfo)), "Новое описание");
    ASSERT_TRUE(run(false, "Device"));
    EXPECT_EQ(ZO_FIELD(settings(), UpdateReady), 1);
    // The check fetches the list once, and the download fetches it again before the file, which
    // makes three requests in all.
    EXPECT_EQ(http.requests, (QStringList{"/updates/update.xml", "/updates/update.xml", "/updates/Device/Device/plc.xml"}));
    ASSERT_EQ(apply("Device"), kApplyOk);
    EXPECT_EQ(readBytes(prog("Device/plc.xml")), "<DEVICE/>");

    // A file the server does not have ends the download without a staged update.
    http.files["/updates/update.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><UPDATE><Device VERSION="3"><FILE NAME="missing.xml"/></Device></UPDATE>)";
    // The missing file yields a 404. The download ends unstaged, but ConnectError stays 0, so a
    // missing file is not counted as having no connection.
    ASSERT_TRUE(run(false, "Device"));
    EXPECT_EQ(ZO_FIELD(settings(), UpdateReady), 0);
    EXPECT_EQ(ZO_FIELD(settings(), ConnectError), 0);
}

// A download from a source that sends one byte a second (so the transfer
// timeout never runs out) does not hold the program's end: unloading the
// library, as the program's end does, cancels it at once, and nothing is left
// staged as ready.
TEST_F(Library, UnloadingCancelsASlowDownloadAtOnce) {
    test::TrickleServer http(std::map<std::string, std::string>{{"/update.xml",
                               "HTTP/1.0 200 OK\r\n\r\n<?xml version=\"1.0\"?><UPDATE><Configurator VERSION=\"2\">"
                               "<FILE NAME=\"Configurator\"/></Configurator></UPDATE>"}});
    TConnectSettings s = settings();
    put(s.UpdateSource, http.Address());
    s.AskDownload = 0;
    ConnectOptionsPtr->SetSettings(&s);
    ConnectOptionsPtr->StartDownload();
    // Waits for the first trickled byte, so the unload below happens mid-transfer and not before
    // the request is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.TrickledBytes() >= 1; }, 10000)) << "the download is under way";
    const auto start = std::chrono::steady_clock::now();
    UnloadConnectLibrary(nullptr);
    // Unloading must return in under 3 s, although the trickling source would keep the transfer
    // alive far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(fs::exists(prog("Update/Configurator/.manifest")));
}

// The program's end while an update check trickles in, in a process of its
// own whose only user of Qt Network is the library: the end cancels the
// transfer, and the application object ends after the library is gone
// without calling into what was unloaded with it.
TEST(ConnectEnd, AProgramEndingDuringASlowCheckEndsAtOnceAndWhole) {
    // A byte every 200 ms: the first is sent well within the tool's 1.5 s.
    test::TrickleServer http({}, std::chrono::milliseconds(200));
    test::TempDir program;
    const std::string tool = std::string(ZO_TOOLS_DIR) + "/connectend";
    const std::string library = std::string(ZO_PROGRAM_DIR) + "/System/ZoConnect.so";
    const std::string address = http.Address();
    const std::string folder = program.str();
    char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(library.c_str()),
                    const_cast<char*>(address.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Runs the tool as a child with the library, the source address and a program folder as
    // arguments, passing on this process's environment through environ.
    ASSERT_EQ(::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    // Polls without blocking every 20 ms. After 40 s the child is killed and reaped, so a hang
    // shows up as a failed test and not as a test run that never ends.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(40)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(http.TrickledBytes(), 1) << "the check was under way";
    // A child ended by a signal, the 40 s kill included, fails here and reports the signal number.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The limit leaves room for the tool's 1.5 s of checking plus the end itself.
    EXPECT_LT(took, std::chrono::seconds(6)) << "1.5 s of checking, then the end";
}

// ---------------------------------------------------------------------------------------------
// The program's side

// Answers the update questions in turn and records them (title, text).
class Answers {
public:
    // Indexed by how many dialogs have been seen so far. With buttons {"Yes"}, the first dialog
    // gets Yes and a second, where seen.size() is 2, gets No.
    std::vector<const char*> buttons;  // "Yes" / "No" in order; then "No"
    std::vector<std::pair<QString, QString>> seen;
    std::function<void()> whileOpen;
    Answers() {
        // Installs its own dialog runner and keeps the one it replaced; the destructor puts that
        // one back.
        previous_ = platform::setDialogRunner([this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            // Records each dialog's title, and the text only for a QMessageBox; other dialogs
            // record an empty text.
            seen.emplace_back(dialog.windowTitle(), box ? box->text() : QString());
            // whileOpen runs before the button is clicked, so the test can act while the question
            // is still open.
            if (whileOpen) whileOpen();
            const char* button = seen.size() <= buttons.size() ? buttons[seen.size() - 1] : "No";
            // The button is found by its object name, Yes or No, and clicked; the dialog's result
            // is what the program then sees.
            dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return dialog.result();
        });
    }
    ~Answers() { platform::setDialogRunner(previous_); }

private:
    platform::DialogRunner previous_;
};

class Program : public ::testing::Test {
protected:
    // The fake kernel supplies the program folder. The Update option block is zeroed so
    // storedUpdateTime starts at 0.0. The update source is set only after StartConnectSession,
    // once the library is bound.
    void SetUp() override {
        fake.setText("GetProgramFolder", program.str());
        kernel.SetRecord(&fake.record());
        std::memset(ProgramOptionBlocks().Update, 0, sizeof ProgramOptionBlocks().Update);
        // The status callback records each status text as "panel:text", for example "3:" followed
        // by the text.
        update = std::make_unique<TProgramUpdate>(kernel, [this](int panel, const QString& text) {
            statusTexts << QString::number(panel) + ":" + text;
        });
        ASSERT_TRUE(update->StartConnectSession());
        TConnectSettings s = settings();
        put(s.UpdateSource, source.dir.str());
        ConnectOptionsPtr->SetSettings(&s);
    }
    void TearDown() override {
        update.reset();
        UnloadConnectLibrary(nullptr);
    }
    double storedUpdateTime() const {
        double days = 0;
        // Reads the 8-byte double that starts at offset 8 of the Update option block;
        // FullUpdateAsksTwiceAppliesAndStoresTheTime compares it with DaysSince1899.
        std::memcpy(&days, ProgramOptionBlocks().Update + 8, sizeof days);
        return days;
    }
    // Runs the program's click and the notices that follow until the questions
    // are answered, then until every event posted by then (the library's notices
    // among them) and every event their handling posted has been handled: a
    // notice after the last question is handled too.
    void waitForQuestions(const Answers& answers, size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.seen.size() >= count; }, 20000));
        // The calls chain: each mark posts the next while rounds is below 3, so exactly three
        // queued calls run, each behind whatever was queued before it.
        constexpr int kRounds = 3;
        int rounds = 0;
        std::function<void()> mark = [&] {
            if (++rounds < kRounds) QMetaObject::invokeMethod(qApp, mark, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(qApp, mark, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rounds == kRounds; }, 20000));
    }

    test::TempDir configDir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", configDir.str()};
    test::ScopedCurrentDir here{ZO_PROGRAM_DIR};
    test::FakeKernel fake;
    TProjectSession kernel;
    Source source;
    test::TempDir program;
    test::UiRecorder ui;
    QStringList statusTexts;
    std::unique_ptr<TProgramUpdate> update;
};

TEST_F(Program, SessionHandsTheLibraryTheProgramsSettings) {
    // The proxy is written into the program's Connect options, and the session is restarted so the
    // library receives it.
    std::strcpy(ProgramOptionBlocks().Connect.ProxyServer, "proxy.local");
    UnloadConnectLibrary(nullptr);
    ASSERT_TRUE(update->StartConnectSession());
    const TConnectSettings s = settings();
    EXPECT_EQ(ZO_FIELD(s, WindowHandle), update->WindowToken());
    EXPECT_EQ(ZO_FIELD(s, NotifyMessage), 1045u);
    EXPECT_EQ(text(s.ProgramFolder), program.str());
    EXPECT_EQ(text(s.UpdateFolder), program.str() + "\\Update");
    EXPECT_EQ(text(s.TargetName), "Configurator");
    EXPECT_EQ(ZO_FIELD(s, AskDownload), 1);
    EXPECT_EQ(text(s.Proxy.ProxyServer), "proxy.local");
    // The option blocks are global, so the Connect block is zeroed again before any other test
    // sees this proxy.
    std::memset(&ProgramOptionBlocks().Connect, 0, sizeof ProgramOptionBlocks().Connect);

    // Without a kernel the folders sent are empty.
    UnloadConnectLibrary(nullptr);
    // With no kernel record, the session still binds the library but sends empty folders.
    kernel.SetRecord(nullptr);
    ASSERT_TRUE(update->StartConnectSession());
    EXPECT_EQ(text(settings().ProgramFolder), "");
    EXPECT_EQ(text(settings().UpdateFolder), "");
}

TEST_F(Program, FullUpdateAsksTwiceAppliesAndStoresTheTime) {
    source.list(R"(<Configurator VERSION="2" INFO="Исправления"><FILE NAME="System/Thing.so"/></Configurator>)");
    source.file("Configurator/System/Thing.so", "new");
    writeFile(program.path() / "System" / "Thing.so", "old");
    Answers answers;
    answers.buttons = {"Yes", "Yes"};
    // Taken before the click, so the stored time must lie within one minute, 1/24/60 of a day,
    // after it.
    const std::time_t before = std::time(nullptr);
    update->UpdateConfiguratorClick();
    waitForQuestions(answers, 2);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].first, "Загрузить обновление программы?");
    EXPECT_EQ(answers.seen[0].second, "Доступно обновление \"Configurator\"\n\rИсправления\n\rзагрузить обновление?");
    EXPECT_EQ(answers.seen[1].first, "Применить обновление программы?");
    EXPECT_EQ(answers.seen[1].second, "Исправления\n\rприменить обновление?");
    EXPECT_EQ(readBytes((program.path() / "System" / "Thing.so").string()), "new");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Обновление программы будут\n\rдоступны после перезапуска\n\rпрограммы.");
    EXPECT_NEAR(storedUpdateTime(), DaysSince1899(before), 1.0 / 24 / 60);
}

TEST_F(Program, AnsweredNoIsOfferedAgainAndASecondNoticeDoesNotStackAQuestion) {
    source.list(R"(<Configurator VERSION="2" INFO="x"/>)");
    Answers answers;
    answers.buttons = {"No", "No"};
    int posted = 0;
    // On the first question only, another operation-ended notice is posted and handled while the
    // question is still open; the test expects it not to raise a second question.
    answers.whileOpen = [&] {
        // Another notice while the question is open: handled, but not asked.
        if (posted++ == 0) {
            platform::PostWindowMessage(update->WindowToken(), kConnectNotifyMessage, kConnectOperationEnded, 0);
            QCoreApplication::processEvents();
        }
    };
    update->UpdateConfiguratorClick();
    waitForQuestions(answers, 1);
    EXPECT_EQ(answers.seen.size(), 1u);
    // After No, AskDownload is still 1, so no download was started.
    EXPECT_EQ(ZO_FIELD(settings(), AskDownload), 1) << "No downloads nothing";
    update->UpdateConfiguratorClick();
    waitForQuestions(answers, 2);
    EXPECT_EQ(answers.seen.size(), 2u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(storedUpdateTime(), 0.0);
}

TEST_F(Program, ReadyUpdateGoesStraightToTheApplyQuestionAndAFailureStoresNothing) {
    // Staged by a download the library reports as ready, then the program
    // folder file made a folder, so the apply cannot put it in place.
    source.list(R"(<Configurator VERSION="2" INFO="y"><FILE NAME="Thing"/></Configurator>)");
    source.file("Configurator/Thing", "new");
    TConnectSettings s = settings();
    // With AskDownload 0 the library downloads without the first question, and the program goes
    // straight to the apply question.
    s.AskDownload = 0;
    ConnectOptionsPtr->SetSettings(&s);
    Answers answers;
    answers.buttons = {"Yes"};
    // The program's Thing is a folder with content, so the staged file cannot take its place and
    // the folder must survive the failed apply.
    fs::create_directories(program.path() / "Thing" / "inside");
    ConnectOptionsPtr->StartDownload();
    waitForQuestions(answers, 1);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].first, "Применить обновление программы?");
    EXPECT_TRUE(fs::is_directory(program.path() / "Thing" / "inside"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Обновление \"Configurator\" не применено.");
    EXPECT_EQ(storedUpdateTime(), 0.0);
}

TEST_F(Program, NoConnectionShowsInTheStatusBar) {
    TConnectSettings s = settings();
    // An empty source cannot be reached; the program reports it only in status panel 3, with no
    // dialog, and ConnectState ends as 0.
    put(s.UpdateSource, "");
    ConnectOptionsPtr->SetSettings(&s);
    update->UpdateConfiguratorClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !statusTexts.isEmpty(); }, 20000));
    EXPECT_EQ(statusTexts, QStringList{"3:нет соеденения"});
    EXPECT_EQ(ZO_FIELD(settings(), ConnectState), 0);
}

TEST_F(Program, OptionsMenuPartFromTheUpdateListAndItemsKeepTheirEntry) {
    QMenu menu;
    update->AddUpdateMenu(&menu);
    // With no update list in the program folder, the menu gains one item only.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "Обновить Orvanta Configurator");

    writeFile(program.path() / "Update" / "update.xml",
              R"(<?xml version="1.0" encoding="UTF-8"?><UPDATE><Configurator IM="Программа"/><Library/></UPDATE>)");
    menu.clear();
    menu.addAction("Настройки");
    update->AddUpdateMenu(&menu);
    // The items are the existing Настройки, then a separator, the Обновить submenu and the
    // structure item, four in all.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    QMenu* updates = menu.actions()[2]->menu();
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(menu.actions()[2]->text(), "Обновить");
    EXPECT_EQ(menu.actions()[3]->text(), "Структура обновления");
    ASSERT_EQ(updates->actions().size(), 2);
    // The submenu's second item is the list's second entry; with no IM attribute it is shown by
    // its element name, Library.
    EXPECT_EQ(updates->actions()[1]->text(), "Library");
    QStringList opened;
    // The URL opener is replaced so the structure item's request is recorded instead of opened; it
    // is reset right after the trigger.
    platform::SetUrlOpener([&opened](const QString& url) {
        opened << url;
        return true;
    });
    menu.actions()[3]->trigger();
    platform::SetUrlOpener({});
    // The structure item opens update.xml in the program's Update folder as a file: URL built with
    // slashes.
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(QString::fromStdString(program.str() + "/Update/update.xml")).toString()});

    // The list rewritten after the menu was built: the item still updates "Library".
    writeFile(program.path() / "Update" / "update.xml",
              R"(<?xml version="1.0" encoding="UTF-8"?><UPDATE><Other/><Configurator/></UPDATE>)");
    source.list(R"(<Library VERSION="1" INFO="lib"/>)");
    Answers answers;
    // The item was built from the old list, yet the question and TargetName name Library: each
    // item keeps its own entry name and does not look it up again in the list now on disk.
    updates->actions()[1]->trigger();
    waitForQuestions(answers, 1);
    EXPECT_EQ(text(settings().TargetName), "Library");
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].second, "Доступно обновление \"Library\"\n\rlib\n\rзагрузить обновление?");
}

TEST(WindowMessages, QueuedToTheWindowFromAnyThreadAndSwallowedOnceItIsGone) {
    auto* receiver = new QObject;
    std::vector<std::pair<uint32_t, intptr_t>> got;
    const uint32_t token = platform::RegisterMessageWindow(receiver, [&](uint32_t message, intptr_t wParam, intptr_t) {
        got.emplace_back(message, wParam);
    });
    ASSERT_NE(token, 0u);
    bool posted = false;
    // A message posted from another thread is accepted (true) but only queued to the receiver's
    // thread.
    std::thread worker([&] { posted = platform::PostWindowMessage(token, 1045, 1, 0); });
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(got.empty()) << "queued, not called on the posting thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, intptr_t>>{{1045u, 1}}));
    EXPECT_TRUE(platform::PostWindowMessage(token, 1045, 2, 0));
    // Deleting the receiver drops the message still queued for it, and later posts to its token
    // return false.
    delete receiver;
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(platform::PostWindowMessage(token, 1045, 3, 0));
}

TEST(DaysSince1899, CountsLocalDaysFromTheEpochOfTheDateType) {
    // TZ is UTC, and tzset applies it, so local days match the UTC arithmetic checked here.
    test::ScopedEnv tz("TZ", "UTC");
    tzset();
    EXPECT_DOUBLE_EQ(DaysSince1899(0), 25569.0);
    // 86400 + 43200 s is one and a half days past the epoch, so the count is 25569 + 1.5 =
    // 25570.5.
    EXPECT_DOUBLE_EQ(DaysSince1899(86400 + 43200), 25570.5);
    // TZ is cleared and tzset called again so later tests use the default zone.
    unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace zo::configurator
