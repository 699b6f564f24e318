// The main window's actions (one table, captions as the users know them) and
// their states with and without a project, a kernel and an active scheme window.
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/Actions.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/PanelLogForm.h"
#include "support/FakeKernel.h"
#include "support/FakeSchemeWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <functional>
#include <initializer_list>

namespace zo::configurator {
namespace {

using test::FakeKernel;

// The actions that need an open project, listed here so the tests check them all together.
const char* const kProject[] = {"SaveProject",   "SaveProjectAs",    "CloseProject",      "WinMinimize",
                                "WinHorizontal", "WinCascade",       "ProjectUpload",     "ProjectParam",
                                "ProjectAddList", "ProjectCreateCFG", "ProjectRunUpload", "ProjectStopUpload",
                                "ReginSelect",   "RegimSoeden",      "RegimDebug"};
// The zoom actions, which also need an active scheme window.
const char* const kView[] = {"ScalePl", "ScaleMi", "Scale100"};

void expectEnabled(TMainForm& form, std::initializer_list<const char*> names, bool enabled) {
    for (const char* name : names) EXPECT_EQ(form.Action(name)->isEnabled(), enabled) << name;
}

// Nothing to view, and Undo and Redo off (they always are).
void expectViewAndUndoOff(TMainForm& form) {
    for (const char* name : kView) EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
    expectEnabled(form, {"EditUndo", "EditRedo"}, false);
}

TEST(MainFormActions, CaptionsShortcutsAndHintsFromTheTable) {
    TProjectSession session;
    TMainForm form{session};
    struct Row {
        const char* name;
        const char* caption;
    } rows[] = {{"NewProject", "Новый проект"},
                {"OpenProject", "Открыть проект"},
                {"SaveProject", "Схранить проект"},
                {"SaveProjectAs", "Сохранить проект как"},
                {"CloseProject", "Закрыть проект"},
                {"WinMinimize", "Свернуть схемы"},
                {"WinHorizontal", "Расположить схемы"},
                {"WinCascade", "Каскадом схемы"},
                {"ProjectUpload", "Собрать проект"},
                {"ProjectParam", "Параметры пректа"},
                {"ProjectAddList", "Новый лист"},
                {"ProjectCreateCFG", "Создать файл конфигураций"},
                {"ProjectRunUpload", "Выполнить\\Перезапустить собранный проект"},
                {"ProjectStopUpload", "Остановить запущенный проект"},
                {"ReginSelect", "Режим выбора"},
                {"RegimSoeden", "Режим соединения"},
                {"RegimDebug", "Режим отладка"},
                {"EditUndo", "Отменить"},
                {"EditRedo", "Повторить"},
                {"ScalePl", "Увеличить"},
                {"ScaleMi", "Уменьшить"}};
    for (const Row& row : rows) {
        QAction* a = form.Action(row.name);
        ASSERT_NE(a, nullptr) << row.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(row.caption)) << row.name;
    }
    EXPECT_EQ(form.Action("EditUndo")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(form.Action("EditRedo")->shortcut(), QKeySequence("Ctrl+U"));
    EXPECT_EQ(form.Action("Scale100")->toolTip(), "100%");
    EXPECT_EQ(form.Action("ProjectRunUpload")->toolTip(), QString::fromUtf8("Запустить Upload\\autoexec.bat"));
    EXPECT_EQ(form.Action("ProjectStopUpload")->toolTip(), QString::fromUtf8("Остановить запущенное из \"Upload\\\""));
    EXPECT_EQ(form.Action("NoSuchAction"), nullptr);
    // The table holds 24 actions in all, more than the rows checked above.
    EXPECT_EQ(form.Actions().All().size(), 24);
}

// Every command declared in the table has exactly the handler it is declared
// with once the window made its commands: the two that do nothing have none.
TEST(MainFormActions, EveryDeclaredCommandIsHandledAndTheInertOnesAreNot) {
    TProjectSession session;
    TMainForm form{session};
    // A fully made window reports no declared action without a handler.
    EXPECT_EQ(form.Actions().Unhandled(), QVector<ActionId>{});
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const TActionSpec& spec = ActionSpec(ActionId(i));
        // Looking up an action by its id and by its table name gives the same object.
        ASSERT_EQ(form.Action(ActionId(i)), form.Action(QString::fromLatin1(spec.name))) << spec.name;
        EXPECT_EQ(spec.handled, std::string(spec.name) != "EditUndo" && std::string(spec.name) != "EditRedo")
            << spec.name;
    }
    // A further action declared but not connected is reported.
    TActions loose(form);
    EXPECT_EQ(loose.Unhandled().size(), qsizetype(kActionCount - 2));
}

TEST(MainFormActions, WithoutProjectOrKernelOnlyNewAndOpenAreEnabled) {
    TProjectSession session;
    TMainForm form{session};
    form.UpdateActionStates();
    expectEnabled(form, {"NewProject", "OpenProject"}, true);
    for (const char* name : kProject) EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
    expectViewAndUndoOff(form);
}

TEST(MainFormActions, ActivatingTheMainWindowBringsTheStatesUpToDate) {
    TProjectSession session;
    TMainForm form{session};
    form.show();
    // Both states are set wrong on purpose, so only the activation can put them right.
    form.Action("NewProject")->setEnabled(false);  // a state gone stale
    form.Action("SaveProject")->setEnabled(true);
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    EXPECT_TRUE(form.Action("NewProject")->isEnabled());
    EXPECT_FALSE(form.Action("SaveProject")->isEnabled());
}

TEST(MainFormActions, OpenProjectEnablesProjectActionsAndChecksTheKernelMode) {
    FakeKernel fake;
    TProjectSession session;
    TMainForm form{session};
    form.Session().SetRecord(&fake.record());
    form.Session().New("Project1", "Plc.dev");
    const struct {
        int mode;
        const char* checked;
    } modes[] = {{0, "ReginSelect"}, {2, "RegimSoeden"}, {3, "RegimDebug"}, {1, nullptr}, {7, nullptr}};
    for (const auto& m : modes) {
        fake.setResult("GetMode", m.mode);
        form.UpdateActionStates();
        for (const char* name : {"ReginSelect", "RegimSoeden", "RegimDebug"})
            EXPECT_EQ(form.Action(name)->isChecked(), m.checked && std::string(m.checked) == name)
                << "mode " << m.mode << " " << name;
    }
    // With a project open, New and Open are disabled and every project action is enabled.
    expectEnabled(form, {"NewProject", "OpenProject"}, false);
    for (const char* name : kProject) EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
    // No active scheme window: the view actions stay off; Undo and Redo always.
    expectViewAndUndoOff(form);
}

// The states follow the session's signals with no call of UpdateActionStates:
// before each step every state is made stale, then the session alone opens,
// changes the mode, saves under another name and closes.
TEST(MainFormActions, TheStatesFollowTheSessionsSignals) {
    FakeKernel fake;
    TProjectSession session;
    TMainForm form{session};
    session.SetRecord(&fake.record());
    fake.setResult("GetMode", 2);
    const struct {
        const char* what;
        std::function<void()> step;
        bool open;
        const char* checked;
    } steps[] = {
        {"opened", [&] { session.Open("/p/Pump.hc"); }, true, "RegimSoeden"},
        {"mode", [&] { fake.setResult("GetMode", 3); session.SetMode(KernelMode::Debug); }, true, "RegimDebug"},
        {"renamed", [&] { session.Save("/p/Tank.hc"); }, true, "RegimDebug"},
        {"closed", [&] { session.Close(); }, false, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Every action's enabled state is inverted and the mode actions unchecked, so the checks
        // pass only if the session's signal rewrote them.
        for (QAction* action : form.findChildren<QAction*>()) action->setEnabled(!action->isEnabled());
        for (const char* name : {"ReginSelect", "RegimSoeden", "RegimDebug"}) form.Action(name)->setChecked(false);
        s.step();
        expectEnabled(form, {"NewProject", "OpenProject"}, !s.open);
        for (const char* name : kProject) EXPECT_EQ(form.Action(name)->isEnabled(), s.open) << name;
        expectViewAndUndoOff(form);
        if (s.checked) {
            EXPECT_TRUE(form.Action(s.checked)->isChecked());
        }
    }
    // The record is taken from the session before the fake kernel is destroyed.
    session.SetRecord(nullptr);
}

TEST(MainFormActions, ViewActionsFollowTheActiveChild) {
    FakeKernel fake;
    TProjectSession session;
    TMainForm form(session, test::fakeSchemeWindowFactory());
    form.Session().SetRecord(&fake.record());
    form.Session().New("Project1", "Plc.dev");
    form.resize(800, 600);
    form.show();
    // The fake factory makes the window; std::nullopt stands for no placement, scroll or scale.
    ASSERT_EQ(form.CreateSchemeWindow("S", std::nullopt, std::nullopt, std::nullopt), 0);
    QMdiSubWindow* scheme = form.MdiArea()->subWindowList().first();
    form.MdiArea()->setActiveSubWindow(scheme);
    for (const char* name : kView) EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
    EXPECT_FALSE(form.Action("EditUndo")->isEnabled());
    // Another child (e.g. the element library) active: the view actions go off.
    QMdiSubWindow* other = form.MdiArea()->addSubWindow(new QLabel("library"));
    other->show();
    // Any other active child turns the zoom actions off again.
    form.MdiArea()->setActiveSubWindow(other);
    for (const char* name : kView) EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
    // Without a project nothing of the view is enabled, whatever is active.
    form.Session().Close();
    // Without a project the zoom actions stay off even with a scheme window active.
    form.MdiArea()->setActiveSubWindow(scheme);
    for (const char* name : kView) EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
    EXPECT_TRUE(form.Action("NewProject")->isEnabled());
}

TEST(MainFormActions, KernelSlotUpdatesTheStates) {
    FakeKernel fake;
    TProjectSession session;
    TMainForm form{session};
    form.Session().SetRecord(&fake.record());
    SetHostServices(&form);
    WriteHostSlots(*form.Session().Record());
    form.Session().New("P", "Plc.dev");
    fake.setResult("GetMode", 3);
    // The kernel calling its own slot updates the form's states, including the checked mode.
    fake.record().UpdateActionStates();
    EXPECT_TRUE(form.Action("RegimDebug")->isChecked());
    EXPECT_TRUE(form.Action("SaveProject")->isEnabled());
    // The services pointer is global and is cleared before the form goes.
    SetHostServices(nullptr);
}

TEST(MainForm, HoldsTheMdiAreaTheLogPanelAndFourStatusPanels) {
    TProjectSession session;
    TMainForm form{session};
    EXPECT_EQ(form.centralWidget(), form.MdiArea());
    ASSERT_NE(form.LogPanel(), nullptr);
    EXPECT_EQ(form.LogDock()->widget(), form.LogPanel());
    EXPECT_EQ(form.findChild<TPanelLogForm*>("PanelLogForm"), form.LogPanel());
    for (int i = 0; i < TMainForm::kStatusPanels; ++i)
        EXPECT_NE(form.findChild<QLabel*>(QString("StatusPanel%1").arg(i)), nullptr) << i;
    // There are only panels 0 to 3; asking for panel 4 gives null.
    EXPECT_EQ(form.StatusPanel(4), nullptr);
}

}  // namespace
}  // namespace zo::configurator
