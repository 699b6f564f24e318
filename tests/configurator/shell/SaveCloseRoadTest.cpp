// Saving and closing from the main window over a copy of the built program
// folder, as a user does: the unsaved-work check leaves the project file and
// the channel base as they were, a build alone is no work to save, another
// program's save over the project file (also one that overlaps this one's) is
// not replaced unasked, what is no file in the project file's place holds
// nothing up, and a SIGTERM or SIGHUP keeps unsaved work in a recovery copy of
// its own that the next open (or, from the private folder, the next start)
// offers to open.
#include "common/FolderLock.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/ProjectCommands.h"
#include "configurator/shell/StartUp.h"
#include "support/ProgramWindowTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Answer;

// How many sheets a project text holds.
size_t sheetsIn(const std::string& text) {
    const std::string sheet = test::cp("<Схема ");
    size_t n = 0;
    for (size_t at = text.find(sheet); at != std::string::npos; at = text.find(sheet, at + 1)) ++n;
    return n;
}

class SaveCloseRoad : public test::ProgramWindowTest {
protected:
    void start() {
        createProgram();
        form->show();
        form->FormShow();
        ASSERT_TRUE(form->Session().Bound());
    }
    std::string project() const { return program + "/Project/ExamplePLC.hc"; }
    std::string canals() const { return program + "/Struct/Canals.xml"; }
    // A project file's text with its first sheet's name prefixed.
    static std::string withFirstSheetPrefixed(std::string text, const std::string& prefix) {
        const std::string sheet = test::cp("<Схема Name=\"");
        text.insert(text.find(sheet) + sheet.size(), test::cp(prefix));
        return text;
    }
    // Another instance's save of the project file as it stands: its first
    // sheet renamed "Их …".
    std::string theirProject() const { return withFirstSheetPrefixed(test::readBytes(project()), "Их "); }

    // What a file is: its bytes and its modification time (absent: empty bytes).
    struct Kept {
        std::string bytes;
        fs::file_time_type time;
        bool operator==(const Kept&) const = default;
    };
    static Kept keptOf(const std::string& path) {
        if (!fs::exists(path)) return {};
        return {test::readBytes(path), fs::last_write_time(path)};
    }
    // The project saved once (so the channel base holds it), then both files
    // dated back, so that any rewrite shows in their times.
    void openSavedExample() {
        open(project());
        ASSERT_EQ(form->Session().Name(), "ExamplePLC");
        form->Action("SaveProject")->trigger();
        ASSERT_TRUE(fs::exists(canals()));
        const auto old = fs::last_write_time(project()) - std::chrono::hours(24 * 400);
        fs::last_write_time(project(), old);
        fs::last_write_time(canals(), old);
    }
};

// The unsaved-work check of every closing route writes neither the project
// file nor the channel base: not when nothing was edited, not when the
// answer is "Нет".
TEST_F(SaveCloseRoad, ClosingKeepsTheProjectFileAndTheChannelBaseAsTheyWere) {
    struct Route {
        const char* name;
        std::function<void(TMainForm&)> close;
        std::function<bool(TMainForm&)> closed;
    };
    const Route routes[] = {
        {"Закрыть проект", [](TMainForm& f) { f.Action("CloseProject")->trigger(); },
         [](TMainForm& f) { return !f.Session().IsOpen(); }},
        {"the main window closed", [](TMainForm& f) { f.close(); }, [](TMainForm& f) { return !f.isVisible(); }},
    };
    for (const Route& route : routes) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(route.name) + (edited ? ", a sheet added, answered No" : ", nothing edited"));
            start();
            openSavedExample();
            const Kept file = keptOf(project());
            const Kept base = keptOf(canals());
            if (edited) form->Action("ProjectAddList")->trigger();
            ui.questions.clear();
            ui.answer = Answer::No;
            route.close(*form);
            EXPECT_EQ(ui.questions.size(), edited ? 1u : 0u);
            EXPECT_TRUE(route.closed(*form));
            EXPECT_TRUE(keptOf(project()) == file);
            EXPECT_TRUE(keptOf(canals()) == base);
            form.reset();
        }
    }
}

// A build recomputes the connection chains and clears the selection: that is no work to save.
TEST_F(SaveCloseRoad, ABuildAloneLeavesNothingToSave) {
    for (const char* name : {"ExamplePLC", "AvrDemo"}) {
        SCOPED_TRACE(name);
        start();
        const std::string file = program + "/Project/" + name + ".hc";
        open(file);
        ASSERT_EQ(form->Session().Name().toStdString(), name);
        const Kept before = keptOf(file);
        form->Action("ProjectUpload")->trigger();

        EXPECT_NE(log().find(std::string("Проект \"") + name + "\" успешно собран."), std::string::npos) << log();
        ui.questions.clear();
        ui.answer = Answer::Yes;
        form->Action("CloseProject")->trigger();
        EXPECT_TRUE(ui.questions.empty()) << ui.questions.front();
        EXPECT_TRUE(keptOf(file) == before);
        form.reset();
    }
}

// Another instance saved over the project file after this one opened it:
// "Схранить проект" and the close question's "Да" ask before replacing it
// (replace, save elsewhere, cancel).
TEST_F(SaveCloseRoad, AnotherProgramsSaveOverTheProjectFileIsNotReplacedUnasked) {
    start();
    open(project());
    form->Action("ProjectAddList")->trigger();
    // The other instance's save: the same project with a sheet of its own.
    const std::string theirs = theirProject();
    test::writeBytes(project(), theirs);

    // Cancel at the save: their file stays.
    ui.answers = {Answer::Cancel};
    form->Action("SaveProject")->trigger();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("изменен другой программой"), std::string::npos) << ui.questions[0];
    EXPECT_EQ(test::readBytes(project()), theirs);

    // The close question's "Да", then Cancel at the conflict: the project stays open, their file too.
    ui.questions.clear();
    ui.answers = {Answer::Yes, Answer::Cancel};
    form->Action("CloseProject")->trigger();
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_TRUE(form->Session().IsOpen());
    EXPECT_EQ(test::readBytes(project()), theirs);

    // "Нет" at the conflict saves elsewhere through the save-as chooser.
    const std::string elsewhere = program + "/Project/Mine.hc";
    {
        test::ScopedDialogRunner r(test::chooseFile(elsewhere));
        ui.answers = {Answer::No};
        form->Action("SaveProject")->trigger();
    }
    EXPECT_EQ(test::readBytes(project()), theirs);
    ASSERT_TRUE(fs::exists(elsewhere));
    EXPECT_EQ(sheetsIn(test::readBytes(elsewhere)), sheetsIn(theirs) + 1);
    EXPECT_EQ(form->Session().FilePath().toStdString(), elsewhere);

    // Saved here, the file is this instance's: the next save asks nothing.
    ui.questions.clear();
    form->Action("ProjectAddList")->trigger();
    form->Action("SaveProject")->trigger();
    EXPECT_TRUE(ui.questions.empty());

    // "Да" at the conflict replaces their file.
    std::string again = test::readBytes(elsewhere);
    again += "\n";
    test::writeBytes(elsewhere, again);
    form->Action("ProjectAddList")->trigger();
    ui.answers = {Answer::Yes};
    form->Action("SaveProject")->trigger();
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(test::readBytes(elsewhere), again);
    EXPECT_EQ(log().find("Сбой"), std::string::npos) << log();
}

// A copy that cannot be opened (Да to a broken copy) is reported, and the
// project opens from its file all the same, by the open command and from the
// command line.
TEST_F(SaveCloseRoad, ACopyThatCannotBeOpenedLeavesTheProjectToOpenFromItsFile) {
    const struct {
        const char* route;
        std::function<void()> open;
    } routes[] = {
        {"the open command", [this] {
             start();
             open(project());
         }},
        {"the command line", [this] {
             createProgram();
             form->SetCommandLineProject(QString::fromStdString(program + "/Project/ExamplePLC.hc"));
             form->show();
             form->FormShow();
         }},
    };
    const std::string copy = project() + ".recovery";
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        test::writeBytes(copy, "not a project");
        ui.questions.clear();
        ui.messages.clear();
        ui.answers = {Answer::Yes};
        route.open();
        ASSERT_EQ(ui.questions.size(), 1u);
        // The XML reader's own box, then the program's.
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages.back().find("Не удалось открыть копию \"" + copy + "\""), std::string::npos)
            << ui.messages.back();
        EXPECT_EQ(form->Session().FilePath().toStdString(), project());
        EXPECT_GT(form->Session().SheetCount(), 0);
        EXPECT_FALSE(form->Session().DiffersFromFile());
        EXPECT_TRUE(fs::exists(copy));
        form.reset();
    }
}

// The project file replaced by what has no end to read (a pipe nobody
// writes, a link to /dev/zero): "Схранить проект" comes back at once, says
// so in a box, and leaves what stands there as it is.
TEST_F(SaveCloseRoad, APipeOrADeviceInTheProjectFilesPlaceIsReportedNotWaitedFor) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> put;
        std::function<bool(const std::string&)> stays;
    } cases[] = {
        {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         [](const std::string& at) { return fs::is_fifo(fs::symlink_status(at)); }},
        {"a link to /dev/zero", [](const std::string& at) { fs::create_symlink("/dev/zero", at); },
         [](const std::string& at) { return fs::is_symlink(fs::symlink_status(at)) && fs::read_symlink(at) == "/dev/zero"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        open(project());
        ASSERT_EQ(form->Session().Name(), "ExamplePLC");
        form->Action("ProjectAddList")->trigger();
        fs::remove(project());
        c.put(project());
        ui.messages.clear();
        ui.questions.clear();
        // A save that waits or reads for good ends the tests here.
        ::alarm(60);
        const auto started = std::chrono::steady_clock::now();
        form->Action("SaveProject")->trigger();
        ::alarm(0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find("теперь не файл"), std::string::npos) << ui.messages[0];
        EXPECT_NE(ui.messages[0].find(project()), std::string::npos) << ui.messages[0];
        EXPECT_NE(log().find("теперь не файл"), std::string::npos);
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_TRUE(c.stays(project()));
        EXPECT_TRUE(form->Session().IsOpen());
        form.reset();
        fs::remove(project());
        fs::copy_file(std::string(ZO_PROGRAM_DIR) + "/Project/ExamplePLC.hc", project());
    }
}

// Another instance saves over the file while the first question is open.
class SavedOverWhileAsked : public test::UiRecorder {
public:
    explicit SavedOverWhileAsked(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
    Answer ask(const std::string& text, const std::string& caption, platform::Buttons buttons) override {
        if (auto meanwhile = std::exchange(meanwhile_, nullptr)) meanwhile();
        return UiRecorder::ask(text, caption, buttons);
    }

private:
    std::function<void()> meanwhile_;
};

// Another instance's save that overlaps this one's (it began first and puts
// its file in place while this one would be checking) is seen before this
// save replaces anything: the question comes, and their file stays.
TEST_F(SaveCloseRoad, AnOverlappingSaveOfAnotherInstanceIsNotReplacedUnasked) {
    start();
    open(project());
    form->Action("ProjectAddList")->trigger();
    const std::string theirs = theirProject();

    // The other instance: holds the folder as its save does, puts its file in
    // place by a rename a moment later, then lets go.
    std::promise<void> holding;
    std::thread other([&] {
        const FolderLock lock(project(), 5s);
        holding.set_value();
        std::this_thread::sleep_for(300ms);
        test::writeBytes(project() + ".theirs", theirs);
        fs::rename(project() + ".theirs", project());
    });
    holding.get_future().wait();
    ui.answers = {Answer::Cancel};
    form->Action("SaveProject")->trigger();
    other.join();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("изменен другой программой"), std::string::npos) << ui.questions[0];
    EXPECT_EQ(test::readBytes(project()), theirs);

    // Saved over again while the question was open: what was agreed to is
    // gone, so the question comes again.
    const std::string again = withFirstSheetPrefixed(theirs, "Снова ");
    {
        SavedOverWhileAsked asking([&] {
            test::writeBytes(project() + ".theirs", again);
            fs::rename(project() + ".theirs", project());
        });
        asking.answers = {Answer::Yes, Answer::Cancel};
        form->Action("SaveProject")->trigger();
        EXPECT_EQ(asking.questions.size(), 2u);
    }
    EXPECT_EQ(test::readBytes(project()), again);

    // Accepted after the question, their file is replaced.
    ui.questions.clear();
    ui.answers = {Answer::Yes};
    form->Action("SaveProject")->trigger();
    EXPECT_EQ(ui.questions.size(), 1u) << ui.questions.back();
    EXPECT_EQ(sheetsIn(test::readBytes(project())), sheetsIn(theirs) + 1);
    EXPECT_NE(test::readBytes(project()), theirs);
}

// Another instance that keeps saving into the folder past the wait (stopped,
// or on a very slow disk): the save gives up with a box, writing nothing.
TEST_F(SaveCloseRoad, ASaveIntoAFolderAnotherInstanceKeepsSavingIntoGivesUpWithABox) {
    start();
    open(project());
    form->Action("ProjectAddList")->trigger();
    const std::string before = test::readBytes(project());
    const FolderLock other(project(), 0ms);
    ASSERT_TRUE(other.Held());
    ui.messages.clear();
    form->Action("SaveProject")->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("сейчас сохраняет проект другая программа"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(test::readBytes(project()), before);
    EXPECT_TRUE(ui.questions.empty());
}

// No temporary folder to write in (TMPDIR missing or full): the unsaved-work
// question is answered in memory, so an unedited project is not taken for
// an edited one, and an edited one still is.
TEST_F(SaveCloseRoad, WithoutATemporaryFolderAnUneditedProjectHasNothingToSave) {
    // Missing, or a folder where not even root can make anything (as a full one).
    for (const std::string& temporary : {program + "/no such folder", std::string("/proc")}) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(temporary + (edited ? ", a sheet added" : ", nothing edited"));
            const test::ScopedEnv tmp("TMPDIR", temporary);
            start();
            open(project());
            ASSERT_EQ(form->Session().Name(), "ExamplePLC");
            if (edited) form->Action("ProjectAddList")->trigger();
            ui.questions.clear();
            ui.answer = Answer::No;
            form->Action("CloseProject")->trigger();
            EXPECT_EQ(ui.questions.size(), edited ? 1u : 0u);
            EXPECT_FALSE(form->Session().IsOpen());
            form.reset();
        }
    }
}

// A failed "Сохранить проект как" leaves the project as unedited as it was:
// closing it asks nothing.
TEST_F(SaveCloseRoad, AFailedSaveAsLeavesAnUneditedProjectUnedited) {
    start();
    open(project());
    ASSERT_EQ(form->Session().Name(), "ExamplePLC");
    // A name whose link leads into a folder that does not exist: the kernel cannot write there.
    const std::string away = program + "/Project/Away.hc";
    fs::create_symlink(program + "/No folder/Away.hc", away);
    ui.messages.clear();
    {
        test::ScopedDialogRunner r(test::chooseFile(away));
        form->Action("SaveProjectAs")->trigger();
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Не удалось сохранить проект"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(form->Session().FilePath().toStdString(), project());
    ui.questions.clear();
    ui.answer = Answer::Cancel;
    form->Action("CloseProject")->trigger();
    EXPECT_TRUE(ui.questions.empty()) << ui.questions.front();
    EXPECT_FALSE(form->Session().IsOpen());
}

// A copy in a private folder whose path the kernel cannot spell (under a
// home like /home/müller) opens as the project's unsaved work all the same,
// and its save retires it.
TEST_F(SaveCloseRoad, ACopyInAFolderTheKernelCannotSpellOpens) {
    const std::string state = dir.file("M\u00fcller/state");
    test::ScopedEnv home{"XDG_STATE_HOME", state};
    const fs::path folder = state + "/Configurator/recovery";
    const std::string copy = (folder / "ExamplePLC.hc.recovery").string();
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    fs::copy_file(project(), copy);
    test::writeBytes(copy + ".project", project());
    fs::last_write_time(project(), fs::last_write_time(copy) - std::chrono::hours(1));
    start();
    ui.answers = {Answer::Yes};
    open(project());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(form->Session().FilePath().toStdString(), project());
    EXPECT_GT(form->Session().SheetCount(), 0);
    EXPECT_NE(log().find("Открыты несохраненные изменения проекта"), std::string::npos) << log();
    form->Action("SaveProject")->trigger();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + ".project"));
}

// The program folder a test hands the fresh process it starts.
constexpr char kSharedProgramFolder[] = "ZO_TEST_SHARED_PROGRAM_FOLDER";

// Ended by a signal: the program working in a process started afresh for it
// (a forked one would inherit the painting threads of earlier tests without
// their threads), in this test's program folder.
class SignalEnd : public SaveCloseRoad {
protected:
    // The program folder of the test that started the process (its own in that test).
    std::string sharedProgram() {
        if (!std::getenv(kSharedProgramFolder)) ::setenv(kSharedProgramFolder, program.c_str(), 1);
        return std::getenv(kSharedProgramFolder);
    }
    void TearDown() override {
        for (const char* name : {kSharedProgramFolder, "ZO_TEST_PLANTED", "ZO_TEST_MOUNTED"}) ::unsetenv(name);
        SaveCloseRoad::TearDown();
    }
    // Opens file, adds sheets and is ended by sig: exit code 0 when the end asked nothing.
    void editAndEndBy(const std::string& file, int sheets, int sig) {
        endBy(sig, sheets, [this, file] {
            open(file);
            return form->Session().FilePath().toStdString() == file;
        });
    }
    // In a child: starts the program, opens a project by openProject (false:
    // exit code 10), adds sheets and is ended by sig; exit code 0 when the end asked nothing.
    void endBy(int sig, int sheets, const std::function<bool()>& openProject) {
        const std::string shared = sharedProgram();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                program = shared;
                start();
                if (!openProject()) ::_exit(10);
                for (int i = 0; i < sheets; ++i) form->Action("ProjectAddList")->trigger();
                InstallTerminateSignals();
                ui.questions.clear();
                ::kill(::getpid(), sig);
                QApplication::exec();
                form.reset();
                ::_exit(ui.questions.empty() ? 0 : 11);
            },
            ::testing::ExitedWithCode(0), "");
    }
    std::string privateFolder() const { return std::string(std::getenv("XDG_STATE_HOME")) + "/Configurator/recovery"; }
};

class SignalKindEnd : public SignalEnd, public ::testing::WithParamInterface<int> {};

// SIGTERM or SIGHUP with unsaved work: the work goes into a copy of its own
// beside the project, asking nothing, never through the link planted at the
// copy's first name, as private as the project; the next open offers to open
// it as the project's unsaved state, which "Сохранить проект" writes into the
// project file, and the copy is gone.
TEST_P(SignalKindEnd, UnsavedWorkIsKeptInACopyThatTheNextOpenOffersBack) {
    const std::string shared = sharedProgram();
    const std::string file = shared + "/Project/ExamplePLC.hc";
    const std::string planted = file + ".recovery";
    const std::string victim = shared + "/victim.txt";
    const std::string copy = file + ".2.recovery";
    if (!std::getenv("ZO_TEST_PLANTED")) {
        ::setenv("ZO_TEST_PLANTED", "1", 1);
        test::writeBytes(victim, "keep me\n");
        fs::create_symlink("../victim.txt", planted);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string before = test::readBytes(file);
    editAndEndBy(file, 1, GetParam());
    ::unsetenv("ZO_TEST_PLANTED");

    EXPECT_EQ(test::readBytes(file), before);
    EXPECT_EQ(test::readBytes(victim), "keep me\n");
    EXPECT_TRUE(fs::is_symlink(planted));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(copy)));
    EXPECT_EQ(sheetsIn(test::readBytes(copy)), sheetsIn(before) + 1);
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(log().find("записаны в \"" + copy + "\""), std::string::npos) << log();

    // The next open asks before the project opens; Да opens the copy's work
    // as the project's, unsaved; the file is written only by the save.
    start();
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    open(file);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("Найдена копия несохраненных изменений"), std::string::npos) << ui.questions[0];
    EXPECT_NE(ui.questions[0].find(copy), std::string::npos) << ui.questions[0];
    EXPECT_EQ(ui.questions[0].find(planted + "\""), std::string::npos) << ui.questions[0];
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(form->Session().FilePath().toStdString(), file);
    EXPECT_EQ(form->Session().SheetCount(), int(sheetsIn(before)) + 1);
    EXPECT_TRUE(form->Session().DiffersFromFile());
    EXPECT_EQ(test::readBytes(file), before);

    ui.questions.clear();
    form->Action("SaveProject")->trigger();
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(sheetsIn(test::readBytes(file)), sheetsIn(before) + 1);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(form->Session().DiffersFromFile());
    EXPECT_EQ(test::readBytes(victim), "keep me\n");
    // Nothing is offered any more.
    form->Action("CloseProject")->trigger();
    open(file);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(form->Session().FilePath().toStdString(), file);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalKindEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGHUP"; });

// Two instances of one project, both ended by SIGTERM: two copies, neither
// replacing the other. Нет keeps a copy for the next open; a copy older than
// the project's last save says so, and Нет then removes it.
TEST_F(SignalEnd, TwoInstancesKeepTwoCopiesAndACopyOlderThanTheLastSaveIsRetired) {
    const std::string shared = sharedProgram();
    const std::string file = shared + "/Project/ExamplePLC.hc";
    const std::string before = test::readBytes(file);
    editAndEndBy(file, 1, SIGTERM);
    editAndEndBy(file, 2, SIGTERM);
    const std::string first = file + ".recovery";
    const std::string second = file + ".2.recovery";
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    EXPECT_EQ(sheetsIn(test::readBytes(first)), sheetsIn(before) + 1);
    EXPECT_EQ(sheetsIn(test::readBytes(second)), sheetsIn(before) + 2);

    start();
    const struct {
        const char* what;
        std::function<void()> between;
        size_t asked;
        const char* says;
        bool kept;
    } steps[] = {
        {"both fresh, Нет to each: both kept", [] {}, 2, "Найдена копия несохраненных изменений", true},
        {"asked again at the next open", [] {}, 2, "Найдена копия несохраненных изменений", true},
        {"the project saved since: older, Нет removes them",
         [&] {
             form->Action("ProjectAddList")->trigger();
             form->Action("SaveProject")->trigger();
         },
         2, "Копия старше последнего сохранения проекта", false},
        {"nothing left to offer", [] {}, 0, "", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.between();
        ui.questions.clear();
        ui.answers = {Answer::No, Answer::No};
        form->Action("CloseProject")->trigger();
        open(file);
        ASSERT_EQ(ui.questions.size(), step.asked) << (ui.messages.empty() ? log() : ui.messages.back());
        for (const std::string& q : ui.questions) EXPECT_NE(q.find(step.says), std::string::npos) << q;
        // Newest first.
        if (step.asked == 2) {
            EXPECT_NE(ui.questions[0].find(second), std::string::npos) << ui.questions[0];
            EXPECT_NE(ui.questions[1].find(first + "\""), std::string::npos) << ui.questions[1];
        }
        EXPECT_EQ(fs::exists(first), step.kept);
        EXPECT_EQ(fs::exists(second), step.kept);
        EXPECT_EQ(form->Session().FilePath().toStdString(), file);
        EXPECT_FALSE(form->Session().DiffersFromFile());
    }
}

// A project on a read-only file system: the copy goes into the user's private
// folder, and the next start tells of it whatever project it opens; Да there
// opens it as that project's unsaved state.
TEST_F(SignalEnd, WorkOnAReadOnlyFileSystemGoesToThePrivateFolderAndTheNextStartTellsOfIt) {
    const std::string shared = sharedProgram();
    const std::string mounted = shared + "/ReadOnly";
    const std::string file = mounted + "/Plant.hc";
    test::ScopedEnv state{"XDG_STATE_HOME", shared + "/state"};
    if (!std::getenv("ZO_TEST_MOUNTED")) {
        fs::create_directories(mounted);
        if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no file system can be mounted here";
        fs::copy_file(shared + "/Project/ExamplePLC.hc", file);
        ASSERT_EQ(::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        ::setenv("ZO_TEST_MOUNTED", "1", 1);
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mounted};
    const std::string before = test::readBytes(file);
    editAndEndBy(file, 1, SIGTERM);
    ::unsetenv("ZO_TEST_MOUNTED");
    const std::string copy = privateFolder() + "/Plant.hc.recovery";
    ASSERT_TRUE(fs::is_regular_file(copy));
    EXPECT_EQ(sheetsIn(test::readBytes(copy)), sheetsIn(before) + 1);
    EXPECT_EQ(std::vector<std::string>{"Plant.hc"},
              [&] {
                  std::vector<std::string> names;
                  for (const auto& e : fs::directory_iterator(mounted)) names.push_back(e.path().filename().string());
                  return names;
              }());

    // Another project on the command line: the copy is told of once the window is up.
    createProgram();
    form->SetCommandLineProject(QString::fromStdString(shared + "/Project/AvrDemo.hc"));
    ui.answers = {Answer::Yes};
    form->show();
    form->FormShow();
    test::pumpFor(100ms);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find(copy), std::string::npos) << ui.questions[0];
    EXPECT_NE(ui.questions[0].find(file), std::string::npos) << ui.questions[0];
    EXPECT_EQ(form->Session().FilePath().toStdString(), file);
    EXPECT_EQ(form->Session().SheetCount(), int(sheetsIn(before)) + 1) << log();
    EXPECT_TRUE(form->Session().DiffersFromFile());

    // Ended again before it is saved: the work goes into a new copy, which
    // takes the place of the one it was opened from.
    form->ProjectCommands().KeepUnsavedWork();
    const std::string again = privateFolder() + "/Plant.hc.2.recovery";
    ASSERT_TRUE(fs::is_regular_file(again)) << log();
    EXPECT_EQ(sheetsIn(test::readBytes(again)), sheetsIn(before) + 1);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + ".project"));
    EXPECT_EQ(test::readBytes(again + ".project"), file);
}

// A project never saved: its work goes into the private folder, as private as
// can be; the next start offers it, Да opens it as the same unsaved project,
// and its first save (into the project folder) retires the copy.
TEST_F(SignalEnd, AProjectNeverSavedIsKeptInThePrivateFolderAndComesBackUnsaved) {
    const std::string shared = sharedProgram();
    test::ScopedEnv state{"XDG_STATE_HOME", shared + "/state"};
    endBy(SIGTERM, 2, [this] { return form->Session().New("Fresh", "OrvantaPLC.dev") == SessionResult::Done; });
    const std::string copy = privateFolder() + "/Fresh.hc.recovery";
    ASSERT_TRUE(fs::is_regular_file(copy)) << log();
    EXPECT_EQ(sheetsIn(test::readBytes(copy)), 2u);
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::readBytes(copy + ".project"), "");
    EXPECT_FALSE(fs::exists(shared + "/Project/Fresh.hc.recovery"));

    ui.answers = {Answer::Yes};
    start();
    test::pumpFor(100ms);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("проекта \"Fresh\""), std::string::npos) << ui.questions[0];
    EXPECT_NE(ui.questions[0].find(copy), std::string::npos) << ui.questions[0];
    EXPECT_EQ(form->Session().Name(), "Fresh");
    EXPECT_EQ(form->Session().Folder(), "");
    EXPECT_EQ(form->Session().SheetCount(), 2);

    ui.questions.clear();
    form->Action("SaveProject")->trigger();
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(sheetsIn(test::readBytes(shared + "/Project/Fresh.hc")), 2u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + ".project"));
}

// Work opened from a copy and ended again by a signal: the new copy is kept
// even where it took the name of the copy it was opened from (that copy
// removed meanwhile, by another instance that saved its work, say).
TEST_F(SignalEnd, TheWorkOfARestoredCopyIsKeptWhenItsNameWasFreedMeanwhile) {
    const std::string file = project();
    const std::string copy = file + ".recovery";
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    start();
    open(file);
    form->Action("ProjectAddList")->trigger();
    const std::string before = test::readBytes(file);
    form->ProjectCommands().KeepUnsavedWork();
    ASSERT_TRUE(fs::is_regular_file(copy)) << log();
    ui.answers = {Answer::No};
    form->Action("CloseProject")->trigger();
    ASSERT_FALSE(form->Session().IsOpen());

    ui.questions.clear();
    ui.answers = {Answer::Yes};
    open(file);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(form->Session().SheetCount(), int(sheetsIn(before)) + 1);
    fs::remove(copy);
    form->ProjectCommands().KeepUnsavedWork();
    ASSERT_TRUE(fs::is_regular_file(copy)) << log();
    EXPECT_EQ(sheetsIn(test::readBytes(copy)), sheetsIn(before) + 1);
    EXPECT_EQ(log().find("Копия \"" + copy + "\" удалена"), std::string::npos) << log();
}

// Answers the first question as a box closed by SIGTERM does: the signal
// arrives while the box is up, and the box gives its safe answer.
class SignalDuringQuestion : public platform::UiServices {
public:
    void showMessage(const std::string&, const std::string&, platform::MessageKind) override {}
    Answer ask(const std::string&, const std::string&, platform::Buttons) override {
        ++asked;
        ::raise(SIGTERM);
        return Answer::No;
    }
    int asked = 0;
};

// SIGTERM while the restore question is up: the answer the box gives then is
// nobody's, so a copy (even one older than the project's last save, which an
// answered Нет removes) stays for the next start, and nothing more is asked.
TEST_F(SignalEnd, ASignalDuringTheRestoreQuestionRemovesNoCopy) {
    const std::string shared = sharedProgram();
    const std::string file = shared + "/Project/ExamplePLC.hc";
    const std::vector<std::string> copies = {file + ".recovery", file + ".2.recovery"};
    for (const std::string& copy : copies) {
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        fs::last_write_time(copy, fs::last_write_time(file) - std::chrono::hours(1));
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program = shared;
            start();
            InstallTerminateSignals();
            SignalDuringQuestion box;
            platform::setUiServices(&box);
            open(file);
            platform::setUiServices(&ui);
            form.reset();
            ::_exit(box.asked == 1 ? 0 : 10 + box.asked);
        },
        ::testing::ExitedWithCode(0), "");
    for (const std::string& copy : copies) EXPECT_TRUE(fs::is_regular_file(copy)) << copy;
}

}  // namespace
}  // namespace zo::configurator
