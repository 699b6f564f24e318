// The scheme window's calls to the kernel, against the shared fake of the
// kernel's record: which slot is called with which sheet point, and which is
// not called at all.
#include "support/FakeKernel.h"

#include "common/abi/VisibleOptions.h"
#include "configurator/windows/XPHintWindow.h"

#include "configurator/link/SchemeLink.h"
#include "configurator/shell/SchemeWindowServices.h"
#include "configurator/windows/DragMimeType.h"
#include "configurator/windows/SchemActions.h"
#include "configurator/windows/SchemForm.h"
#include "platform/Cp1251.h"

#include "common/abi/DragObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace zo;
using namespace zo::configurator;
using namespace zo::test;

namespace {

using Args = std::vector<std::string>;

// Builds a scheme window in an MDI area over a SchemeLink bound to the shared fake's record, with
// PaintScheme hooked to hand out a white 480 x 360 picture; every test starts with the call record
// empty, so counts cover only what the test itself does.
class SchemFormCalls : public ::testing::Test {
protected:
    void SetUp() override {
        picture = QImage(480, 360, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The hook stores the address of the fixture's own picture, so a test can change or
        // replace picture and have the window see it at its next fetch.
        fake.setHook<TSheetBitmapProc>("PaintScheme", [this](const char*, void** bitmap) {
            *bitmap = &picture;
            return 0;
        });
        // The form keeps a reference to *link, so the link is made first and lives in a member
        // that outlasts the form.
        link = std::make_unique<SchemeLink>(fake.recordPtr());
        form = new TSchemForm(*link);
        area.addSubWindow(form);
        area.resize(900, 700);
        area.show();
        // The kernel flag and the name "S1" must be set before RefreshScheme; "S1" is the first
        // argument that last checks on every slot call.
        form->SetKernel(true);
        form->SetSchemeName("S1");
        form->show();
        // Sizes the canvas to 475 x 261: the form's size less its current canvas size is the room
        // taken round the canvas, and the wanted canvas size is added to it. Example: form 500 x
        // 300 with canvas 480 x 280 gives 20 x 20, so the form becomes 495 x 281.
        form->resize(form->size() - form->Canvas()->size() + QSize(475, 261));
        // The first fetch of the picture, cleared next so no test counts it.
        form->RefreshScheme();
        fake.clearCalls();
    }
    // QPointer reads as null once a test has closed and deleted the window, and deleting null does
    // nothing.
    void TearDown() override { delete form.data(); }

    // Maps a Bitmap pixel to a canvas point: its offset from the layout's source corner, times the
    // scale, rounded with roundEven, plus the dest corner. Example at scale 0.5 with source.left 0
    // and dest.left 10: bx 106 gives 10 + 53 = 63. Tests add 5 to a sheet point to get its Bitmap
    // pixel, as the hover test's expectations (Bitmap 35 reported as 30) show.
    QPoint at(int bx, int by) {
        const SchemeLayout& l = form->Layout();
        return {l.dest.left + roundEven((bx - l.source.left) * double(form->Scale())),
                l.dest.top + roundEven((by - l.source.top) * double(form->Scale()))};
    }
    // Sent by hand rather than through QTest so that held buttons can be given, which the drag
    // gestures below need.
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, p, form->Canvas()->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(form->Canvas(), &e);
    }
    void press(QPoint p) { QTest::mousePress(form->Canvas(), Qt::LeftButton, Qt::NoModifier, p); }
    void release(QPoint p) { QTest::mouseRelease(form->Canvas(), Qt::LeftButton, Qt::NoModifier, p); }
    // An enter that must be accepted and then a drop at the same point, with no move event between
    // them.
    void dropAt(QPoint p) {
        TMyDragObject object{};  // what it carries is the kernel's to judge
        QMimeData data;
        data.setData(kDragObjectMimeType, packDragObject(&object));
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Canvas(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Canvas(), &drop);
    }
    // The argument list of a slot's last call, from the second argument on
    // (the first is the sheet's name, checked here).
    Args last(const char* slot) {
        // A missing call gives "<no call>", which shows as a readable mismatch in the comparison
        // instead of failing inside at().
        const auto calls = fake.callsOf(slot);
        if (calls.empty()) return {"<no call>"};
        EXPECT_EQ(calls.back().args.at(0), "S1") << slot;
        return Args(calls.back().args.begin() + 1, calls.back().args.end());
    }
    std::string lastStatus(int panel) {
        std::string text = "<none>";
        for (const FakeCall& c : fake.callsOf("SetStatusText"))
            if (c.args.at(0) == std::to_string(panel)) text = platform::cp1251ToUtf8(c.args.at(1));
        return text;
    }

    // Declared first so it is destroyed last, after the link and the window that use its record.
    FakeKernel fake;
    // Handed out by address in PaintScheme, so it has to live as long as the window draws from it.
    QImage picture;
    QMdiArea area;
    std::unique_ptr<SchemeLink> link;
    QPointer<TSchemForm> form;
};

// A hover inside the sheet passes the sheet point to SheetMouseMove once and shows it on panel 0;
// a hover on the frame calls nothing and sets the edge zone, cursor and panel 2 text itself.
TEST_F(SchemFormCalls, HoverOnTheSheetGivesTheKernelSheetPixels) {
    move(at(5 + 30, 5 + 40));
    EXPECT_EQ(fake.count("SheetMouseMove"), 1);
    const Args a = last("SheetMouseMove");
    EXPECT_EQ(a.at(0), "30");
    EXPECT_EQ(a.at(1), "40");
    EXPECT_EQ(form->PointerZone(), kZoneInside);
    EXPECT_EQ(lastStatus(0), "X=30: Y=40");
    // On the frame the kernel is not asked and the cursor shows the edge.
    move(at(2, 100));
    EXPECT_EQ(fake.count("SheetMouseMove"), 1);
    EXPECT_EQ(form->PointerZone(), kZoneLeft);
    EXPECT_EQ(form->Canvas()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(lastStatus(2), "Изменить размер холста");
}

// The kernel's status text reaches panel 2, its cursor code -21 shows as the pointing hand, and
// its hint appears once the hint timer fires.
TEST_F(SchemFormCalls, KernelCursorAndHintOfAMove) {
    fake.setHook<TSheetMouseMoveProc>(
        "SheetMouseMove", [](const char*, int32_t, int32_t, char* status, char* hint, int16_t* cursor, uint8_t*) {
            std::strcpy(status, platform::utf8ToCp1251("Блок AND 1").c_str());
            std::strcpy(hint, "AND 1");
            *cursor = -21;
            return 0;
        });
    move(at(60, 60));
    EXPECT_EQ(form->Canvas()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(lastStatus(2), "Блок AND 1");
    // The hint timer shows the kernel's hint and then waits 3 seconds.
    auto* timer = form->findChild<QTimer*>("HintTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    // qWaitFor runs the event loop until the hint is current, giving the 500 ms timer time to
    // fire; afterwards the timer holds 3000 ms but stands stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CurrentHint() == "AND 1"; }, 5000));
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_FALSE(timer->isActive());
}

// A hint goes when the pointer leaves the window and when the object it named
// is gone from under the pointer; with the display options' hints off none shows.
TEST_F(SchemFormCalls, AHintGoesWithThePointerOrItsObject) {
    fake.setHook<TSheetMouseMoveProc>(
        "SheetMouseMove", [](const char*, int32_t, int32_t, char* status, char* hint, int16_t*, uint8_t*) {
            status[0] = 0;
            std::strcpy(hint, "XOR 2");
            return 0;
        });
    // Captured by reference so the hit-test hook sees the values the test sets later on.
    int32_t underPointer = 0;  // the block the kernel's hit test finds, -1 none
    fake.setHook<TSheetHitTestProc>("SheetHitTest", [&underPointer](const char*, int32_t, int32_t, int32_t*, int32_t*,
                                                                    int32_t* block, int32_t* link) {
        *block = underPointer;
        *link = -1;
        return 0;
    });
    // Moves onto the sheet and waits until the hint window exists.
    auto showHint = [&] {
        move(at(60, 60));
        return QTest::qWaitFor([&] { return form->ShownHint() != nullptr; }, 5000);
    };
    ASSERT_TRUE(showHint());
    // Sent straight to the canvas: the hint window goes and the current hint text is emptied at
    // once.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form->Canvas(), &leave);
    EXPECT_EQ(form->ShownHint(), nullptr);
    EXPECT_TRUE(form->CurrentHint().isEmpty());

    ASSERT_TRUE(showHint());
    // RefreshScheme asks the hit test again: while it still finds block 0 the hint stays, and with
    // -1 the hint goes.
    form->RefreshScheme();  // an edit elsewhere: the block is still there
    EXPECT_NE(form->ShownHint(), nullptr);
    underPointer = -1;  // deleted
    form->RefreshScheme();
    EXPECT_EQ(form->ShownHint(), nullptr);

    // Options with ShowHints 0 are handed out for the rest of the test; noHints lives until the
    // end, so the address the hook gives stays good.
    TVisibleOptions noHints = kDefaultVisibleOptions;
    noHints.ShowHints = 0;
    fake.setHook<TGetKernelOptionBlockProc>("GetKernelOptionBlock",
                                            [&noHints](const char*, void** data, int32_t* size, int32_t* reserved) {
                                                *data = &noHints;
                                                *size = int32_t(sizeof noHints);
                                                *reserved = 0;
                                                return 0;
                                            });
    underPointer = 0;
    move(at(61, 60));
    // 800 ms is past the 500 ms delay seen above, so a hint would be showing by now if hints were
    // on.
    QTest::qWait(800);
    EXPECT_EQ(form->ShownHint(), nullptr);
}

// The block's hint would stay drawn over the menu until the pointer moved.
TEST_F(SchemFormCalls, AHintGoesWhenTheContextMenuOpens) {
    fake.setHook<TSheetMouseMoveProc>(
        "SheetMouseMove", [](const char*, int32_t, int32_t, char* status, char* hint, int16_t*, uint8_t*) {
            status[0] = 0;
            std::strcpy(hint, "AND 1");
            return 0;
        });
    move(at(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ShownHint() != nullptr; }, 5000));
    // The menu is asked for at the very point whose hint is showing.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at(60, 60), form->Canvas()->mapToGlobal(at(60, 60)));
    QCoreApplication::sendEvent(form->Canvas(), &menu);
    EXPECT_TRUE(form->Commands()->PopupMenu()->isVisible());
    EXPECT_EQ(form->ShownHint(), nullptr);
    // Nor does the pending hint come back over the open menu.
    QTest::qWait(700);
    EXPECT_EQ(form->ShownHint(), nullptr);
    // Hidden here so the menu does not stay open past this test.
    form->Commands()->PopupMenu()->hide();
}

// At scale 2 a drag of 30 canvas pixels on the right frame is 15 Bitmap pixels, the third of
// ResizeSheet's four amounts; the gesture sends no mouse down or up to the kernel and ends with
// one fresh fetch of the picture.
TEST_F(SchemFormCalls, RightEdgeDragAtDoubleScaleGivesResizeSheetItsAmounts) {
    form->SetScale(2.0f);
    // Scrolls as far as the Bitmap's width so the right edge is in view, half way down.
    form->SetScrollPositions(form->Bitmap().width(), form->Bitmap().height() / 2);
    // Three pixels inside the right edge, within the frame, so the zone is the right edge rather
    // than the sheet.
    const QPoint edge = at(form->Bitmap().width() - 3, form->Bitmap().height() / 2);
    move(edge);
    ASSERT_EQ(form->PointerZone(), kZoneRight);
    press(edge);
    move(edge + QPoint(30, 0), Qt::LeftButton);
    EXPECT_EQ(lastStatus(0), "(0,0,15,0)");
    EXPECT_EQ(lastStatus(1), "X=30: Y=0");
    EXPECT_EQ(lastStatus(2), "Изменение размера холста");
    release(edge + QPoint(30, 0));
    EXPECT_EQ(last("ResizeSheet"), (Args{"0", "0", "15", "0"}));
    EXPECT_EQ(fake.count("SheetMouseDown"), 0);
    EXPECT_EQ(fake.count("SheetMouseUp"), 0);
    EXPECT_EQ(fake.count("PaintScheme"), 1);  // the picture is fetched again after the resize
}

// At scale 0.5 the 480 x 360 picture shows as 240 x 180 inside the 475 x 261 canvas, leaving a
// margin; a press there after hovering the right frame must neither start a resize nor reach the
// kernel.
TEST_F(SchemFormCalls, PressInTheMarginAfterHoveringTheFrameCallsNothing) {
    form->SetScale(0.5f);  // the whole sheet in view, a grey margin round it
    const SchemeLayout l = form->Layout();
    // One pixel inside the picture's right side, on the frame.
    move(QPoint(l.dest.right - 1, (l.dest.top + l.dest.bottom) / 2));
    ASSERT_EQ(form->PointerZone(), kZoneRight);
    const QPoint margin(l.dest.right + 10, (l.dest.top + l.dest.bottom) / 2);
    move(margin);
    EXPECT_EQ(form->PointerZone(), kZoneBeyond);
    EXPECT_EQ(form->Pointer(), QPoint(kNoPoint, kNoPoint));
    // Drops the hover calls so the counts below cover only the press, the drag and the release.
    fake.clearCalls();
    press(margin);
    EXPECT_FALSE(form->Resizing());
    move(margin + QPoint(5, 0), Qt::LeftButton);
    release(margin + QPoint(5, 0));
    for (const char* slot : {"SheetMouseDown", "SheetMouseUp", "SheetMouseMove", "ResizeSheet", "PaintScheme"})
        EXPECT_EQ(fake.count(slot), 0) << slot;
}

TEST_F(SchemFormCalls, ReleaseBeyondThePictureEndsTheGestureAtTheLastSheetPoint) {
    form->SetScale(0.5f);
    // At 0.5 an even Bitmap pixel lands on a whole canvas pixel (106 x 0.5 = 53) and maps back
    // exactly, so the kernel gets sheet point 101, 81.
    const QPoint onSheet = at(5 + 101, 5 + 81);  // even Bitmap pixels: exact at 50 %
    move(onSheet);
    press(onSheet);
    EXPECT_EQ(last("SheetMouseDown"), (Args{"101", "81", "0", "<ptr>", "<ptr>"}));
    // 20 canvas pixels right of the picture, on the same row, where there is no sheet point.
    const QPoint margin(form->Layout().dest.right + 20, onSheet.y());
    move(margin, Qt::LeftButton);
    release(margin);
    // The release beyond the picture is reported at the last point the kernel saw, 101, 81.
    EXPECT_EQ(last("SheetMouseUp"), (Args{"101", "81", "0", "<ptr>", "<ptr>"}));
    // A release whose press the kernel never saw is not sent.
    press(margin);
    release(margin);
    EXPECT_EQ(fake.count("SheetMouseDown"), 1);
    EXPECT_EQ(fake.count("SheetMouseUp"), 1);
}

// After NotePopupOpened the next press and its release reach no slot; only the press after that is
// sent.
TEST_F(SchemFormCalls, PressAfterTheContextMenuClosedIsSwallowed) {
    const QPoint p = at(50, 50);
    move(p);
    form->NotePopupOpened();
    press(p);
    release(p);
    EXPECT_EQ(fake.count("SheetMouseDown"), 0);
    press(p);
    EXPECT_EQ(fake.count("SheetMouseDown"), 1);
    release(p);
}

// A drop at 0.5 on Bitmap 126, 66 gives the kernel sheet point 121, 61 in both SheetDragOver and
// SheetDragDrop, then one RepaintSchemeWindows; drops in the margin, on the frame or past the
// picture call neither slot and clear the pointer.
TEST_F(SchemFormCalls, DropGivesTheKernelTheSheetPointOnlyOnTheSheet) {
    form->SetScale(0.5f);
    dropAt(at(5 + 121, 5 + 61));
    EXPECT_EQ(last("SheetDragOver"), (Args{"<ptr>", "<ptr>", "121", "61", "5"}));
    EXPECT_EQ(last("SheetDragDrop"), (Args{"<ptr>", "121", "61"}));
    EXPECT_EQ(fake.count("RepaintSchemeWindows"), 1);
    const ViewRect d = form->Layout().dest;
    fake.clearCalls();
    // Left of the picture, one pixel into the left frame, and the view's last pixel, which at 0.5
    // lies beyond the picture.
    for (const QPoint p : {QPoint(d.left - 5, d.top + 20), QPoint(d.left + 1, d.top + 20), QPoint(d.right, d.bottom)}) {
        dropAt(p);
        EXPECT_EQ(form->Pointer(), QPoint(kNoPoint, kNoPoint)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(fake.count("SheetDragOver"), 0);
    EXPECT_EQ(fake.count("SheetDragDrop"), 0);
}

// The kernel's verdict decides a drag move on the sheet: 0 is taken with the copy cursor, -1 is
// refused with the forbidden cursor; past the picture the kernel is not asked and the move is
// taken with the cursor left as it was.
TEST_F(SchemFormCalls, DragMoveIsTakenOnlyWhereTheKernelAccepts) {
    form->SetScale(0.5f);  // the view's last pixel then lies beyond the picture
    const ViewRect d = form->Layout().dest;
    const struct {
        QPoint at;
        int32_t verdict;
        bool taken;
        Qt::CursorShape cursor;
    } cases[] = {{at(5 + 40, 5 + 30), 0, true, Qt::DragCopyCursor},
                 {at(5 + 40, 5 + 30), -1, false, Qt::ForbiddenCursor},
                 {QPoint(d.right, d.bottom), -1, true, Qt::ArrowCursor}};  // beyond the picture: no verdict
    for (const auto& c : cases) {
        // The hook holds c by reference; cases outlives the loop, so the reference stays good.
        fake.setHook<TSheetDragOverProc>("SheetDragOver", [&c](const char*, void*, void*, uint16_t, uint16_t, int32_t) {
            return c.verdict;
        });
        // Reset before each case so a case's cursor cannot be left over from the one before.
        form->Canvas()->setCursor(Qt::ArrowCursor);
        TMyDragObject object{};
        QMimeData data;
        data.setData(kDragObjectMimeType, packDragObject(&object));
        QDragEnterEvent enter(c.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Canvas(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent over(c.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Canvas(), &over);
        EXPECT_EQ(over.isAccepted(), c.taken) << c.verdict;
        EXPECT_EQ(form->Canvas()->cursor().shape(), c.cursor) << c.verdict;
    }
}

// One Ctrl wheel notch (120) past the picture raises the scale from 0.5 to 0.75 with the view's
// centre kept, since there is no sheet point under the pointer to zoom round.
TEST_F(SchemFormCalls, WheelZoomInBeyondThePictureKeepsTheCentre) {
    form->SetScale(0.5f);  // the view's last pixel then lies beyond the picture
    const ViewRect d = form->Layout().dest;
    const QPoint p(d.right, d.bottom);
    move(p);
    ASSERT_EQ(form->Pointer(), QPoint(kNoPoint, kNoPoint));
    const QPoint centre = form->Centre();
    QWheelEvent in(p, form->Canvas()->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->Canvas(), &in);
    EXPECT_FLOAT_EQ(form->Scale(), 0.75f);
    EXPECT_EQ(form->Centre(), centre);
}

TEST_F(SchemFormCalls, ClosedByTheKernelLogsAtOnceAndOnlyOnce) {
    TSchemeWindowServices services(area, {});
    // The log line is written during the call, before the deferred deletion; its second argument
    // is "1".
    EXPECT_EQ(services.CloseSchemeWindow("S1"), 0);
    ASSERT_EQ(fake.count("KernelLog"), 1);
    EXPECT_EQ(fake.callsOf("KernelLog")[0].args, (Args{platform::utf8ToCp1251("Закрыт \"S1\""), "1"}));
    // Runs the deferred deletion so the window is really gone and its destructor cannot log a
    // second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(fake.count("KernelLog"), 1);
    // Windows closed all at once while the kernel empties its lists write nothing.
    auto* other = new TSchemForm(*link);
    area.addSubWindow(other);
    other->SetKernel(true);
    other->SetSchemeName("S2");
    EXPECT_EQ(services.CloseAllSchemeWindows(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fake.count("KernelLog"), 1);
}

// Each key reaches SheetKeyDown and SheetKeyUp with its code from the key table and its modifier
// value (0 none, 1 Shift, 4 Control in these cases); a key without a table entry is not sent.
TEST_F(SchemFormCalls, KeysReachTheKernelThroughTheKeyTable) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Args args;
    } cases[] = {{Qt::Key_Delete, Qt::ShiftModifier, {"46", "1", "<ptr>"}},
                 {Qt::Key_A, Qt::ControlModifier, {"65", "4", "<ptr>"}},
                 {Qt::Key_Left, Qt::NoModifier, {"37", "0", "<ptr>"}}};
    for (const auto& c : cases) {
        QKeyEvent down(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(form->Canvas(), &down);
        EXPECT_EQ(last("SheetKeyDown"), c.args);
        QKeyEvent up(QEvent::KeyRelease, c.key, c.modifiers);
        QApplication::sendEvent(form->Canvas(), &up);
        EXPECT_EQ(last("SheetKeyUp"), c.args);
    }
    QKeyEvent menu(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);  // a key without a code
    QApplication::sendEvent(form->Canvas(), &menu);
    // Still 3: the menu key added no call.
    EXPECT_EQ(fake.count("SheetKeyDown"), 3);
    // A key that changed the sheet fetches its picture again.
    fake.setHook<TSheetKeyProc>("SheetKeyDown", [](const char*, uint16_t, uint8_t, uint8_t* changed) {
        *changed = 1;
        return 0;
    });
    fake.clearCalls();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->Canvas(), &del);
    EXPECT_EQ(fake.count("PaintScheme"), 1);
}

// SaveView passes the window's left, top, right and bottom (left plus width, top plus height),
// both scroll positions and the scale, which is 1.5 after one ScalePlus.
TEST_F(SchemFormCalls, SaveViewReportsPlacementBarsAndScale) {
    form->ScalePlus();
    form->SaveView();
    const QRect g = form->geometry();
    // Found by object name among the canvas's children.
    auto* h = form->Canvas()->findChild<QScrollBar*>("Hr_scrl");
    auto* v = form->Canvas()->findChild<QScrollBar*>("Vr_scrl");
    EXPECT_EQ(last("SetSheetWindow"),
              (Args{std::to_string(g.left()), std::to_string(g.top()), std::to_string(g.left() + g.width()),
                    std::to_string(g.top() + g.height()), std::to_string(h->value()), std::to_string(v->value()),
                    "1.5"}));
}

// Closing an attached window logs one line; a detached one logs nothing, and a window that never
// got the kernel calls nothing through refresh, save, zoom or deletion.
TEST_F(SchemFormCalls, ClosingLogsOnlyWhenAttached) {
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    ASSERT_EQ(fake.count("KernelLog"), 1);
    EXPECT_EQ(fake.callsOf("KernelLog")[0].args, (Args{platform::utf8ToCp1251("Закрыт \"S1\""), "1"}));

    // DetachKernel before close: the close then writes no log line.
    auto* detached = new TSchemForm(*link);
    area.addSubWindow(detached);
    detached->SetKernel(true);
    detached->SetSchemeName("S2");
    detached->DetachKernel();
    detached->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fake.count("KernelLog"), 1);
    // A detached window calls nothing at all.
    auto* quiet = new TSchemForm(*link);
    area.addSubWindow(quiet);
    fake.clearCalls();
    quiet->RefreshScheme();
    quiet->SaveView();
    quiet->ScalePlus();
    delete quiet;
    EXPECT_TRUE(fake.calls().empty());
}

}  // namespace

// A picture larger than the view: what comes into view by scrolling is the
// kernel's picture as it was fetched, without asking the kernel again; once
// the kernel has painted over its picture, it is fetched again first.
TEST_F(SchemFormCalls, ScrollingShowsTheFetchedPictureAndFetchesAgainAfterTheKernelPainted) {
    // A 2000 x 1500 picture, larger than the view, with a pattern that differs from place to
    // place, so any misplaced copy compares unequal.
    picture = QImage(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
    // Fetches the large picture, then clears so the counts below start at zero.
    form->RefreshScheme();
    fake.clearCalls();
    // What the view shows of the sheet (inside the frame) and that part of the picture.
    auto shown = [this] {
        const SchemeLayout& l = form->Layout();
        const QRect framed(l.source.left, l.source.top, l.source.right - l.source.left + 1,
                           l.source.bottom - l.source.top + 1);
        const QRect part = framed.translated(-kFrame, -kFrame).intersected(picture.rect());
        const QImage view = form->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage viewed = view.copy(part.translated(kFrame - l.source.left + l.dest.left,
                                                        kFrame - l.source.top + l.dest.top));
        return std::make_pair(viewed, picture.copy(part));
    };
    // Scrolling to the far corner shows the fetched picture without asking the kernel.
    form->SetScrollPositions(1800, 1300);
    auto [viewed, expected] = shown();
    EXPECT_EQ(viewed, expected);
    EXPECT_EQ(fake.count("PaintScheme"), 0);

    // The picture now differs from what was fetched; the next scroll must call PaintScheme once
    // and show the red picture.
    picture.fill(Qt::red);  // the kernel painted again
    form->SetScrollPositions(300, 200);
    std::tie(viewed, expected) = shown();
    EXPECT_EQ(fake.count("PaintScheme"), 1);
    EXPECT_EQ(viewed, expected);
    // The whole framed picture, asked for, is the picture in its frame.
    EXPECT_EQ(form->Bitmap().copy(kFrame, kFrame, 2000, 1500), picture);
    EXPECT_EQ(fake.count("PaintScheme"), 1);
}
