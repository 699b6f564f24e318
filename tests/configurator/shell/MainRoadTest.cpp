// The main road from the main window over a copy of the built program folder:
// a shipped example project opened, built (upload folder; the AVR image),
// run from the upload folder with live values in its scheme window, and
// stopped; a save into a read-only folder refused.
#include "common/KroKernelConfig.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/link/SchemeLink.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/RecentFiles.h"
#include "configurator/shell/UploadCommands.h"
#include "configurator/windows/SchemForm.h"
#include "support/ProgramWindowTest.h"
#include "support/RuntimeProcess.h"

#include "CommandsFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;
using Runner = test_support::ScopedDialogRunner;
using namespace std::chrono_literals;

using test::pumpFor;
using test::pumpUntil;

// The main window as the program makes it, started in a copy of the program
// folder (its own logging library writes the log below the copy).
class MainRoad : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        createProgram();
        form->resize(1100, 750);
        form->show();
        form->FormShow();
        ASSERT_TRUE(form->Session().Bound());
    }

    TSchemForm* scheme() const {
        return qobject_cast<TSchemForm*>(form->MdiArea()->subWindowList().value(0));
    }
    TUploadCommands* upload() const { return &form->UploadCommands(); }
    int mode() const { return form->Session().Mode(); }

    // A picture of the window (or one of its menus, opened) for a person to
    // look at, when ZO_SCREENSHOTS names a folder.
    void screenshot(const char* name, const char* menuName = nullptr) const {
        const char* folder = std::getenv("ZO_SCREENSHOTS");
        if (!folder) return;
        QMenu* menu = menuName ? form->menuBar()->findChild<QMenu*>(menuName) : nullptr;
        if (!menu) {
            form->grab().save(QString(folder) + "/" + name + ".png");
            return;
        }
        menu->popup(form->mapToGlobal(QPoint(0, form->menuBar()->height())));
        pumpFor(200ms);
        menu->grab().save(QString(folder) + "/" + name + ".png");
        if (QMenu* sub = menu->findChild<QMenu*>("Configuration")) {
            sub->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
            pumpFor(200ms);
            sub->grab().save(QString(folder) + "/" + name + "-configuration.png");
            sub->close();
        }
        menu->close();
    }
};

TEST_F(MainRoad, ThePlcExampleBuildsRunsShowsLiveValuesAndStops) {
    // The example's controller at a loopback port held for the test.
    const test::LoopbackPort held;
    const uint16_t port = held.number();
    ASSERT_NE(port, 0);
    pointExampleAt(port);

    open(program + "/Project/ExamplePLC.hc");
    ASSERT_EQ(form->Session().Name(), "ExamplePLC");
    EXPECT_EQ(form->windowTitle().toStdString(),
              "Orvanta configurator - " + program + "/Project/ExamplePLC.hc  (device: OrvantaPLC.dev)");
    ASSERT_NE(scheme(), nullptr) << "the example's sheet opens in its window";
    EXPECT_TRUE(form->Action("ProjectRunUpload")->isEnabled());

    // Debugging without a controller shows no values yet.
    form->Action("RegimDebug")->trigger();
    EXPECT_EQ(mode(), 3);
    ASSERT_TRUE(pumpUntil([&] { return log().find("Нет связи с контроллером") != std::string::npos; })) << log();
    pumpFor(300ms);
    const QImage withoutValues = scheme()->Bitmap().copy();
    form->Action("ReginSelect")->trigger();
    EXPECT_EQ(mode(), 0);
    screenshot("plc-without-values");
    screenshot("plc-file-menu", "Files");
    screenshot("plc-project-menu", "project1");

    form->Action("ProjectRunUpload")->trigger();
    EXPECT_TRUE(fs::exists(program + "/Upload/VT_win"));
    EXPECT_TRUE(fs::exists(program + "/Upload/ExamplePLC.cfg"));
    EXPECT_EQ(test::readBytes(program + "/Upload/autoexec.bat"), "start VT_win.exe ExamplePLC.cfg\r\n");
    EXPECT_NE(log().find("Проект \"ExamplePLC\" успешно собран."), std::string::npos);
    // The runtime's library texts the example's blocks name are shipped and copied.
    EXPECT_EQ(log().find("Ошибка копирования файла"), std::string::npos) << log();
    for (const char* library : {"logic.inc"})
        EXPECT_TRUE(fs::exists(program + "/Upload/" + library)) << library;
    const pid_t pid = upload()->StartedPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(test::processRunning(pid));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), fs::canonical(program + "/Upload/VT_win"));
    EXPECT_EQ(mode(), 3);
    EXPECT_TRUE(form->Action("RegimDebug")->isChecked());

    // The runtime's values reach the scheme window.
    ASSERT_TRUE(pumpUntil([&] { return log().find("Установлена связь с контроллером") != std::string::npos; }))
        << log();
    EXPECT_TRUE(pumpUntil([&] { return scheme()->Bitmap() != withoutValues; })) << "no live values painted";
    pumpFor(300ms);
    screenshot("plc-live-values");

    // A program of the same name started from elsewhere is not the upload folder's.
    fs::create_directories(dir.str() + "/Elsewhere");
    fs::copy_file("/bin/sleep", dir.str() + "/Elsewhere/VT_win");
    QProcess other;
    other.start(QString::fromStdString(dir.str() + "/Elsewhere/VT_win"), {"30"});
    ASSERT_TRUE(other.waitForStarted(5000));

    form->Action("ProjectStopUpload")->trigger();
    EXPECT_EQ(mode(), 0);
    EXPECT_TRUE(pumpUntil([&] { return !test::processRunning(pid); }, 5000ms)) << "the runtime still runs";
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_NE(log().find("Остановлено : " + fs::canonical(program + "/Upload").string() + "/VT_win"),
              std::string::npos);
    other.kill();
    other.waitForFinished(5000);
}

TEST_F(MainRoad, TheAvrExampleBuildsItsImage) {
    open(program + "/Project/AvrDemo.hc");
    ASSERT_EQ(form->Session().Name(), "AvrDemo");
    form->Action("ProjectUpload")->trigger();
    EXPECT_NE(log().find("Проект \"AvrDemo\" успешно собран."), std::string::npos) << log();
    EXPECT_NE(log().find("Выгружена библиотека"), std::string::npos) << "the builder is bound for the one build";
    ASSERT_TRUE(fs::exists(program + "/Upload/AvrDemo.hex"));
    EXPECT_EQ(test::readBytes(program + "/Upload/AvrDemo.hex").rfind(':', 0), 0u) << "an Intel HEX image";
    EXPECT_TRUE(fs::exists(program + "/Upload/main.asm"));
    pumpFor(300ms);
    screenshot("avr-built");
}

// Each shipped example opens with its sheet in a window big enough to work in.
TEST_F(MainRoad, EveryShippedExampleOpensItsSheetInAUsableWindow) {
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(program + "/Project"))
        if (entry.path().extension() == ".hc") examples.push_back(entry.path());
    ASSERT_GE(examples.size(), 2u);
    for (const fs::path& example : examples) {
        open(example.string());
        ASSERT_EQ(form->Session().Name().toStdString(), example.stem().string());
        const QList<QMdiSubWindow*> windows = form->MdiArea()->subWindowList();
        ASSERT_EQ(windows.size(), 1) << example;
        EXPECT_TRUE(windows[0]->isVisible()) << example;
        EXPECT_GE(windows[0]->width(), 300) << example;
        EXPECT_GE(windows[0]->height(), 150) << example;
        form->Action("CloseProject")->trigger();
        pumpFor(100ms);
    }
}

// The kernel cannot write into the folder: the save is reported and neither
// the recent list nor the title changes.
TEST_F(MainRoad, SaveIntoAReadOnlyFolderChangesNothing) {
    open(program + "/Project/ExamplePLC.hc");
    ASSERT_EQ(form->Session().Name(), "ExamplePLC");
    const QString title = form->windowTitle();
    fs::create_directories(dir.str() + "/Locked");
    const std::string target = dir.str() + "/Locked/Copy.hc";
    const int child = test::RunWithReadOnlyFolder(dir.str() + "/Locked", [&] {
        Runner r([&](QDialog& dialog) {
            qobject_cast<QFileDialog*>(&dialog)->selectFile(QString::fromStdString(target));
            return int(QDialog::Accepted);
        });
        ui.messages.clear();
        form->Action("SaveProjectAs")->trigger();
        const bool reported = ui.messages.size() == 1 && ui.messages[0].find("Copy.hc") != std::string::npos;
        const bool recentUnchanged = RecentFiles(platform::RegistryRoot::CurrentUser, kClosedProjectsKey).empty();
        const bool same = form->windowTitle() == title && form->Session().Name() == "ExamplePLC";
        return (reported ? 0 : 1) | (recentUnchanged ? 0 : 2) | (same ? 0 : 4) | (fs::exists(target) ? 8 : 0);
    });
    if (child == 99) GTEST_SKIP() << "file permissions cannot be made to hold here";
    EXPECT_EQ(child, 0);
}

// A project whose name has a blank runs: the start script quotes its
// configuration file, so the runtime gets it as one argument and keeps
// running. A runtime that ends at once (its address taken) is reported as not
// started, with its exit code and its own words, and no debugging starts.
TEST_F(MainRoad, ABlankNamedProjectRunsAndARuntimeEndingAtOnceIsNotStarted) {
    const test::LoopbackPort held;
    const uint16_t port = held.number();
    ASSERT_NE(port, 0);
    pointExampleAt(port);
    const std::string named = program + "/Project/" + "Схема 1.hc";
    std::string text = test::readBytes(program + "/Project/ExamplePLC.hc");
    const std::string stored = "Name=\"ExamplePLC\"";
    ASSERT_NE(text.find(stored), std::string::npos);
    text.replace(text.find(stored), stored.size(), test::cp("Name=\"Схема 1\""));
    test::writeBytes(named, text);
    open(named);
    ASSERT_EQ(form->Session().Name(), QString::fromUtf8("Схема 1")) << log();
    upload()->SetStartWindow(1500ms);

    form->Action("ProjectRunUpload")->trigger();
    EXPECT_EQ(test::readBytes(program + "/Upload/autoexec.bat"), test::cp("start VT_win.exe \"Схема 1.cfg\"\r\n"));
    const pid_t pid = upload()->StartedPid();
    ASSERT_GT(pid, 0) << log();
    EXPECT_TRUE(test::processRunning(pid));
    EXPECT_TRUE(test::WaitForListener(port)) << "the runtime serves the blank-named project";
    EXPECT_NE(log().find("Запуск \"Upload\\autoexec.bat\"  Result=42"), std::string::npos) << log();
    EXPECT_EQ(mode(), 3);
    form->Action("ProjectStopUpload")->trigger();
    EXPECT_TRUE(pumpUntil([&] { return !test::processRunning(pid); }, 5000ms));
    EXPECT_EQ(mode(), 0);

    const test::LoopbackListener taken(port);
    ASSERT_TRUE(taken.listening());
    const size_t before = log().size();
    form->Action("ProjectRunUpload")->trigger();
    const std::string after = log().substr(before);
    EXPECT_EQ(upload()->StartedPid(), 0);
    EXPECT_NE(after.find("Запуск \"Upload\\autoexec.bat\"  Result=30"), std::string::npos) << after;
    EXPECT_NE(after.find("Программа \"VT_win\" завершилась сразу после запуска, код 4"), std::string::npos) << after;
    EXPECT_NE(after.find("VT_win: не открыт для приёма адрес 127.0.0.1:" + std::to_string(port)), std::string::npos) << after;
    EXPECT_EQ(mode(), 0) << "no debugging on a runtime that is not running";
    EXPECT_EQ(after.find("Запущена отладка"), std::string::npos) << after;
}

// A well-formed XML file that is no project is refused with a box that says
// so, and no project is open afterwards.
TEST_F(MainRoad, AFileThatIsNoProjectIsRefusedSayingSo) {
    struct Case {
        const char* file;
        std::string text;
    } cases[] = {
        {"Other.hc", "<?xml version=\"1.0\"?>\n<Other><A/></Other>\n"},
        {"Rootless.hc", test::cp("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Orvanta_config><Схема/></Orvanta_config>\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.str() + "/" + c.file;
        test::writeBytes(path, c.text);
        ui.messages.clear();
        open(path);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find("Файл \"" + path + "\" не является файлом проекта"), std::string::npos)
            << ui.messages[0];
        EXPECT_FALSE(form->Session().IsOpen());
        EXPECT_EQ(form->Session().SheetCount(), 0);
    }
}

}  // namespace
}  // namespace zo::configurator
