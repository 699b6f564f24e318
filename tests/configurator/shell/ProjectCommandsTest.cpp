// The project commands of the main window against the shared fake of the
// kernel record: the new-project proposal and the name checks, open with
// Cancel, save and save as with their results examined, close asking before
// unsaved work goes, the recent projects and the File and Project menus.
#include "common/abi/SheetRecord.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/ProjectCommands.h"
#include "configurator/shell/QtTranslations.h"
#include "configurator/shell/RecentFiles.h"
#include "platform/Web.h"
#include "platform/DialogHook.h"
#include "CommandsFixture.h"
#include "support/FakeSchemeWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utime.h>

namespace zo::configurator {
namespace {

namespace fs = std::filesystem;
using test::FakeKernel;
using platform::RegistryRoot;

using Runner = test_support::ScopedDialogRunner;

// The program folder with Project/ and Device/ (one device file), the kernel's
// project folder below it.
struct Fixture : test_support::CommandsFixture {
    // Points at the project commands held by the form, so it is usable only while this fixture's
    // form exists; set once in the constructor.
    TProjectCommands* commands;
    Fixture() : CommandsFixture({"Project", "Device"}) {
        // One device file in Device/ means the fallback new-project dialog lists exactly one
        // entry, which the dialog callbacks below check for.
        test::writeBytes(dir.file("Device/Plc.dev"), "<Micro/>");
        // The fake kernel reports the project folder as an absolute path; saves of a never-saved
        // project and closes of named projects build <this>/<name>.hc from it.
        fake.setText("GetProjectFolder", dir.str() + "/Project");
        // The device path comes back with backslashes, relative to the program folder; titles and
        // the NewProject arguments below show only its file name, Plc.dev.
        fake.setText("GetDeviceFilePath", "\\Device\\Plc.dev");
        commands = &form.ProjectCommands();
    }
    // Reads the closed-projects list kept under the current user's registry root; save, save as
    // and close are expected to add to it, open is not.
    std::vector<std::string> recent() const { return RecentFiles(RegistryRoot::CurrentUser, kClosedProjectsKey); }
    void openAs(const std::string& name, const std::string& folder) {
        // Sets the session up with a name and a folder without going through the kernel; an empty
        // folder stands for a project that has never been saved, which the close and save tests
        // rely on.
        OpenAs(name, folder);
    }
};

// The menus carry their Russian titles, and the two project actions each reach one kernel slot.
TEST(ProjectCommands, ConnectedToTheActionsAndMenus) {
    Fixture f;
    ASSERT_NE(f.commands, nullptr);
    ASSERT_NE(f.commands->FileMenu(), nullptr);
    EXPECT_EQ(f.commands->FileMenu()->title(), QString::fromUtf8("Файл"));
    EXPECT_EQ(f.commands->ProjectMenu()->title(), QString::fromUtf8("Проект"));
    // A session is set up first so the project actions have a project to act on.
    f.openAs("P", "/x/");
    f.form.Action("ProjectAddList")->trigger();
    f.form.Action("ProjectParam")->trigger();
    // slotsCalled lists every slot name in call order, so this also shows that openAs itself calls
    // no slot.
    EXPECT_EQ(f.fake.slotsCalled(), (std::vector<std::string>{"AddSheet", "EditProjectHeader"}));
}

// The lowest free number wins: an empty folder gives Project1, and with Project1, Project2 and
// Project4 present the gap Project3 is chosen, not Project5.
TEST(ProjectCommands, ProposedNameSkipsExistingProjects) {
    test::TempDir dir;
    EXPECT_EQ(ProposedProjectName(QString::fromStdString(dir.str())), "Project1");
    test::writeBytes(dir.file("Project1.hc"), "");
    test::writeBytes(dir.file("Project2.hc"), "");
    test::writeBytes(dir.file("Project4.hc"), "");
    EXPECT_EQ(ProposedProjectName(QString::fromStdString(dir.str())), "Project3");
}

// An accepted name yields an empty error text; the limit is 60 characters, so 60 'a' pass and 61
// fail.
TEST(ProjectCommands, NameChecks) {
    EXPECT_EQ(ProjectNameError("Project3"), "");
    EXPECT_EQ(ProjectNameError(test::cp("Насос 1")), "");
    EXPECT_EQ(ProjectNameError(std::string(60, 'a')), "");
    // Refused: empty, too long, either slash, the two-dot sequence anywhere, a colon and a
    // trailing dot; each failing name is printed with the failure.
    for (const std::string& bad : {std::string(), std::string(61, 'a'), std::string("a/b"), std::string("a\\b"),
                                  std::string(".."), std::string("a..b"), std::string("a:b"), std::string("a.")})
        EXPECT_NE(ProjectNameError(bad), "") << bad;
}

// Without the dialogs library the fallback asks; the kernel creates the project.
TEST(ProjectCommands, NewProjectThroughTheFallbackDialog) {
    // Without ZoDialogs.so in the program's System folder the commands fall back to their own
    // dialog, whose widgets the callback finds by object name.
    Fixture f;
    int shown = 0;
    // The runner's callback handles each modal dialog shown while it is in scope and its return
    // value becomes the dialog's result.
    Runner r([&](QDialog& dialog) {
        ++shown;
        auto* edit = dialog.findChild<QLineEdit*>("Edit");
        auto* list = dialog.findChild<QComboBox*>("FileList");
        // Anything other than the fallback dialog listing the single device is rejected, so a
        // wrong dialog still counts in shown but creates nothing.
        if (!edit || !list || list->count() != 1) return int(QDialog::Rejected);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Новый проект"));
        edit->setText(QString::fromUtf8("Насос"));
        list->setCurrentIndex(0);
        // Clicking OK sets the result that dialog.result() then returns to the runner.
        dialog.findChild<QPushButton*>("OK")->click();
        return dialog.result();
    });
    f.form.Action("NewProject")->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(f.fake.count("NewProject"), 1);
    // The kernel gets the name converted with test::cp and the bare device file name, not its
    // backslash path.
    EXPECT_EQ(f.fake.callsOf("NewProject")[0].args, (std::vector<std::string>{test::cp("Насос"), "Plc.dev"}));
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{"Проект Насос создан."});
    EXPECT_EQ(f.form.Session().Name(), QString::fromUtf8("Насос"));
    // A newly created project has no folder yet; it gets one on its first save.
    EXPECT_EQ(f.form.Session().Folder(), "");
    // The title joins the project name and the device file name; the icon text is the name with
    // .hc.
    EXPECT_EQ(f.form.windowTitle(), QString::fromUtf8("Orvanta configurator - Насос  (device: Plc.dev)"));
    EXPECT_EQ(f.form.windowIconText(), QString::fromUtf8("Насос.hc"));
    // Creating a project adds one sheet through the kernel.
    EXPECT_EQ(f.fake.count("AddSheet"), 1);
    // While a project is open New is disabled and Save enabled.
    EXPECT_FALSE(f.form.Action("NewProject")->isEnabled());
    EXPECT_TRUE(f.form.Action("SaveProject")->isEnabled());
}

// The dialogs library's new-project dialog is offered the first free name.
TEST(ProjectCommands, TheNewProjectDialogProposesTheFirstFreeName) {
    // Copying the dialogs library into System/ makes the command use its dialog instead of the
    // fallback.
    Fixture f;
    fs::create_directories(f.dir.path() / "System");
    fs::copy_file(std::string(ZO_PROGRAM_DIR) + "/System/ZoDialogs.so", f.dir.path() / "System" / "ZoDialogs.so");
    // With Project1.hc and Project2.hc already in the kernel's project folder, the first free name
    // is Project3.
    test::writeBytes(f.dir.file("Project/Project1.hc"), "");
    test::writeBytes(f.dir.file("Project/Project2.hc"), "");
    QString proposed;
    Runner r([&](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("ProjectName");
        // Only the library dialog, found by its object name and its ProjectName edit, is accepted,
        // and unchanged, so the proposed name is what reaches the kernel.
        if (dialog.objectName() != "TNewConfiguratorProject" || !name) return int(QDialog::Rejected);
        proposed = name->text();
        return int(QDialog::Accepted);
    });
    f.form.Action("NewProject")->trigger();
    EXPECT_EQ(proposed, "Project3");
    ASSERT_EQ(f.fake.count("NewProject"), 1);
    // The untouched proposal becomes the kernel's project name along with the bare device file
    // name.
    EXPECT_EQ(f.fake.callsOf("NewProject")[0].args, (std::vector<std::string>{"Project3", "Plc.dev"}));
    EXPECT_EQ(f.form.Session().Name(), "Project3");
}

TEST(ProjectCommands, NewProjectRefusesBadNamesAndCancel) {
    // The empty name is refused without a box, the other two with one box each; in none of them is
    // the kernel asked to create anything.
    for (const char* name : {"../evil", "a/b", ""}) {
        Fixture f;
        Runner r([&](QDialog& dialog) {
            // The name is typed as a plain char string, so every case here is ASCII.
            dialog.findChild<QLineEdit*>("Edit")->setText(name);
            dialog.findChild<QComboBox*>("FileList")->setCurrentIndex(0);
            dialog.findChild<QPushButton*>("OK")->click();
            return dialog.result();
        });
        f.form.Action("NewProject")->trigger();
        EXPECT_EQ(f.fake.count("NewProject"), 0) << name;
        EXPECT_EQ(f.form.Session().Name(), "") << name;
        EXPECT_EQ(f.ui.messages.size(), std::string(name).empty() ? 0u : 1u) << name;
    }
    Fixture f;
    f.form.Action("NewProject")->trigger();  // no runner: the dialog is rejected
    EXPECT_EQ(f.fake.count("NewProject"), 0);
}

// A rejected chooser must leave the open project, the kernel and the title untouched.
TEST(ProjectCommands, OpenCancelChangesNothing) {
    Fixture f;
    f.openAs("Old", f.dir.str() + "/Project/");
    // The title is overwritten so that any rewrite by the open command would show.
    f.form.setWindowTitle("before");
    // No runner is in scope, so the chooser is rejected.
    f.form.Action("OpenProject")->trigger();  // rejected
    EXPECT_EQ(f.fake.count("CloseProject"), 0);
    EXPECT_EQ(f.fake.count("OpenProject"), 0);
    EXPECT_EQ(f.form.Session().Name(), "Old");
    EXPECT_EQ(f.form.windowTitle(), "before");
}

// The open dialog lists the files' dates and sizes in the program's locale,
// Russian, whatever the system's locale is.
TEST(ProjectCommands, TheOpenDialogListsDatesAndSizesInTheProgramLocale) {
    // The size and date columns are read from the chooser's own file list after the program locale
    // has been made the default.
    Fixture f;
    const std::string file = f.dir.str() + "/Project/Pump.hc";
    test::writeBytes(file, std::string(2048, 'x'));
    // A fixed local time is stamped on the file so the date column has a known text to compare
    // with.
    const time_t when = QDateTime(QDate(2026, 12, 12), QTime(20, 25)).toSecsSinceEpoch();
    const utimbuf times{when, when};
    // utime sets both access and modification times; the chooser's date column shows the
    // modification time.
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    // The default locale is saved so that later tests run with it again.
    const QLocale before;
    SetProgramLocale();
    QString date, size;
    Runner r([&](QDialog& dialog) {
        // The chooser's internal list view, reached by its object name; other dialogs are
        // rejected.
        const auto* view = dialog.findChild<QTreeView*>("treeView");
        if (!view) return int(QDialog::Rejected);
        // The list fills in the background; a row not found leaves both texts empty.
        (void)QTest::qWaitFor(
            [&] {
                const QAbstractItemModel* list = view->model();
                for (int row = 0; row < list->rowCount(view->rootIndex()); ++row) {
                    // Column 0 holds file names; columns 1 and 3 hold size and date for the
                    // matching row.
                    if (list->index(row, 0, view->rootIndex()).data().toString() != "Pump.hc") continue;
                    size = list->index(row, 1, view->rootIndex()).data().toString();
                    date = list->index(row, 3, view->rootIndex()).data().toString();
                    return true;
                }
                return false;
            },
            10000);
        return int(QDialog::Rejected);
    });
    f.commands->OpenProjectExecute();
    // Restored before the expectations so a failing check cannot leave the program locale behind.
    QLocale::setDefault(before);
    EXPECT_EQ(date.toStdString(), "12.12.26 20:25");
    // 2048 bytes are shown as two kilobytes with two decimals and a comma separator, as the
    // program locale writes them.
    EXPECT_EQ(size.toStdString(), "2,00 кБ");
}

TEST(ProjectCommands, OpenChosenFileClosesTheOldOneFirst) {
    Fixture f;
    const std::string file = f.dir.str() + "/Project/Pump.hc";
    test::writeBytes(file, "");
    f.openAs("Old", f.dir.str() + "/Project/");
    // The old project has no file to compare with, so it counts as changed: its work is declined.
    f.ui.answer = platform::Answer::No;
    QString title;
    Runner r([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        // Only the file chooser is accepted; its title is kept for the check below.
        if (!chooser) return int(QDialog::Rejected);
        title = chooser->windowTitle();
        chooser->selectFile(QString::fromStdString(file));
        return int(QDialog::Accepted);
    });
    f.commands->OpenProjectExecute();
    EXPECT_EQ(title, QString::fromUtf8("Открытие проекта \"Orvanta configurator\""));
    // The old project (its work declined) is closed, then the chosen one opened; nothing is saved.
    std::vector<std::string> project;
    // Only the three project slots are kept, so the order check ignores any other kernel traffic.
    for (const std::string& slot : f.fake.slotsCalled())
        if (slot == "SaveProject" || slot == "CloseProject" || slot == "OpenProject") project.push_back(slot);
    EXPECT_EQ(project, (std::vector<std::string>{"CloseProject", "OpenProject"}));
    ASSERT_EQ(f.fake.count("CloseProject"), 1);
    // The old project is closed by the path built from the kernel's project folder, its name and
    // .hc.
    EXPECT_EQ(f.fake.callsOf("CloseProject")[0].args[0], f.dir.str() + "/Project/Old.hc");
    EXPECT_EQ(f.fake.callsOf("OpenProject")[0].args[0], file);
    EXPECT_EQ(f.form.Session().Name(), "Pump");
    // A project opened from a file shows its full path in the title.
    EXPECT_EQ(f.form.windowTitle(), QString::fromStdString("Orvanta configurator - " + file + "  (device: Plc.dev)"));
    EXPECT_TRUE(f.recent().empty());  // opening does not touch the recent list

    // A failed open logs, closes and leaves no project.
    f.fake.setResult("OpenProject", 3);
    f.fake.clearCalls();
    f.commands->OpenProjectExecute();
    EXPECT_EQ(f.form.Session().Name(), "");
    EXPECT_EQ(f.form.windowTitle(), "Orvanta configurator");
    EXPECT_EQ(f.form.windowIconText(), "Configurator");
    // After the failed open the kernel's project is closed with an empty path, and the title and
    // icon text go back to their values without a project.
    EXPECT_EQ(f.fake.callsOf("CloseProject").back().args[0], "");
}

// A never-saved project goes into the kernel's project folder as <name>.hc; the session then
// remembers that folder with a trailing slash and the recent list gets the full path.
TEST(ProjectCommands, SaveStoresInTheProjectFolderAndRemembersIt) {
    Fixture f;
    f.openAs("Pump", "");
    f.form.Action("SaveProject")->trigger();
    const std::string path = f.dir.str() + "/Project/Pump.hc";
    ASSERT_EQ(f.fake.count("SaveProject"), 1);
    EXPECT_EQ(f.fake.callsOf("SaveProject")[0].args[0], path);
    EXPECT_EQ(f.form.Session().Folder().toStdString(), f.dir.str() + "/Project/");
    EXPECT_EQ(f.recent(), std::vector<std::string>{path});
    EXPECT_EQ(f.form.windowTitle(), QString::fromStdString("Orvanta configurator - " + path + "  (device: Plc.dev)"));
}

// The kernel's refusal (a read-only folder, a full disk) is reported and the
// recent list, the title and the names stay as they were.
TEST(ProjectCommands, FailedSaveChangesNothing) {
    Fixture f;
    // A negative result makes the fake kernel refuse every save.
    f.fake.setResult("SaveProject", -2);
    f.openAs("Pump", "");
    f.form.setWindowTitle("before");
    f.form.Action("SaveProject")->trigger();
    // One box for the failed save; the folder stays empty, so the project still counts as never
    // saved.
    EXPECT_EQ(f.ui.messages.size(), 1u);
    EXPECT_TRUE(f.recent().empty());
    EXPECT_EQ(f.form.windowTitle(), "before");
    EXPECT_EQ(f.form.Session().Folder(), "");

    // Save as to another file fails the same way and adds a second box; the name does not switch
    // to Other.
    Runner r([&](QDialog& dialog) {
        qobject_cast<QFileDialog*>(&dialog)->selectFile(QString::fromStdString(f.dir.str() + "/Other.hc"));
        return int(QDialog::Accepted);
    });
    f.form.Action("SaveProjectAs")->trigger();
    EXPECT_EQ(f.ui.messages.size(), 2u);
    EXPECT_TRUE(f.recent().empty());
    EXPECT_EQ(f.form.Session().Name(), "Pump");
    EXPECT_EQ(f.form.windowTitle(), "before");
}

// A path the kernel's Windows-1251 cannot hold never reaches the kernel: the
// box names it readably, the open project stays, nothing is saved there.
TEST(ProjectCommands, APathOutsideWindows1251IsRefusedBeforeTheKernel) {
    Fixture f;
    // A folder name holding characters Windows-1251 has no code for, created for real so the
    // chooser can pick a file in it.
    const std::string folder = f.dir.str() + "/日本 ü";
    std::filesystem::create_directories(folder);
    test::writeBytes(folder + "/Plant.hc", "<x/>");
    f.openAs("Pump", f.dir.str() + "/Project/");
    Runner open([&](QDialog& dialog) {
        qobject_cast<QFileDialog*>(&dialog)->selectFile(QString::fromStdString(folder + "/Plant.hc"));
        return int(QDialog::Accepted);
    });
    f.commands->OpenProjectExecute();
    ASSERT_EQ(f.ui.messages.size(), 1u);
    // The box writes each such character as <U+hex> instead of the raw text, so the path stays
    // readable.
    EXPECT_NE(f.ui.messages[0].find(f.dir.str() + "/<U+65E5><U+672C> <U+00FC>/Plant.hc"), std::string::npos)
        << f.ui.messages[0];
    EXPECT_NE(f.ui.messages[0].find("Windows-1251"), std::string::npos);
    // Neither open nor close reaches the kernel, so the open project Pump stays as it was.
    EXPECT_EQ(f.fake.count("OpenProject"), 0);
    EXPECT_EQ(f.fake.count("CloseProject"), 0);
    EXPECT_EQ(f.form.Session().Name(), "Pump");

    // Save as into the same folder is refused the same way, with a second box and no save.
    Runner saveAs([&](QDialog& dialog) {
        qobject_cast<QFileDialog*>(&dialog)->selectFile(QString::fromStdString(folder + "/Pump.hc"));
        return int(QDialog::Accepted);
    });
    f.form.Action("SaveProjectAs")->trigger();
    EXPECT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(f.fake.count("SaveProject"), 0);
    // The session keeps its earlier folder and the recent list stays empty.
    EXPECT_EQ(f.form.Session().Folder().toStdString(), f.dir.str() + "/Project/");
    EXPECT_TRUE(f.recent().empty());
}

// The file every route opens (the command line, the open command, the recent
// list) is checked before the kernel or the open project is touched: a name
// New and Save As would refuse (a quote and blanks that would split a tool's
// command line, a line feed that would continue it), no such file, a folder.
// The box names the file readably.
TEST(ProjectCommands, AnOpenedFileIsCheckedOnEveryRouteBeforeTheKernel) {
    // Each case runs on the three routes that open a file; the expected text is searched for as
    // part of the box.
    enum Route { CommandLine, Open, Recent };
    struct Case {
        const char* what;
        std::string name;
        enum { File, Folder, Missing } kind;
        std::string said;  // in the box (UTF-8)
    } cases[] = {
        {"quote", "AvrDemo\" \"-o=pwned.hc", Case::File, "Недопустимое имя проекта: \"AvrDemo\" \"-o=pwned\""},
        {"line feed", "Pump\nnop.hc", Case::File, "Недопустимое имя проекта: \"Pump<U+000A>nop\""},
        {"missing", "Gone.hc", Case::Missing, "/Project/Gone.hc\" не найден."},
        {"folder", "Dir.hc", Case::Folder, "/Project/Dir.hc\" не открыт: это папка, а не файл проекта."},
    };
    for (const Case& c : cases)
        for (const Route route : {CommandLine, Open, Recent}) {
            // The chooser itself hands out no folder, and reads quotes in a
            // typed name as its own list of names.
            if (route == Open && (c.kind == Case::Folder || c.name.find('"') != std::string::npos)) continue;
            // Labels any failure with the case and the route's number in the enum.
            SCOPED_TRACE(std::string(c.what) + " route " + std::to_string(route));
            Fixture f;
            const std::string path = f.dir.str() + "/Project/" + c.name;
            // The case's kind decides whether a file, a folder or nothing exists at the path.
            if (c.kind == Case::File) test::writeBytes(path, "<x/>");
            if (c.kind == Case::Folder) fs::create_directories(path);
            const QString file = QString::fromStdString(path);
            if (route == CommandLine) {
                // The options file the first showing reads.
                fs::copy_file(std::string(ZO_PROGRAM_DIR) + "/Struct/Options.xml", f.dir.file("Options.xml"));
                // The command-line route opens during the form's first showing, with no project
                // open before it.
                f.form.SetCommandLineProject(file);
                f.form.FormShow();
            } else {
                // The other two routes start with a project open, to show the check runs before
                // that project is closed or asked about.
                f.openAs("Old", f.dir.str() + "/Project/");
                if (route == Open) {
                    Runner r([&](QDialog& dialog) {
                        qobject_cast<QFileDialog*>(&dialog)->selectFile(file);
                        return int(QDialog::Accepted);
                    });
                    f.commands->OpenProjectExecute();
                } else {
                    // With the path as the only recent entry, index 0 of the recent list picks it.
                    AddRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, test::cp(path));
                    f.commands->FastOpenPrjClick(0);
                }
                EXPECT_EQ(f.form.Session().Name(), "Old");
                // No question means the check happened before any close of the old project.
                EXPECT_TRUE(f.ui.questions.empty()) << "nothing is asked about the open project";
            }
            ASSERT_EQ(f.ui.messages.size(), 1u);
            EXPECT_NE(f.ui.messages[0].find(c.said), std::string::npos) << f.ui.messages[0];
            // The line feed must appear only as its escape, never as a raw break in the box.
            EXPECT_EQ(f.ui.messages[0].find("Pump\nnop"), std::string::npos) << "the line feed is named, not written";
            EXPECT_EQ(f.fake.count("OpenProject"), 0);
            EXPECT_EQ(f.fake.count("CloseProject"), 0);
            // On the command line nothing is left open after the refusal.
            if (route == CommandLine) {
                EXPECT_FALSE(f.form.Session().IsOpen());
            }
        }
}

// Every entry hands the kernel <folder><name>.hc and closes the kernel's
// project after a refusal; the command line and File > Open leave the program
// folder current whatever was current before, the project opened or not.
TEST(ProjectCommands, EveryEntryOpensThroughTheKernelAndLeavesTheProgramFolderCurrent) {
    // Both outcomes of OpenProject are run on all three routes.
    enum Route { CommandLine, Open, Recent };
    for (const Route route : {CommandLine, Open, Recent})
        for (const bool refused : {false, true}) {
            SCOPED_TRACE("route " + std::to_string(route) + (refused ? " refused" : " opened"));
            Fixture f;
            test::TempDir elsewhere;
            const std::string path = f.dir.str() + "/Project/Plant.hc";
            test::writeBytes(path, "<x/>");
            // A result of -1 makes the fake kernel refuse the open.
            if (refused) f.fake.setResult("OpenProject", -1);
            // The current folder is moved away so the test can see which routes set it back to the
            // program folder.
            QDir::setCurrent(QString::fromStdString(elsewhere.str()));
            if (route == CommandLine) {
                // The options file the first showing reads, where the kernel says it is.
                fs::copy_file(std::string(ZO_PROGRAM_DIR) + "/Struct/Options.xml", f.dir.file("Options.xml"));
                // The first showing looks for its options file in the folder the kernel names,
                // here the program folder.
                f.fake.setText("GetStructFolder", f.dir.str());
                // The command line names Plant.txt, yet the kernel gets Plant.hc: the file on the
                // command line is opened with its extension replaced by .hc.
                f.form.SetCommandLineProject(QString::fromStdString(f.dir.str() + "/Project/Plant.txt"));
                f.form.FormShow();
            } else if (route == Open) {
                // A runner that picks the given file in the chooser.
                Runner r(test::chooseFile(path));
                f.commands->OpenProjectExecute();
            } else {
                AddRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, test::cp(path));
                f.commands->FastOpenPrjClick(0);
            }
            // The recent list leaves the current folder as it was.
            EXPECT_EQ(QDir::currentPath().toStdString(), route == Recent ? elsewhere.str() : f.dir.str());
            ASSERT_EQ(f.fake.count("OpenProject"), 1);
            EXPECT_EQ(f.fake.callsOf("OpenProject")[0].args[0], path);
            EXPECT_EQ(f.form.Session().IsOpen(), !refused);
            // A refused open is followed by one close of the kernel's project and, here, by no
            // box.
            EXPECT_EQ(f.fake.count("CloseProject"), refused ? 1 : 0);
            EXPECT_TRUE(f.ui.messages.empty());
        }
}

// On its first save the project would go to an existing Pump.hc, so the user is asked first.
TEST(ProjectCommands, FirstSaveAsksBeforeReplacingAFile) {
    Fixture f;
    test::writeBytes(f.dir.file("Project/Pump.hc"), "old");
    f.openAs("Pump", "");
    // No keeps the file: nothing is saved and the session stays without a folder.
    f.ui.answer = platform::Answer::No;
    f.form.Action("SaveProject")->trigger();
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.fake.count("SaveProject"), 0);
    EXPECT_EQ(f.form.Session().Folder(), "");
    // Yes replaces the file; the second trigger asks again and then saves.
    f.ui.answer = platform::Answer::Yes;
    f.form.Action("SaveProject")->trigger();
    EXPECT_EQ(f.fake.count("SaveProject"), 1);
}

// Save as takes the project name from the chosen file's base name and records the file in the
// recent list.
TEST(ProjectCommands, SaveAsTakesTheChosenFile) {
    Fixture f;
    f.openAs("Pump", f.dir.str() + "/Project/");
    const std::string chosen = f.dir.str() + "/Project/Copy.hc";
    QString proposed;
    Runner r([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        proposed = chooser->windowTitle();
        chooser->selectFile(QString::fromStdString(chosen));
        return int(QDialog::Accepted);
    });
    f.form.Action("SaveProjectAs")->trigger();
    // The chooser carries the save title; the kernel then saves to the chosen path.
    EXPECT_EQ(proposed, QString::fromUtf8("Сохранение проекта \"Orvanta configurator\""));
    EXPECT_EQ(f.fake.callsOf("SaveProject")[0].args[0], chosen);
    EXPECT_EQ(f.form.Session().Name(), "Copy");
    EXPECT_EQ(f.recent(), std::vector<std::string>{chosen});
    EXPECT_EQ(f.form.windowIconText(), "Copy.hc");
}

// Close asks first: Cancel keeps the project and calls no kernel close, No closes without saving.
TEST(ProjectCommands, CloseRemembersTheProjectAndCancelKeepsIt) {
    Fixture f;
    const std::string path = f.dir.str() + "/Project/Pump.hc";
    test::writeBytes(path, "<x/>");
    f.openAs("Pump", f.dir.str() + "/Project/");
    f.ui.answer = platform::Answer::Cancel;
    f.form.Action("CloseProject")->trigger();
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.fake.count("CloseProject"), 0);
    EXPECT_EQ(f.form.Session().Name(), "Pump");
    f.ui.answer = platform::Answer::No;
    f.form.Action("CloseProject")->trigger();
    // The kernel is closed by the folder-plus-name path, which is also what the recent list keeps.
    EXPECT_EQ(f.fake.callsOf("CloseProject").back().args[0], path);
    EXPECT_EQ(f.form.Session().Name(), "");
    EXPECT_EQ(f.recent(), std::vector<std::string>{path});
    // With no project the title falls back to the bare program title.
    EXPECT_EQ(f.form.windowTitle(), "Orvanta configurator");
}

// A project never saved has no file to compare with: closing it always asks,
// and Да saves it into the project folder first.
TEST(ProjectCommands, ClosingANeverSavedProjectAsksAndSavesIt) {
    // A never-saved project always asks on close; Yes saves it into the kernel's project folder,
    // then closes.
    Fixture f;
    f.openAs("Pump", "");
    f.ui.answer = platform::Answer::Cancel;
    f.form.Action("CloseProject")->trigger();
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.fake.count("CloseProject"), 0);
    EXPECT_EQ(f.form.Session().Name(), "Pump");
    f.ui.answer = platform::Answer::Yes;
    f.form.Action("CloseProject")->trigger();
    const std::string path = f.dir.str() + "/Project/Pump.hc";
    const std::vector<std::string> order = f.fake.slotsCalled();
    const auto saved = std::find(order.begin(), order.end(), "SaveProject");
    ASSERT_NE(saved, order.end());
    // Searching for CloseProject from the SaveProject position proves the save came first.
    EXPECT_NE(std::find(saved, order.end(), "CloseProject"), order.end()) << "saved before it is closed";
    EXPECT_EQ(f.fake.callsOf("SaveProject")[0].args[0], path);
    EXPECT_EQ(f.fake.callsOf("CloseProject")[0].args[0], path);
    EXPECT_EQ(f.form.Session().Name(), "");
    EXPECT_EQ(f.recent(), std::vector<std::string>{path});
}

// Closing the main window goes the same way: a project never saved is saved
// into the project folder, not as "<name>.hc" of the current folder.
TEST(ProjectCommands, ClosingTheWindowWithANeverSavedProjectSavesIntoTheProjectFolder) {
    // close() returns false while the question is cancelled and true once Yes has saved.
    Fixture f;
    f.openAs("Pump", "");
    f.ui.answer = platform::Answer::Cancel;
    EXPECT_FALSE(f.form.close());
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.fake.count("SaveProject"), 0);
    f.ui.answer = platform::Answer::Yes;
    EXPECT_TRUE(f.form.close());
    ASSERT_EQ(f.fake.count("SaveProject"), 1);
    EXPECT_EQ(f.fake.callsOf("SaveProject")[0].args[0], f.dir.str() + "/Project/Pump.hc");
    // The save went to the project folder, so no Pump.hc appears directly in the program folder.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("Pump.hc")));
}

// A save that fails in the close question is reported and the question comes
// again: save elsewhere, close without saving, or keep the window.
TEST(ProjectCommands, AFailedSaveInTheCloseQuestionOffersAnotherPlaceOrClosing) {
    // Every save fails at first, so the close question comes back after the failure box.
    Fixture f;
    f.openAs("Pump", "");
    f.fake.setResult("SaveProject", -1);
    using platform::Answer;
    // Да (fails), then Отмена: the window stays.
    f.ui.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(f.form.close());
    ASSERT_EQ(f.ui.questions.size(), 2u);
    // The second question says the project was not saved and offers the choices again.
    EXPECT_NE(f.ui.questions[1].find("не сохранен"), std::string::npos) << f.ui.questions[1];
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.messages[0].find("Не удалось сохранить проект"), std::string::npos);
    EXPECT_EQ(f.form.Session().Name(), "Pump");
    // Да (fails), Да: another place, which saves.
    f.fake.setHook<TPathProc>("SaveProject", [&](const char* path) {
        return std::string(path).find("/Elsewhere/") != std::string::npos ? 0 : -1;
    });
    std::filesystem::create_directories(f.dir.file("Elsewhere"));
    Runner r([&](QDialog& dialog) {
        qobject_cast<QFileDialog*>(&dialog)->selectFile(QString::fromStdString(f.dir.str() + "/Elsewhere/Pump.hc"));
        return int(QDialog::Accepted);
    });
    // The second Yes opens the chooser, which picks Elsewhere/Pump.hc; that save succeeds and the
    // window closes.
    f.ui.answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(f.form.close());
    EXPECT_EQ(f.fake.callsOf("SaveProject").back().args[0], f.dir.str() + "/Elsewhere/Pump.hc");
}

// Нет after a failed save closes without saving.
TEST(ProjectCommands, AFailedSaveInTheCloseQuestionCanCloseWithoutSaving) {
    // Yes fails, then No closes the window without a second save attempt.
    Fixture f;
    f.openAs("Pump", "");
    f.fake.setResult("SaveProject", -1);
    f.ui.answers = {platform::Answer::Yes, platform::Answer::No};
    EXPECT_TRUE(f.form.close());
    EXPECT_EQ(f.fake.count("SaveProject"), 1);
}

// The recent list is shown most recent first, numbered from 0, and entries whose file is gone are
// left out.
TEST(ProjectCommands, FileMenuListsRecentProjectsAndFastOpens) {
    Fixture f;
    const std::string a = f.dir.str() + "/Project/A.hc";
    const std::string b = f.dir.str() + "/Project/B.hc";
    test::writeBytes(a, "");
    test::writeBytes(b, "");
    // Added in the order A, gone.hc, B; gone.hc has no file, so the menu shows only B as 0 and A
    // as 1.
    AddRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, a);
    AddRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, f.dir.str() + "/gone.hc");
    AddRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, b);
    QMenu& menu = *f.commands->FileMenu();
    f.commands->FilesClick(menu);
    QStringList texts;
    // Separators are written as "-" so the whole menu compares as one list.
    for (QAction* item : menu.actions()) texts << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Новый проект"), QString::fromUtf8("Открыть проект"),
                                  QString::fromUtf8("Закрыть проект"), "-", QString::fromUtf8("Схранить проект"),
                                  QString::fromUtf8("Сохранить проект как"), "-",
                                  QString::fromStdString("0. " + b), QString::fromStdString("1. " + a), "-",
                                  QString::fromUtf8("Выход")}));
    // With a project open New and Open are disabled when the menu is rebuilt.
    f.openAs("Open", f.dir.str() + "/Project/");
    f.commands->FilesClick(menu);
    EXPECT_FALSE(menu.findChild<QAction*>("FileNewProject")->isEnabled());
    EXPECT_FALSE(menu.findChild<QAction*>("FileOpenProject")->isEnabled());
    // The open project has no file to compare with here: the question comes first.
    f.ui.answer = platform::Answer::Cancel;
    // Recent1 is A; the open project has no file to compare with, so the question comes before any
    // close.
    menu.findChild<QAction*>("Recent1")->trigger();
    EXPECT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.fake.count("CloseProject"), 0);
    EXPECT_EQ(f.form.Session().Name(), "Open");
    f.ui.answer = platform::Answer::No;
    f.fake.clearCalls();
    menu.findChild<QAction*>("Recent1")->trigger();
    // Once No is given, the old project is closed before A is opened.
    EXPECT_EQ(f.fake.slotsCalled()[0], "CloseProject");
    EXPECT_EQ(f.fake.callsOf("OpenProject")[0].args[0], a);
    EXPECT_EQ(f.form.Session().Name(), "A");
}

TEST(ProjectCommands, ProjectMenuSheetsFilesAndRunItemsForTheRuntimeDevice) {
    Fixture f;
    f.openAs("Pump", "/p/");
    // 0x10002 masked to its low 16 bits gives 2 sheets; the bits above are ignored.
    f.fake.setResult("GetSheetCount", 0x10002);  // the low 16 bits count
    // Static so the captureless hook can hand out pointers that outlive the test's local scope.
    static TSheetRecord sheets[2] = {};
    std::strcpy(sheets[0].Name, "Main");
    std::strcpy(sheets[1].Name, "Pumps");
    f.fake.setHook<TGetSheetProc>("GetSheet", [](int32_t i) { return &sheets[i]; });
    f.fake.setResult("LibraryFileCount", 1);
    f.fake.setText("GetLibraryFile", "\\Lib\\Base.xml");
    QUrl shown;
    // URL opening is replaced to catch the library file's URL, and set back at the end of the
    // test.
    platform::SetUrlOpener([&](const QString& url) { shown = QUrl(url); return true; });
    QMenu& menu = *f.commands->ProjectMenu();
    // Rebuilds the Project menu each time and counts the items of its Configuration submenu.
    auto configItems = [&] {
        f.commands->Project1Click(menu);
        return menu.findChild<QMenu*>("Configuration")->actions().size();
    };
    EXPECT_EQ(configItems(), 3);
    f.fake.setText("GetDeviceProgram", "VT_win.exe");
    // Once the kernel names a device program, the Configuration submenu grows from 3 to 6 items.
    EXPECT_EQ(configItems(), 6);
    QMenu* schemes = menu.findChild<QMenu*>("Shems");
    ASSERT_NE(schemes, nullptr);
    // One scheme item for each of the two sheets, in the kernel's order.
    ASSERT_EQ(schemes->actions().size(), 2);
    EXPECT_EQ(schemes->actions()[1]->text(), "Pumps");
    schemes->actions()[1]->trigger();
    // Triggering a scheme item asks the kernel to open that sheet's window by name.
    EXPECT_EQ(f.fake.callsOf("OpenSheetWindow")[0].args[0], "Pumps");
    menu.findChild<QMenu*>("LibraryFiles")->actions()[0]->trigger();
    EXPECT_EQ(shown.toLocalFile().toStdString(), f.dir.str() + "/Lib/Base.xml");
    platform::SetUrlOpener({});
}

// With no MDI child active the zoom commands call nothing in the kernel.
TEST(ProjectCommands, ZoomWithoutASchemeWindowDoesNothing) {
    Fixture f;
    f.commands->ScalePlExecute();
    f.commands->ScaleMiExecute();
    f.commands->Scale100Execute();
    EXPECT_TRUE(f.fake.calls().empty());
}

// The zoom commands reach the active scheme window through what every scheme
// window is (ISchemeWindow), whatever its class; another child is left alone.
TEST(ProjectCommands, ZoomActsOnTheActiveSchemeWindow) {
    // The form is shown and sized so the MDI area can hold an active sub-window.
    Fixture f;
    f.form.resize(800, 600);
    f.form.show();
    // The fake scheme window logs each zoom call it receives.
    auto* scheme = new test::FakeSchemeWindow;
    f.form.MdiArea()->addSubWindow(scheme);
    scheme->show();
    f.form.MdiArea()->setActiveSubWindow(scheme);
    f.commands->ScalePlExecute();
    f.commands->ScaleMiExecute();
    f.commands->Scale100Execute();
    EXPECT_EQ(scheme->log, (QStringList{"zoom in", "zoom out", "zoom 100"}));
    // A plain label in the MDI area is not a scheme window, so zoom leaves it alone and the
    // scheme's log stays at three entries.
    QMdiSubWindow* other = f.form.MdiArea()->addSubWindow(new QLabel("library"));
    other->show();
    f.form.MdiArea()->setActiveSubWindow(other);
    f.commands->ScalePlExecute();
    EXPECT_EQ(scheme->log.size(), 3);
}

}  // namespace
}  // namespace zo::configurator
