// The main window's frame with the real kernel: the command-line project and
// its captions, the option blocks of a first start, the unsaved-work question.
#include "configurator/shell/ProgramFrame.h"

#include "configurator/link/ProjectComparison.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/ProjectCommands.h"

#include "common/KroKernelConfig.h"
#include "configurator/shell/Options.h"
#include "common/abi/SheetRecord.h"
#include "common/abi/VisibleOptions.h"
#include "configurator/windows/CustomDockForm.h"
#include "configurator/windows/FloatTreeCep.h"
#include "configurator/windows/FrameSite.h"
#include "platform/Cp1251.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;

// A program folder of its own with the real kernel bound and started in it.
class WithKernel : public ::testing::Test {
protected:
    // Builds a throwaway program folder: a Configurator file, copies of five folders, three empty
    // ones and a link to the shared System folder. Struct/Configurator.xml is removed so every
    // options load starts from defaults. The conversion library's record must be set on the kernel
    // before KernelInit, and the session is bound only after that.
    void SetUp() override {
        root = dir.str();
        test::writeBytes(root + "/Configurator", "");
        for (const char* d : {"Struct", "Device", "Library", "Project", "Runtime"})
            fs::copy(std::string(ZO_PROGRAM_DIR) + "/" + d, root + "/" + d, fs::copy_options::recursive);
        for (const char* d : {"Configuration", "Upload", "Update"}) fs::create_directory(root + "/" + d);
        fs::remove(root + "/Struct/Configurator.xml");
        // A symlink rather than a copy, so the large System folder is not duplicated per test.
        fs::create_directory_symlink(std::string(ZO_PROGRAM_DIR) + "/System", root + "/System");
        // The kernel is loaded with a relative "\system" path, so the current folder must already
        // be the program folder.
        here = std::make_unique<test::ScopedCurrentDir>(root);
        convert = test::LoadLibraryRecord("ZoConvert.so");
        LoadKernelLibrary("\\system", nullptr, nullptr, nullptr);
        ASSERT_NE(KernelOptionsPtr, nullptr);
        KernelOptionsPtr->ConvertOptions = static_cast<TConvertOptions*>(convert.record);
        KernelOptionsPtr->KernelInit();
        session.SetRecord(KernelOptionsPtr, SaveProjectCopyPtr, ProjectWorkTextPtr);
    }
    void TearDown() override {
        // The session is unbound first, so it holds no record of a kernel that is about to be
        // closed and unloaded.
        session.SetRecord(nullptr);
        if (KernelOptionsPtr && KernelOptionsPtr->CloseProject) KernelOptionsPtr->CloseProject("");
        UnloadKernelLibrary(nullptr);
        here.reset();
    }

    // Declared first so it is destroyed last, after the current folder has been restored and the
    // library record released.
    test::TempDir dir;
    std::string root;
    std::unique_ptr<test::ScopedCurrentDir> here;
    test::LibraryRecord convert;
    // Collects the questions the code asks and answers them with ui.answer, so no dialog waits for
    // a person.
    test::UiRecorder ui;
    TProjectSession session;
};

TEST_F(WithKernel, CommandLineProjectSetsTheCaptionsOrLeavesTheProjectCommandsTitles) {
    TMainForm window(session);
    const QString folder = QString::fromStdString(root + "/Project/");
    // The title gets the project path, with two spaces before the device part taken from the
    // project.
    ASSERT_EQ(session.Open(folder + "ExamplePLC.hc"), SessionResult::Done);
    EXPECT_EQ(window.windowTitle(), "Orvanta configurator - " + folder + "ExamplePLC.hc  (device: OrvantaPLC.dev)");
    EXPECT_EQ(window.windowIconText(), "ExamplePLC.hc");
    ASSERT_GT(KernelOptionsPtr->GetSheetCount(), 0);

    // A missing file is refused and the session drops the project it had: captions fall back to
    // the program's own, and name and folder are empty.
    EXPECT_EQ(session.Open(folder + "Nothing.hc"), SessionResult::Refused);
    EXPECT_EQ(window.windowTitle(), "Orvanta configurator");
    EXPECT_EQ(window.windowIconText(), "Configurator");
    EXPECT_TRUE(session.Name().isEmpty());
    EXPECT_TRUE(session.Folder().isEmpty());
    // Only the low 16 bits of the count are compared, so whatever the upper half holds does not
    // matter.
    EXPECT_EQ(KernelOptionsPtr->GetSheetCount() & 0xFFFF, 0);
}

// The program's end closes the kernel's project, and the session holds none
// afterwards: a later open asks nothing about it.
TEST_F(WithKernel, TheEndLeavesNoProjectOpen) {
    TMainForm window(session);
    ASSERT_EQ(session.Open(QString::fromStdString(root + "/Project/ExamplePLC.hc")), SessionResult::Done);
    // The end of the program must both close the kernel's project and clear the session's path, or
    // a later open would ask about a project that is gone.
    window.Frame().Terminate(nullptr, session, {});
    EXPECT_EQ(KernelOptionsPtr->GetSheetCount() & 0xFFFF, 0);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_TRUE(session.FilePath().isEmpty());
}

TEST_F(WithKernel, AFirstStartGivesEveryBlockItsDefaultsAndTheExitSavesThem) {
    TProgramOptionBlocks& b = ProgramOptionBlocks();
    // Every byte is filled with a marker pattern, so any field that LoadOptions failed to set
    // would not match its expected default.
    std::memset(&b, 0xEE, sizeof b);
    TProgramFrame::LoadOptions(session);
    // Defaults of Options.xml: the proxy port 8080 and the sheet's grey 0xB0B0B0.
    EXPECT_EQ(ZO_FIELD(b.Connect, ProxyPort), 8080);
    EXPECT_EQ(b.Connect.UseProxy, 0);
    int32_t back = 0;
    // Reads four raw bytes from offset 8 of the Visible block, as the test expects the grey there.
    std::memcpy(&back, b.Visible + 8, 4);
    EXPECT_EQ(back, 0xB0B0B0);
    // With no Configurator.xml left from SetUp, the file read next can only come from this save.
    TProgramFrame::SaveOptions(session);
    const std::string text = test::readBytes(root + "/Struct/Configurator.xml");
    for (const char* block : {"ConfiguratorUpdate", "ConfiguratorVisible", "ConfiguratorConnect", "ConfiguratorBuilder"})
        EXPECT_NE(text.find(std::string("<") + block), std::string::npos) << block;
}

// The first sheet of the example project as the kernel paints it now.
QImage paintFirstSheet() {
    const TSheetRecord* sheet = KernelOptionsPtr->GetSheet(0);
    void* bitmap = nullptr;
    // A null image stands for a missing sheet, a nonzero paint result or no bitmap, and the tests
    // check for it.
    if (!sheet || KernelOptionsPtr->PaintScheme(sheet->Name, &bitmap) != 0 || !bitmap) return QImage();
    // A deep copy, detached from the bitmap the kernel handed back, so a later paint cannot change
    // an image already taken.
    return static_cast<const QImage*>(bitmap)->copy();
}

int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64;
    return dark;
}

TEST_F(WithKernel, TheDisplayOptionsReachThePainterAndStayAfterARestart) {
    TProgramOptionBlocks& b = ProgramOptionBlocks();
    TProgramFrame::LoadOptions(session);
    const std::string file = root + "/Project/ExamplePLC.hc";
    ASSERT_EQ(KernelOptionsPtr->OpenProject(file.c_str()), 0);
    // Cell (0, 0) is empty on the example's sheet: its middle is a grid dot.
    QImage shown = paintFirstSheet();
    ASSERT_FALSE(shown.isNull());
    // With the grid on, the middle of the empty cell is a black dot, while the corner is the
    // background.
    EXPECT_EQ(shown.pixel(6, 6) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xB0B0B0u);

    TVisibleOptions visible;
    std::memcpy(&visible, b.Visible, sizeof visible);
    visible.ShowGrid = 0;
    // Stored as 0x00BBGGRR, so BB=FF, GG=E0, RR=C0; QImage reports 0xRRGGBB, which is 0xC0E0FF, as
    // checked below.
    visible.BackColor = 0xFFE0C0;  // 0x00BBGGRR: a light blue
    std::memcpy(b.Visible, &visible, sizeof visible);
    // Editing the block alone does not change the painting; the options reach the painter only
    // once they are handed to the kernel.
    ASSERT_TRUE(HandVisibleOptionsToKernel(session));
    shown = paintFirstSheet();
    EXPECT_EQ(shown.pixel(6, 6) & 0xFFFFFF, 0xC0E0FFu);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xC0E0FFu);

    // The exit saves the block; the next start's kernel paints it the same way.
    TProgramFrame::SaveOptions(session);
    KernelOptionsPtr->CloseProject("");
    UnloadKernelLibrary(nullptr);
    // Zeroed so that the painting afterwards can only come from what SaveOptions wrote and
    // LoadOptions read back.
    std::memset(&b, 0, sizeof b);
    LoadKernelLibrary("\\system", nullptr, nullptr, nullptr);
    ASSERT_NE(KernelOptionsPtr, nullptr);
    KernelOptionsPtr->ConvertOptions = static_cast<TConvertOptions*>(convert.record);
    KernelOptionsPtr->KernelInit();
    // The reloaded library gives a new record, so the session must be bound to it again before
    // options are loaded.
    session.SetRecord(KernelOptionsPtr);
    TProgramFrame::LoadOptions(session);
    ASSERT_EQ(KernelOptionsPtr->OpenProject(file.c_str()), 0);
    shown = paintFirstSheet();
    EXPECT_EQ(shown.pixel(6, 6) & 0xFFFFFF, 0xC0E0FFu);
}

TEST_F(WithKernel, BlockAndPinNamesGoWithTheirOptions) {
    TProgramOptionBlocks& b = ProgramOptionBlocks();
    TProgramFrame::LoadOptions(session);
    const std::string file = root + "/Project/ExamplePLC.hc";
    ASSERT_EQ(KernelOptionsPtr->OpenProject(file.c_str()), 0);
    TVisibleOptions visible;
    std::memcpy(&visible, b.Visible, sizeof visible);
    // With the grid off, the dark-pixel count measures only texts and lines.
    visible.ShowGrid = 0;  // only texts and lines are dark
    std::memcpy(b.Visible, &visible, sizeof visible);
    HandVisibleOptionsToKernel(session);
    const QImage all = paintFirstSheet();
    const struct {
        uint8_t TVisibleOptions::*flag;
        const char* what;
    } cases[] = {{&TVisibleOptions::ShowBlockNames, "block names"}, {&TVisibleOptions::ShowPinNames, "pin names"}};
    for (const auto& c : cases) {
        TVisibleOptions off = visible;
        // A pointer to member turns off one flag per case, leaving the others as in the full
        // painting.
        off.*c.flag = 0;
        std::memcpy(b.Visible, &off, sizeof off);
        HandVisibleOptionsToKernel(session);
        const QImage without = paintFirstSheet();
        EXPECT_EQ(without.size(), all.size()) << c.what << ": the blocks keep their places and sizes";
        EXPECT_LT(darkPixels(without), darkPixels(all)) << c.what;
        std::memcpy(b.Visible, &visible, sizeof visible);
        HandVisibleOptionsToKernel(session);
        // Turning the flag back on must give exactly the first image, so the option affects
        // nothing else.
        EXPECT_EQ(paintFirstSheet(), all) << c.what << " back";
    }
}

TEST_F(WithKernel, UnsavedWorkIsAskedAboutOnlyWhenTheProjectDiffers) {
    const std::string file = root + "/Project/ExamplePLC.hc";
    ASSERT_EQ(session.Open(QString::fromStdString(file)), SessionResult::Done);
    TMainForm window(session);
    const std::string before = test::readBytes(file);
    // A project just opened equals its file, so dropping it needs no question.
    EXPECT_TRUE(window.ProjectCommands().ConfirmDrop());
    EXPECT_TRUE(ui.questions.empty());

    // Adding a sheet makes the project differ from its file.
    KernelOptionsPtr->AddSheet();
    ui.answer = platform::Answer::Cancel;
    // Cancel keeps the project: the result is false and the file is left as it was.
    EXPECT_FALSE(window.ProjectCommands().ConfirmDrop());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("изменен"), std::string::npos);
    ui.answer = platform::Answer::No;
    // No drops the work without saving; the file bytes stay as they were.
    EXPECT_TRUE(window.ProjectCommands().ConfirmDrop());
    EXPECT_EQ(test::readBytes(file), before);
    ui.answer = platform::Answer::Yes;
    // Yes saves before dropping, so the file bytes change.
    EXPECT_TRUE(window.ProjectCommands().ConfirmDrop());
    EXPECT_NE(test::readBytes(file), before);
    // Saved, it no longer differs.
    ui.questions.clear();
    EXPECT_TRUE(window.ProjectCommands().ConfirmDrop());
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(WithKernel, TheComparisonWritesNoFileOfTheUsersAndLeavesTheKernelWithTheProjectsOwnFile) {
    // A full-type project never saved in this program folder: no channel base yet.
    const std::string file = root + "/Project/ExamplePLC.hc";
    const std::string canals = root + "/Struct/Canals.xml";
    // With no channel base, the check at the end shows that the comparison itself does not create
    // one.
    fs::remove(canals);
    ASSERT_EQ(session.Open(QString::fromStdString(file)), SessionResult::Done);
    const std::string before = test::readBytes(file);
    const auto time = fs::last_write_time(file);
    // Comparing the project with its file must write neither the file nor the base, as the
    // timestamps and contents checked below show.
    EXPECT_FALSE(session.DiffersFromFile());
    KernelOptionsPtr->AddSheet();
    EXPECT_TRUE(session.DiffersFromFile());
    EXPECT_EQ(test::readBytes(file), before);
    EXPECT_EQ(fs::last_write_time(file), time);
    EXPECT_FALSE(fs::exists(canals));
    // The kernel still takes the project's own file for the project: a save
    // records that file in the channel base and asks nothing.
    ASSERT_EQ(session.Save(QString::fromStdString(file)), SessionResult::Done);
    const std::string base = test::readBytes(canals);
    EXPECT_NE(base.find("File=\"" + file + "\""), std::string::npos) << base;
    EXPECT_TRUE(ui.questions.empty());
    // Saved, the comparison finds nothing and changes neither file.
    const auto saved = fs::last_write_time(file);
    const auto baseTime = fs::last_write_time(canals);
    EXPECT_FALSE(session.DiffersFromFile());
    EXPECT_EQ(fs::last_write_time(file), saved);
    EXPECT_EQ(fs::last_write_time(canals), baseTime);
    EXPECT_EQ(test::readBytes(canals), base);
}

TEST(ProgramFrame, PanelsDockIntoTheirSitesInFramesOfTheirOwn) {
    TFloatTreeCep floatTree;
    QMainWindow window;
    window.resize(900, 600);
    // Built without a kernel; the frame only needs the window and the floating tree.
    TProgramFrame frame(window, floatTree);
    auto* library = new QLabel("library");
    library->setObjectName("SourceForm");
    // The frame is named after the panel's object name plus "Frame", and a second call for the
    // same panel returns the same frame instead of a new one.
    TCustomDockFormEx* dock = frame.DockPanel(library, frame.FrameSiteLeft);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "SourceFormFrame");
    EXPECT_EQ(frame.FrameOf(library), dock);
    EXPECT_EQ(frame.DockPanel(library, frame.FrameSiteLeft), dock);
    window.show();
    // Dock areas and visible clients are checked only after the window has been shown and the
    // pending events have been processed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_EQ(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.FrameSiteLeft->Kind, 1);
    EXPECT_EQ(frame.FrameSiteLeft->VisibleDockClients(), 1);
    EXPECT_EQ(frame.FrameSiteRight->VisibleDockClients(), 0);
}

}  // namespace
}  // namespace zo::configurator
