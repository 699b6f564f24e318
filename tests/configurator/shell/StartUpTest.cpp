// The start-up steps that stand apart from the main window.
#include "configurator/link/ProjectComparison.h"
#include "configurator/shell/StartUp.h"

#include "configurator/shell/Associations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <vector>

namespace zo::configurator {
namespace {

// "/Setup" must match exactly: "/setup" is taken as a project path instead, with folder "/" and
// name "setup". A relative path is joined to the base directory and normalised, so "../x" becomes
// "/home/x/". Only the last extension is removed ("Plant.v2.xml" gives "Plant.v2"), the folder
// keeps its trailing '/', and only the first argument counts.
TEST(CommandLine, SetupIsExactAndAProjectPathIsMadeAbsolute) {
    struct Case {
        QStringList args;
        bool setup;
        QString folder, name;
    } cases[] = {
        {{"/Setup"}, true, "", ""},
        {{"/setup"}, false, "/", "setup"},
        {{}, false, "", ""},
        {{"Project/Example.hc"}, false, "/home/user/Project/", "Example"},
        {{"../x/Plant.v2.xml"}, false, "/home/x/", "Plant.v2"},
        {{"/data/Проект без имени.hc", "more"}, false, "/data/", "Проект без имени"},
        {{"Name"}, false, "/home/user/", "Name"},
    };
    for (const Case& c : cases) {
        // The second argument is the base directory that relative project paths are resolved
        // against.
        const TCommandLine line = ParseCommandLine(c.args, "/home/user");
        EXPECT_EQ(line.Setup, c.setup) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.ProjectFolder, c.folder) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.ProjectName, c.name) << c.args.join(' ').toStdString();
    }
}

// A hang-up ends the program as SIGTERM does (the unsaved work kept), in a
// process started afresh for it; one started to ignore hang-ups (nohup) lives on.
TEST(TerminateSignals, AHangUpEndsTheProgramUnlessItWasStartedToIgnoreOne) {
    // In the threadsafe style each death-test child re-runs the test binary for this test alone,
    // so signal handling starts from its default.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored from the start" : "default");
        // The child sends SIGHUP to itself and then exits with 1 if TerminatedBySignal reports the
        // signal, or with 2 if not. Exit code 1 is expected by default and 2 when hang-ups were
        // set to SIG_IGN before InstallTerminateSignals.
        EXPECT_EXIT(
            {
                if (ignored) ::signal(SIGHUP, SIG_IGN);
                InstallTerminateSignals();
                ::kill(::getpid(), SIGHUP);
                ::_exit(TerminatedBySignal() ? 1 : 2);
            },
            ::testing::ExitedWithCode(ignored ? 2 : 1), "");
    }
}

// The device is shown by its file name alone, cut after the last '/' or '\', even when both kinds
// of separator are mixed. The separator before "(device:" is two blanks, and an empty device
// leaves "(device: )".
TEST(Captions, ProjectAndDevice) {
    EXPECT_EQ(ProjectCaption("/p/Plant.hc", "/opt/c/Device/OrvantaPLC.dev"),
              "Orvanta configurator - /p/Plant.hc  (device: OrvantaPLC.dev)");
    EXPECT_EQ(ProjectCaption("/p/Plant.hc", "\\Device\\OrvantaAVR.dev"),
              "Orvanta configurator - /p/Plant.hc  (device: OrvantaAVR.dev)");
    EXPECT_EQ(ProjectCaption("/p/Plant.hc", "Device\\sub/OrvantaAVR.dev"),
              "Orvanta configurator - /p/Plant.hc  (device: OrvantaAVR.dev)");
    EXPECT_EQ(ProjectCaption("/p/Plant.hc", "Plain.dev"), "Orvanta configurator - /p/Plant.hc  (device: Plain.dev)");
    EXPECT_EQ(ProjectCaption("/p/Plant.hc", ""), "Orvanta configurator - /p/Plant.hc  (device: )");
}

// a and b differ only in the sheet's window fields (WindowOpen, Left, Scale, Right, HScroll), in
// Selected, and in the connection's Chain, NetIndex and LineType. All of these are dropped, so the
// two normalise equal. Left is dropped on the sheet but kept on a block.
TEST(UnsavedWork, WindowPlacementSelectionAndConnectionNumbersAreNotWork) {
    const std::string a = test::cp("<Схема Name=\"Лист 1\" Width=\"35\" WindowOpen=\"1\" Left=\"0\" Scale=\"1\">\n"
                                   "    <Блок Name=\"AND 1\" Left=\"1\"/>\n"
                                   "    <Соединение PointA=\"196617\" PointB=\"196619\" Chain=\"1\"/>\n");
    const std::string b = test::cp("<Схема Name=\"Лист 1\" Width=\"35\" Right=\"300\" HScroll=\"4\">\n"
                                   "    <Блок Name=\"AND 1\" Left=\"1\" Selected=\"1\"/>\n"
                                   "    <Соединение PointA=\"196617\" PointB=\"196619\" NetIndex=\"3\" LineType=\"1\" Selected=\"1\"/>\n");
    const std::string moved = test::cp("<Схема Name=\"Лист 1\" Width=\"35\">\n    <Блок Name=\"AND 1\" Left=\"2\"/>\n"
                                       "    <Соединение PointA=\"196617\" PointB=\"196619\"/>\n");
    const std::string wider = test::cp("<Схема Name=\"Лист 1\" Width=\"36\">\n    <Блок Name=\"AND 1\" Left=\"1\"/>\n"
                                       "    <Соединение PointA=\"196617\" PointB=\"196619\"/>\n");
    const std::string relaid = test::cp("<Схема Name=\"Лист 1\" Width=\"35\">\n    <Блок Name=\"AND 1\" Left=\"1\"/>\n"
                                        "    <Соединение PointA=\"196617\" PointB=\"196620\"/>\n");
    // Applies WithoutDerivedFields to the text as a QByteArray, so the expectations compare the
    // normalised results.
    auto norm = [](const std::string& t) { return WithoutDerivedFields(QByteArray::fromStdString(t)); };
    EXPECT_EQ(norm(a), norm(b));
    EXPECT_NE(norm(a), norm(moved));  // a block's Left is work
    EXPECT_NE(norm(a), norm(wider));
    EXPECT_NE(norm(a), norm(relaid));  // so is where a connection runs
}

// Kept global because logProc is a plain function with no captures to hold state. Each test clears
// it before use.
std::vector<std::pair<std::string, int>> logged;
void logProc(const char* text, uint8_t level) { logged.emplace_back(test::utf(text), level); }

// XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary folder. The install folder contains a
// blank and ends with '/'. Setup logs one level-1 line, stores the folder without its trailing
// slash and associates ".hc" with the program path.
TEST(Setup, RegistersTheFolderAndTheAssociation) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    test::ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    logged.clear();
    const QString folder = QString::fromStdString(dir.str()) + "/my programs/Configurator/";
    ASSERT_TRUE(RunSetup(folder, folder + "Configurator", logProc));
    EXPECT_EQ(logged, (std::vector<std::pair<std::string, int>>{{"Добавление записей в реестр", 1}}));
    EXPECT_EQ(platform::registryProgramPath(), dir.str() + "/my programs/Configurator");
    EXPECT_EQ(IsFileTypeAssociated(".hc", "Orvanta.configurator", (folder + "Configurator").toStdString()), 1);
}

// XDG_DATA_HOME names a file, so the association cannot be written. RunSetup returns false and
// logs a second line at level 3.
TEST(Setup, AFailureIsLoggedAtLevelThree) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    // A data home that is a file: nothing can be written below it.
    test::writeBytes(dir.file("data"), "");
    test::ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    logged.clear();
    EXPECT_FALSE(RunSetup("/opt/c/", "/opt/c/Configurator", logProc));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1], (std::pair<std::string, int>{"Не удается добавить данные в реестер", 3}));
}

TEST(ImageLists, FilledFromTheResourceStrips) {
    // The program directory is made current so that the resource library is found relative to it.
    test::ScopedCurrentDir here(ZO_PROGRAM_DIR);
    TProgramImageLists lists;
    const TIconStrips strips = FillImageLists(lists);
    EXPECT_GT(lists.List16.Count(), 0);
    // The strips read for the lists are handed on for the window's icons.
    EXPECT_EQ(strips.Icon16.height(), lists.List16.Height());
    // Icon16 is as wide as one square icon per list entry: width divided by height gives the
    // count.
    EXPECT_EQ(strips.Icon16.width() / strips.Icon16.height(), lists.List16.Count());
    EXPECT_EQ(strips.Icon32.height(), 32);
    EXPECT_EQ(strips.Icon32.width() / 32, lists.List32.Count());
    EXPECT_EQ(lists.List16.Width(), lists.List16.Height());
    EXPECT_GT(lists.List32.Count(), 0);
    // The disabled 32-pixel list has one image for each enabled one.
    EXPECT_EQ(lists.List32.Count(), lists.List32dis.Count());
    EXPECT_GT(lists.List24.Count(), 0);
    EXPECT_EQ(lists.List24.Width(), 24);
}

// An empty current folder has no resource library, so every list stays empty and both strips are
// null images.
TEST(ImageLists, WithoutTheResourceLibraryTheyStayEmpty) {
    test::TempDir dir;
    test::ScopedCurrentDir here(dir.path());
    TProgramImageLists lists;
    const TIconStrips strips = FillImageLists(lists);
    EXPECT_EQ(lists.List16.Count() + lists.List24.Count() + lists.List32.Count() + lists.List32dis.Count(), 0);
    EXPECT_TRUE(strips.Icon16.isNull());
    EXPECT_TRUE(strips.Icon32.isNull());
}

}  // namespace
}  // namespace zo::configurator
