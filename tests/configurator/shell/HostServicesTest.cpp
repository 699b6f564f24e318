// The kernel's host slots as the main window serves them: scheme windows found,
// made, shown, renamed, stored and closed; the status text; the repaint queue.
#include "configurator/link/HostSlots.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/MainForm.h"
#include "configurator/shell/SchemeWindowServices.h"
#include "platform/Cp1251.h"
#include "support/FakeKernel.h"
#include "support/FakeSchemeWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

namespace zo::configurator {
namespace {

using test::FakeKernel;
using test::FakeSchemeWindow;

// Windows closed through the slots are only scheduled with deleteLater, so tests call this to run
// those deletions before they count FakeSchemeWindow::live or end.
void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A main window over the fake kernel with its host slots written, as FormShow writes them.
struct Host {
    // Members are built in declaration order and destroyed in reverse, so the fake kernel exists
    // before the session and form are handed its record, and it outlives both.
    FakeKernel fake;
    TProjectSession session;
    // The fake factory makes every scheme window a FakeSchemeWindow, which records refreshes,
    // scroll, scale and a log of calls; window() downcasts to it.
    TMainForm form{session, test::fakeSchemeWindowFactory()};
    // Bound in the initializer after fake, so fake.record() refers to an already built kernel.
    TKernelOptions& k = fake.record();

    // The order matters: the session gets the record, the form becomes the global host services,
    // and only then are the slots written, so each slot the kernel calls reaches this form.
    Host() {
        form.Session().SetRecord(&k);
        SetHostServices(&form);
        WriteHostSlots(*form.Session().Record());
    }
    // The services are a process-wide pointer; clearing it keeps a later test's slots from
    // reaching this destroyed form.
    ~Host() { SetHostServices(nullptr); }

    // value() gives a null pointer for an index out of range, and dynamic_cast of null stays null,
    // so a missing window fails the test's ASSERT_NE rather than crashing. The tests treat the
    // index as the order of creation.
    FakeSchemeWindow* window(int index) {
        return dynamic_cast<FakeSchemeWindow*>(form.SchemeWindows().SchemeWindows().value(index));
    }
    // The container's size is a signed qsizetype; it is narrowed to int for comparisons with
    // indexes.
    int count() { return int(form.SchemeWindows().SchemeWindows().size()); }
};

TEST(HostServices, CreateTakesRectangleScrollAndScale) {
    Host h;
    h.form.resize(900, 700);  // room for the whole placement
    h.form.show();
    // The rectangle is left, top, right and bottom: 410 - 10 and 320 - 20 give the expected 400 by
    // 300 window at (10, 20).
    int32_t rect[4] = {10, 20, 410, 320};
    int32_t scroll[2] = {30, 40};
    float scale = 2.0f;
    // The slots answer 0 on success and -1 on failure; the scroll pair lands in horizontal and
    // vertical, and the scale is read through its pointer.
    ASSERT_EQ(h.k.CreateSchemeWindow("S1", rect, scroll, &scale), 0);
    FakeSchemeWindow* w = h.window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetSchemeName(), "S1");
    EXPECT_EQ(w->windowTitle(), "S1");
    EXPECT_EQ(w->geometry(), QRect(10, 20, 400, 300));
    EXPECT_EQ(w->horizontal, 30);
    EXPECT_EQ(w->vertical, 40);
    EXPECT_FLOAT_EQ(w->scale, 2.0f);
    // Creation refreshes a new window exactly once; the twin test counts a later showing on top of
    // this.
    EXPECT_EQ(w->refreshes, 1);
    EXPECT_TRUE(w->isVisible()) << "made shown in the shown main window";
}

// A placement of no usable size (a sheet saved without its window ever shown)
// opens at the default size where it stood; a small but usable one is kept.
TEST(HostServices, CreateWithAPlacementTooSmallTakesTheDefaultSize) {
    struct Case {
        int32_t rect[4];
        QRect expected;
    };
    // Traced by size: 0 by 0, 100 by 50, 590 by 50 and 0 by 360 each lack a usable width or height
    // and get 300 by 150 at their own corner; 150 by 75 is kept as stored.
    const Case cases[] = {
        {{0, 0, 0, 0}, QRect(0, 0, 300, 150)},
        {{50, 50, 150, 100}, QRect(50, 50, 300, 150)},
        {{10, 20, 600, 70}, QRect(10, 20, 300, 150)},
        {{30, 40, 30, 400}, QRect(30, 40, 300, 150)},
        {{5, 6, 155, 81}, QRect(5, 6, 150, 75)},
    };
    Host h;
    h.form.show();
    // Each case makes another window in the same host, so count() - 1 is always the one just made.
    for (const Case& c : cases) {
        int32_t rect[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        // Null scroll and scale pointers are accepted; only the placement is under test.
        ASSERT_EQ(h.k.CreateSchemeWindow("S", rect, nullptr, nullptr), 0);
        EXPECT_EQ(h.window(h.count() - 1)->geometry(), c.expected) << c.rect[0] << "," << c.rect[1] << ","
                                                                   << c.rect[2] << "," << c.rect[3];
    }
}

// The MDI area has no scroll bars: a window stored on a larger screen opens
// within the area, and a window within it stays within it when the area
// shrinks (the docked panels take their room); one the user left reaching past
// an edge stays where it is.
TEST(HostServices, AWindowLargerThanTheAreaOpensFittedAndStaysWithinAsTheAreaShrinks) {
    Host h;
    h.form.resize(900, 700);
    h.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.form));
    // The room is read only after the window is exposed, since the viewport has its final size
    // only then.
    const QSize room = h.form.MdiArea()->viewport()->size();
    // The stored rectangle must be larger than the area in both directions, or nothing would need
    // fitting.
    ASSERT_LT(room.width(), 1068);
    ASSERT_LT(room.height(), 727);
    int32_t maximized[4] = {0, 0, 1068, 727};
    ASSERT_EQ(h.k.CreateSchemeWindow("Big", maximized, nullptr, nullptr), 0);
    // The oversized window is made exactly the area's size at its origin.
    EXPECT_EQ(h.window(0)->geometry(), QRect(QPoint(0, 0), room));
    // Low is 300 by 150 (room + 100 minus room - 200, room + 50 minus room - 100) and reaches 100
    // past the right and 50 past the bottom; it is expected moved back so its far corner meets the
    // area's, at (room.width - 300, room.height - 150).
    int32_t low[4] = {room.width() - 200, room.height() - 100, room.width() + 100, room.height() + 50};
    ASSERT_EQ(h.k.CreateSchemeWindow("Low", low, nullptr, nullptr), 0);
    EXPECT_EQ(h.window(1)->geometry(), QRect(room.width() - 300, room.height() - 150, 300, 150));
    // Inside is 300 by 150 and ends 20 short of the right edge, so it lies fully within the area.
    int32_t inside[4] = {room.width() - 320, 10, room.width() - 20, 160};
    ASSERT_EQ(h.k.CreateSchemeWindow("Inside", inside, nullptr, nullptr), 0);
    h.window(1)->move(room.width() - 100, 40);  // reaching past the right edge by the user's hand

    // Shrinking the form shrinks the MDI area; several rounds of events let the resize and the
    // refitting reach the sub windows before the checks.
    h.form.resize(700, 560);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QRect now(QPoint(0, 0), h.form.MdiArea()->viewport()->size());
    ASSERT_LT(now.width(), room.width());
    // The window that filled the old area must now fit the smaller one, whether by moving or
    // resizing.
    EXPECT_TRUE(now.contains(h.window(0)->geometry())) << h.window(0)->geometry().width();
    EXPECT_TRUE(now.contains(h.window(2)->geometry()));
    // The window that was within stays within by moving only; its size is unchanged.
    EXPECT_EQ(h.window(2)->size(), QSize(300, 150));
    // Moved past the edge by hand before the shrink, Low keeps exactly that position.
    EXPECT_EQ(h.window(1)->pos(), QPoint(room.width() - 100, 40));
}

TEST(HostServices, SchemeWindowsCarryTheSheetIconOnceOneIsSet) {
    Host h;
    ASSERT_EQ(h.k.CreateSchemeWindow("Plain", nullptr, nullptr, nullptr), 0);
    // Before any sheet icon is set, windows are made with no icon.
    EXPECT_TRUE(h.window(0)->windowIcon().isNull());
    QPixmap sheet(16, 16);
    sheet.fill(Qt::red);
    // The icon applies to windows made after it is set; the first window is not checked again.
    h.form.SchemeWindows().SetWindowIcon(QIcon(sheet));
    ASSERT_EQ(h.k.CreateSchemeWindow("Iconed", nullptr, nullptr, nullptr), 0);
    const QImage shown = h.window(1)->windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(shown.isNull());
    // The centre pixel of the red pixmap tells that the set icon, not some default, was given to
    // the window.
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));
}

TEST(HostServices, CreateWithoutPlacementOrWithBadScaleIsSafe) {
    Host h;
    // A null name is refused with -1 and no window is made.
    EXPECT_EQ(h.k.CreateSchemeWindow(nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(h.count(), 0);
    ASSERT_EQ(h.k.CreateSchemeWindow("Plain", nullptr, nullptr, nullptr), 0);
    // With no placement, the window opens at the default size of 300 by 150.
    EXPECT_EQ(h.window(0)->size(), QSize(300, 150));
    int32_t scroll[2] = {1, 2};
    // Zero, negative, NaN and infinite scales are each replaced by 1.0, while the scroll pair is
    // still applied.
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        float scale = value;
        ASSERT_EQ(h.k.CreateSchemeWindow("Bad", nullptr, scroll, &scale), 0);
        EXPECT_FLOAT_EQ(h.window(h.count() - 1)->scale, 1.0f) << value;
    }
    // A null scale pointer also gives 1.0, and the scroll given alongside it is kept.
    ASSERT_EQ(h.k.CreateSchemeWindow("NilScale", nullptr, scroll, nullptr), 0);
    EXPECT_FLOAT_EQ(h.window(h.count() - 1)->scale, 1.0f);
    EXPECT_EQ(h.window(h.count() - 1)->horizontal, 1);
}

TEST(HostServices, SameNameShowStoreRenameActOnTheFirstCloseOnTheLast) {
    Host h;
    ASSERT_EQ(h.k.CreateSchemeWindow("Twin", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(h.k.CreateSchemeWindow("Twin", nullptr, nullptr, nullptr), 0);
    FakeSchemeWindow* first = h.window(0);
    FakeSchemeWindow* second = h.window(1);
    // Show acts on the first window named Twin: its count goes from 1 at creation to 2, and the
    // second stays at 1.
    EXPECT_EQ(h.k.ShowSchemeWindow("Twin"), 0);
    EXPECT_EQ(first->refreshes, 2);
    EXPECT_EQ(second->refreshes, 1);
    EXPECT_EQ(h.k.StoreSchemeWindowState("Twin"), 0);
    EXPECT_TRUE(first->log.contains("save"));
    EXPECT_FALSE(second->log.contains("save"));
    // Close acts on the last match, so the second twin goes and the first remains as window 0.
    EXPECT_EQ(h.k.CloseSchemeWindow("Twin"), 0);
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(h.window(0), first);
    EXPECT_EQ(second->log.last(), "closed");
    // With one Twin left, renaming reaches it; the closed second one is no longer found.
    EXPECT_EQ(h.k.RenameSchemeWindow("Twin", "Single"), 0);
    EXPECT_EQ(first->GetSchemeName(), "Single");
    // Runs the deferred deletion of the closed twin while the host still exists.
    flushDeletions();
}

TEST(HostServices, UnknownNamesAnswerMinusOne) {
    Host h;
    ASSERT_EQ(h.k.CreateSchemeWindow("A", nullptr, nullptr, nullptr), 0);
    // Names are matched exactly, so "a" does not find "A".
    EXPECT_EQ(h.k.ShowSchemeWindow("a"), -1);  // exact comparison
    EXPECT_EQ(h.k.CloseSchemeWindow("B"), -1);
    EXPECT_EQ(h.k.StoreSchemeWindowState("B"), -1);
    EXPECT_EQ(h.k.RenameSchemeWindow("B", "C"), -1);
    EXPECT_EQ(h.k.ShowSchemeWindow(nullptr), -1);
    EXPECT_EQ(h.k.CloseSchemeWindow(nullptr), -1);
    // None of the failed calls made or removed a window.
    EXPECT_EQ(h.count(), 1);
}

TEST(HostServices, RenameTakesAtMost260CharactersAndCyrillicNames) {
    Host h;
    // The name is passed as the kernel would pass it, converted by test::cp, and the window's name
    // is expected to come back as the same Unicode text.
    const std::string name = test::cp("Лист 1");
    ASSERT_EQ(h.k.CreateSchemeWindow(name.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(h.window(0)->GetSchemeName(), QString::fromUtf8("Лист 1"));
    const std::string longName(300, 'x');
    // A 300-character name is accepted, but only its first 260 characters are kept.
    EXPECT_EQ(h.k.RenameSchemeWindow(name.c_str(), longName.c_str()), 0);
    EXPECT_EQ(h.window(0)->GetSchemeName(), QString(260, 'x'));
}

TEST(HostServices, CloseAllDetachesEveryWindowBeforeClosing) {
    Host h;
    for (const char* name : {"A", "B", "C"}) ASSERT_EQ(h.k.CreateSchemeWindow(name, nullptr, nullptr, nullptr), 0);
    QList<FakeSchemeWindow*> windows = {h.window(0), h.window(1), h.window(2)};
    // Taken before closing so the drop by exactly three is measured after the deferred deletions
    // run.
    const int before = FakeSchemeWindow::live;
    EXPECT_EQ(h.k.CloseAllSchemeWindows(), 0);
    EXPECT_EQ(h.count(), 0);
    for (FakeSchemeWindow* w : windows) {
        EXPECT_FALSE(w->attached);
        // Detach being the last logged event means the window did nothing after it was detached by
        // CloseAll.
        EXPECT_EQ(w->log.last(), "detach");  // nothing of the window ran after it was detached
    }
    flushDeletions();
    EXPECT_EQ(FakeSchemeWindow::live, before - 3);
}

TEST(HostServices, WindowClosedFromItsOwnKeyHandlerIsDeletedAfterTheHandler) {
    Host h;
    ASSERT_EQ(h.k.CreateSchemeWindow("Own", nullptr, nullptr, nullptr), 0);
    FakeSchemeWindow* w = h.window(0);
    // The key makes the kernel delete the window's sheet, which closes the window.
    w->onKey = [&](FakeSchemeWindow& self) { EXPECT_EQ(h.k.CloseSchemeWindow(self.GetSchemeName().toLatin1().constData()), 0); };
    const int before = FakeSchemeWindow::live;
    QTest::keyClick(w, Qt::Key_Delete);
    // The window is removed and hidden at once, but it is deleted only after the handler returns,
    // so the handler finishes on a live object.
    EXPECT_EQ(w->log.last(), "key handled");  // the handler ran to its end on a live window
    EXPECT_EQ(h.count(), 0);
    EXPECT_TRUE(w->isHidden());
    flushDeletions();
    EXPECT_EQ(FakeSchemeWindow::live, before - 1);
}

TEST(HostServices, OtherChildrenAreSkipped) {
    Host h;
    // A plain label in its own sub window, titled like a scheme window, must be ignored by the
    // slots.
    auto* other = h.form.MdiArea()->addSubWindow(new QLabel("other"));
    other->setWindowTitle("A");
    EXPECT_EQ(h.k.ShowSchemeWindow("A"), -1);
    EXPECT_EQ(h.k.CloseAllSchemeWindows(), 0);
    // CloseAll still succeeds, but it leaves the foreign sub window in place.
    EXPECT_TRUE(h.form.MdiArea()->subWindowList().contains(other));
}

TEST(HostServices, StatusTextOnTheFourPanels) {
    Host h;
    // Both the kernel's own slot and its inspector's slot write to the same four panels, numbered
    // 0 to 3.
    EXPECT_EQ(h.k.SetStatusText(0, test::cp("Готово").c_str()), 0);
    EXPECT_EQ(h.form.StatusPanel(0)->text(), QString::fromUtf8("Готово"));
    EXPECT_EQ(h.k.Inspector.SetStatusText(3, "online"), 0);
    EXPECT_EQ(h.form.StatusPanel(3)->text(), "online");
    // Indexes outside 0 to 3 and a null text are refused with -1, and the panel keeps its text.
    EXPECT_EQ(h.k.SetStatusText(4, "x"), -1);
    EXPECT_EQ(h.k.SetStatusText(-1, "x"), -1);
    EXPECT_EQ(h.k.SetStatusText(1, nullptr), -1);
    EXPECT_EQ(h.form.StatusPanel(1)->text(), "");
    // The fixed widths are 150, 100 and 90 for panels 0, 1 and 3.
    EXPECT_EQ(h.form.StatusPanel(0)->width(), 150);
    EXPECT_EQ(h.form.StatusPanel(1)->width(), 100);
    EXPECT_EQ(h.form.StatusPanel(3)->width(), 90);
    // A text wider than its panel in this font is shown whole, and the panel
    // comes back to its width after it.
    const QString unreachable = QString::fromUtf8("нет соеденения с сервером обновлений");
    ASSERT_EQ(h.k.Inspector.SetStatusText(3, test::cp(unreachable.toStdString()).c_str()), 0);
    QLabel* panel = h.form.StatusPanel(3);
    h.form.resize(1200, 800);
    h.form.show();
    // The status bar's layout is applied at once so the widths are read after the new text is laid
    // out, not at the next event.
    h.form.statusBar()->layout()->activate();
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(unreachable));
    ASSERT_EQ(h.k.Inspector.SetStatusText(3, "online"), 0);
    h.form.statusBar()->layout()->activate();
    // After the long text is replaced by a short one, panel 3 is back at exactly its fixed 90.
    EXPECT_EQ(panel->width(), 90);
}

// What the project's windows wrote (the pointer, the scale, a hint) goes when
// the project closes; the connection state stays.
TEST(HostServices, ClosingTheProjectClearsTheStatusOfItsWindows) {
    Host h;
    ASSERT_EQ(h.k.SetStatusText(0, "12 : 40"), 0);
    ASSERT_EQ(h.k.SetStatusText(1, "100%"), 0);
    ASSERT_EQ(h.k.SetStatusText(2, test::cp("Форма отображения схемы").c_str()), 0);
    ASSERT_EQ(h.k.SetStatusText(3, "online"), 0);
    // Closing the session alone clears panels 0 to 2; panel 3 holds the connection state and keeps
    // it.
    h.form.Session().Close();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.form.StatusPanel(i)->text(), "") << i;
    EXPECT_EQ(h.form.StatusPanel(3)->text(), "online");
}

TEST(HostServices, RepaintFromAnotherThreadIsQueuedOnce) {
    Host h;
    ASSERT_EQ(h.k.CreateSchemeWindow("R", nullptr, nullptr, nullptr), 0);
    FakeSchemeWindow* w = h.window(0);
    const int before = w->refreshes;
    // Fifty calls from another thread and one from this thread all only queue work for the event
    // loop.
    std::thread debugger([&] {
        for (int i = 0; i < 50; ++i) h.k.RepaintSchemeWindows();
    });
    debugger.join();
    h.k.RepaintSchemeWindows();
    EXPECT_EQ(w->refreshes, before) << "a repaint is only queued";
    QCoreApplication::processEvents();
    // The 51 calls produce one refresh, because a repaint is not queued again while one is
    // pending.
    EXPECT_EQ(w->refreshes, before + 1) << "at most one repaint pending";
    h.k.RepaintSchemeWindows();
    QCoreApplication::processEvents();
    // Once the pending repaint has run, a new call queues another.
    EXPECT_EQ(w->refreshes, before + 2);
}

TEST(HostServices, WithoutServicesTheSlotsAnswerSafely) {
    // A value-initialized record, filled by WriteHostSlots while no main window is registered.
    TKernelOptions record{};
    WriteHostSlots(record);
    SetHostServices(nullptr);
    // With no services, Show, Create and status calls answer -1, CloseAll answers 0, and the two
    // void slots return without acting.
    EXPECT_EQ(record.ShowSchemeWindow("A"), -1);
    EXPECT_EQ(record.CreateSchemeWindow("A", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(record.SetStatusText(0, "x"), -1);
    EXPECT_EQ(record.CloseAllSchemeWindows(), 0);
    record.RepaintSchemeWindows();
    record.UpdateActionStates();
}

}  // namespace
}  // namespace zo::configurator
