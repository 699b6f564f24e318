// The window menu (panels shown and hidden) and the arranging of the scheme
// windows within the MDI area's viewport.
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/MainMenus.h"
#include "configurator/shell/WindowMenu.h"
#include "configurator/windows/CustomDockForm.h"
#include "support/FakeSchemeWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

namespace zo::configurator {
namespace {

// Each test builds its own session and main form, whose scheme windows come from the fake factory.
// The form is sized and shown before any test runs, so the MDI viewport has a real size that the
// arranging commands can divide.
struct Fixture {
    TProjectSession session;
    TMainForm form{session, test::fakeSchemeWindowFactory()};
    QMdiSubWindow* other = nullptr;

    Fixture() {
        form.resize(1000, 800);
        form.show();
        // Lets the resize and show take effect before a test reads the viewport size.
        QCoreApplication::processEvents();
    }
    // Creation must report 0. The new scheme window is taken to be the last child in creation
    // order, then shown so that its geometry and visibility can be checked.
    QMdiSubWindow* addScheme(const QString& name) {
        EXPECT_EQ(form.CreateSchemeWindow(name, std::nullopt, std::nullopt, std::nullopt), 0);
        QMdiSubWindow* child = form.MdiArea()->subWindowList(QMdiArea::CreationOrder).last();
        child->show();
        return child;
    }
    // Adds a child that the scheme factory did not make, at a fixed 100x100 spot. Tests use it to
    // check that the window commands leave such children where they are.
    QMdiSubWindow* addOther() {
        other = form.MdiArea()->addSubWindow(new QWidget);
        other->setWindowTitle("other");
        other->setGeometry(500, 500, 100, 100);
        other->show();
        return other;
    }
};

// The width is worked out as room.width() / 5 * 2, in integer steps. For a viewport 901 wide that
// is 180 * 2 = 360. The third window (k = 2) sits at (44, 44). The minimised window B is restored
// and placed in line with the others.
TEST(WindowCommands, CascadeThreeAtTwentyTwoStepsTwoFifthsOfTheViewport) {
    Fixture f;
    QMdiSubWindow* w[] = {f.addScheme("A"), f.addScheme("B"), f.addScheme("C")};
    w[1]->showMinimized();
    WinCascade(*f.form.MdiArea());
    const QSize room = f.form.MdiArea()->viewport()->size();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w[k]->geometry(), QRect(22 * k, 22 * k, room.width() / 5 * 2, room.height() / 5 * 2)) << k;
        EXPECT_FALSE(w[k]->isMinimized());
    }
}

// The keys go to the window the user sees in front, not to one cascaded under it.
TEST(WindowCommands, AfterCascadingTheActiveWindowIsTheOneInFront) {
    Fixture f;
    QMdiSubWindow* w[] = {f.addScheme("A"), f.addScheme("B"), f.addScheme("C")};
    QMdiArea* area = f.form.MdiArea();
    // Activating A first shows that cascading moves activation to the window last in stacking
    // order. Activation does not stay where it was.
    area->setActiveSubWindow(w[0]);
    WinCascade(*area);
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.last(), w[2]);
    EXPECT_EQ(area->activeSubWindow(), w[2]);
}

// A sheet chosen by name after "Свернуть схемы" shows its window, by the
// kernel's ShowSchemeWindow (the project menu and the tree) or by the window menu.
TEST(WindowCommands, AMinimisedWindowChosenByNameIsShown) {
    // Runs the same checks for both paths. Each pass gets a fresh form.
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "window menu" : "ShowSchemeWindow");
        Fixture f;
        QMdiSubWindow* a = f.addScheme("A");
        QMdiSubWindow* b = f.addScheme("B");
        // The geometry is taken before minimising. Being shown again must bring the window back to
        // this same place, not put it in a new one.
        const QRect placed = a->geometry();
        WinMinimize(*f.form.MdiArea());
        ASSERT_TRUE(a->isMinimized());
        if (byMenu) {
            QMenu* menu = MainMenu(f.form, "Windows");
            ASSERT_NE(menu, nullptr);
            // The signal is sent by hand so the menu's handler fills in its items as it would
            // before opening, with no popup shown.
            emit menu->aboutToShow();
            QAction* item = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == "A") item = action;
            ASSERT_NE(item, nullptr);
            item->trigger();
        } else {
            EXPECT_EQ(f.form.ShowSchemeWindow("A"), 0);
        }
        EXPECT_FALSE(a->isMinimized());
        EXPECT_TRUE(a->isVisible());
        EXPECT_EQ(a->geometry(), placed);
        EXPECT_EQ(f.form.MdiArea()->activeSubWindow(), a);
        EXPECT_TRUE(b->isMinimized()) << "only the chosen one";
    }
}

// With only a non-scheme child present, cascading still makes it visible again, and it is not
// moved.
TEST(WindowCommands, CascadeWithoutSchemesStillShowsTheOtherChildren) {
    Fixture f;
    QMdiSubWindow* other = f.addOther();
    other->hide();
    const QRect before = other->geometry();
    WinCascade(*f.form.MdiArea());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->geometry(), before);
}

TEST(WindowCommands, TilingFillsTheViewportAndNothingWithoutSchemes) {
    Fixture f;
    QMdiSubWindow* other = f.addOther();
    const QRect before = other->geometry();
    // The first call has no scheme window to act on. The second call, below, tiles A and B after
    // un-maximising A.
    WinHorizontal(*f.form.MdiArea());  // no scheme window: nothing moves
    EXPECT_EQ(other->geometry(), before);

    QMdiSubWindow* a = f.addScheme("A");
    QMdiSubWindow* b = f.addScheme("B");
    a->showMaximized();
    WinHorizontal(*f.form.MdiArea());
    // Children's geometry is in viewport coordinates, so the viewport's own rectangle starts at
    // the origin.
    const QRect room(QPoint(0, 0), f.form.MdiArea()->viewport()->size());
    EXPECT_FALSE(a->isMaximized());
    for (QMdiSubWindow* w : {a, b}) EXPECT_TRUE(room.contains(w->geometry())) << w->geometry().x();
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    EXPECT_EQ(other->geometry(), before);

    // Minimising acts on scheme windows only. The plain child is left as it is.
    WinMinimize(*f.form.MdiArea());
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    EXPECT_FALSE(other->isMinimized());
}

TEST(WindowMenu, PanelsCheckedByVisibilityAndToggledByTheirItems) {
    Fixture f;
    f.addScheme("Лист 1");
    QMenu* menu = MainMenu(f.form, "Windows");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction* a : menu->actions()) captions << (a->isSeparator() ? QString("-") : a->text());
    // At least five items are required so that the last four checked below are preceded by at
    // least one other item.
    ASSERT_GE(captions.size(), 5);
    EXPECT_EQ(captions.mid(captions.size() - 4),
              (QStringList{"Панель инструментов", "StatusBar", "-", "Лист 1"}));
    // The captions were built one for one from actions(), so an index into the captions is also an
    // index into the actions.
    QAction* status = menu->actions()[captions.indexOf("StatusBar")];
    EXPECT_TRUE(status->isChecked());
    status->trigger();
    EXPECT_FALSE(f.form.statusBar()->isVisible());
    // The item is found again by its text instead of reusing status. The test therefore does not
    // depend on the menu keeping its QAction objects when it is refilled.
    emit menu->aboutToShow();
    QAction* again = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "StatusBar") again = a;
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isChecked());
    again->trigger();
    EXPECT_TRUE(f.form.statusBar()->isVisible());
}

// A double click of the left button on a frame's title strip (its own title
// bar, else the top of the frame where Qt draws one).
void doubleClick(QDockWidget* frame) {
    QWidget* strip = frame->titleBarWidget() ? frame->titleBarWidget() : frame;
    const QPoint at(12, frame->titleBarWidget() ? strip->height() / 2 : 4);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &click);
    // Several passes let the work that floating or docking posts to the event loop run before the
    // test checks state.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(WindowMenu, APanelFloatedByADoubleClickShowsAndItsItemTellsTheTruth) {
    Fixture f;
    auto* frame = f.form.findChild<TCustomDockFormEx*>("PanelLogDock");
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->isFloating());
    QMenu* menu = MainMenu(f.form, "Windows");
    ASSERT_NE(menu, nullptr);
    // Refills the menu and returns the check state of the item captioned as PanelCaption gives it.
    // If no such item exists, the test fails.
    auto checked = [&] {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == PanelCaption(*frame)) return a->isChecked();
        ADD_FAILURE() << "no item for the panel";
        return false;
    };
    // The frame is shown once on its way out of the dock (a window mapped and
    // unmapped in quick succession may be lost by the window manager).
    int shows = 0;
    // Counts Show events on the frame. It returns false so every event still reaches the frame.
    struct Count : QObject {
        int& shows;
        explicit Count(int& s) : shows(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show) ++shows;
            return false;
        }
    } count(shows);
    frame->installEventFilter(&count);
    doubleClick(frame);
    ASSERT_TRUE(frame->isFloating());
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(checked());
    // Within the screen whatever its size: a frame past its edges would be fitted back in.
    const QRect screen = frame->screen()->availableGeometry();
    // Puts the frame well inside the available screen area. Fitting it back in would move it and
    // spoil the position compared later.
    frame->setGeometry(screen.x() + 60, screen.y() + 50, 300, 120);
    const QPoint floated = frame->pos();

    // Docked again by a double click on its caption, floated again: shown where it floated.
    doubleClick(frame);
    ASSERT_FALSE(frame->isFloating());
    EXPECT_TRUE(checked());
    doubleClick(frame);
    ASSERT_TRUE(frame->isFloating());
    EXPECT_EQ(frame->pos(), floated);
    // The deferred visibility has nothing left to change.
    QTest::qWait(250);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(checked());
    frame->removeEventFilter(&count);
}

// A title of 40 characters is cut to 31. An empty title falls back to the object name, and an
// empty name falls back to the class name.
TEST(WindowMenu, CaptionCutToThirtyOneCharactersElseNameElseClass) {
    QWidget panel;
    panel.setWindowTitle(QString(40, QChar(0x0416)));
    EXPECT_EQ(PanelCaption(panel), QString(31, QChar(0x0416)));
    panel.setWindowTitle({});
    panel.setObjectName("Named");
    EXPECT_EQ(PanelCaption(panel), "Named");
    panel.setObjectName({});
    EXPECT_EQ(PanelCaption(panel), "QWidget");
}

TEST(WindowMenu, PointerOverTheEmptyAreaClearsTheFirstThreePanels) {
    Fixture f;
    // Fills all four panels. A move at (60, 60) over the empty viewport must clear panels 0 to 2
    // and leave panel 3.
    for (int i = 0; i < 4; ++i) f.form.SetStatusText(i, "x");
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.MdiArea()->viewport(), &move);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.form.StatusPanel(i)->text().isEmpty()) << i;
    EXPECT_EQ(f.form.StatusPanel(3)->text(), "x");
}

}  // namespace
}  // namespace zo::configurator
