// Where the keys go in the program's real window: a press in a panel keeps
// them from the scheme windows, the tree's Delete deletes what the tree shows,
// and an edit in the inspector leaves the window it edits the active one.
#include "common/MenObj.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/SheetRecord.h"
#include "configurator/shell/ProgramPanels.h"
#include "configurator/shell/WindowMenu.h"
#include "configurator/shell/ProgramFrame.h"
#include "configurator/windows/CustomDockForm.h"
#include "configurator/windows/ObjInspect.h"
#include "configurator/windows/ProjectForm.h"
#include "support/ProgramWindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <functional>

namespace zo::configurator {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;

class PanelFocus : public test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        createProgram();
        form->resize(1400, 900);
        form->show();
        form->FormShow();
        ASSERT_TRUE(form->Session().Bound());
        open(program + "/Project/ExamplePLC.hc");
        ASSERT_EQ(form->Session().Name(), "ExamplePLC");
        form->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == form.get(); }, 3000ms));
    }

    TKernelOptions& kernel() const { return *form->Session().Record(); }
    TObjInspect* inspector() const { return form->EditingPanels()->ObjInspect(); }
    QTreeWidget* tree() const { return form->EditingPanels()->ProjectForm()->TreeView1(); }
    QMdiArea* area() const { return form->MdiArea(); }
    TSchemForm* scheme(const QString& name) const {
        for (QMdiSubWindow* child : area()->subWindowList())
            if (child->windowTitle() == name) return qobject_cast<TSchemForm*>(child);
        return nullptr;
    }
    int blockCount(int sheet = 0) const {
        const TSheetRecord* record = kernel().GetSheet(sheet);
        return record && record->Blocks ? record->Blocks->Count : -1;
    }
    // A key pressed and released where the keyboard focus is, as a person types it.
    static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }
    static bool inside(const QWidget* widget, const QWidget* outer) {
        return widget && (widget == outer || outer->isAncestorOf(widget));
    }
    // A left click on the sheet point (in sheet pixels) of a scheme window.
    static void clickSheet(TSchemForm* window, int x, int y) {
        const SchemeLayout& l = window->Layout();
        const QPoint at(l.dest.left + int((x + 5 - l.source.left) * window->Scale()),
                        l.dest.top + int((y + 5 - l.source.top) * window->Scale()));
        QTest::mouseMove(window->Canvas(), at);
        QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
        pumpFor(50ms);
    }
    // A left click on a row of the docked inspector (its value cell).
    void clickRow(int row) const {
        const TInspectorGrid& g = inspector()->Grid();
        const QPoint at(g.NameWidth + 20, g.CaptionHeight() + 1 + (row - g.TopRow) * g.RowHeight() + g.RowHeight() / 2);
        QTest::mouseMove(inspector()->Image1(), at);
        QTest::mouseClick(inspector()->Image1(), Qt::LeftButton, Qt::NoModifier, at);
        pumpFor(50ms);
    }
    // A new empty sheet with its window; its name.
    QString addSheet() const {
        form->Action("ProjectAddList")->trigger();
        pumpFor(50ms);
        const TSheetRecord* record = kernel().GetSheet(kernel().GetSheetCount() - 1);
        return record ? QString::fromStdString(test::utf(std::string(record->Name))) : QString();
    }
    size_t count(const std::string& text) const {
        const std::string all = log();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
};

// The block AND 1 of the example: cells 1..8 by 1..4.
constexpr int kBlockX = 4 * 12 + 6, kBlockY = 2 * 12 + 6;
// Row 4 of a block's rows is its grey read-only "Top" (group, Name, DescriptionPath, Left, Top).
constexpr int kTopRow = 4;

TEST_F(PanelFocus, KeysPressedInTheInspectorNeverReachTheSheet) {
    TSchemForm* window = scheme(QString::fromUtf8("Лист 1"));
    ASSERT_NE(window, nullptr);
    const int blocks = blockCount();
    ASSERT_GT(blocks, 0);
    clickSheet(window, kBlockX, kBlockY);
    ASSERT_EQ(inspector()->Items().size(), 3u) << "the inspector shows the block";
    ASSERT_TRUE(inside(QApplication::focusWidget(), window));

    clickRow(kTopRow);
    EXPECT_TRUE(inspector()->EditValue()->isHidden()) << "a read-only row opens no editor";
    EXPECT_TRUE(inside(QApplication::focusWidget(), inspector()));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_A, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_Right, Qt::ControlModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        type(k.key, k.modifiers);
        pumpFor(20ms);
        EXPECT_EQ(blockCount(), blocks);
    }
    EXPECT_EQ(log().find("Нажата клавиша на"), std::string::npos) << log();
    // The block and its place are as they were.
    const auto* block = static_cast<const TBlockRecord*>(kernel().GetSheet(0)->Blocks->GetItem(0));
    EXPECT_EQ(ZO_FIELD(*block, Left), 1);

    // A press beside the rows (the inspector's caption) keeps the keys there too.
    clickSheet(window, kBlockX, kBlockY);
    QTest::mouseClick(inspector()->Image1(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 3));
    type(Qt::Key_Delete);
    EXPECT_EQ(blockCount(), blocks);
}

TEST_F(PanelFocus, AClickOnATreeNodeKeepsTheKeysInTheTree) {
    const QString added = addSheet();
    ASSERT_FALSE(added.isEmpty());
    const int sheets = kernel().GetSheetCount();
    ASSERT_NE(scheme(added), nullptr);
    // Another window is the active one when the node is clicked.
    area()->setActiveSubWindow(scheme(QString::fromUtf8("Лист 1")));
    tree()->expandAll();
    const QList<QTreeWidgetItem*> nodes = tree()->findItems(added, Qt::MatchExactly);
    ASSERT_EQ(nodes.size(), 1);
    const QRect place = tree()->visualItemRect(nodes[0]);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    pumpFor(50ms);
    // The sheet's window comes forward; the keys stay with the tree.
    EXPECT_EQ(area()->activeSubWindow(), scheme(added));
    EXPECT_TRUE(inside(QApplication::focusWidget(), tree()));

    type(Qt::Key_Delete);
    pumpFor(50ms);
    EXPECT_EQ(kernel().GetSheetCount(), sheets - 1) << log();
    EXPECT_TRUE(tree()->findItems(added, Qt::MatchExactly).isEmpty());
    EXPECT_EQ(log().find("Нажата клавиша на"), std::string::npos) << log();

    // Arrows move through the tree, not the sheet's selection.
    const QList<QTreeWidgetItem*> first = tree()->findItems(QString::fromUtf8("Лист 1"), Qt::MatchExactly);
    ASSERT_EQ(first.size(), 1);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualItemRect(first[0]).center());
    pumpFor(50ms);
    type(Qt::Key_Down);
    EXPECT_EQ(tree()->currentItem(), first[0]->child(0));
    EXPECT_EQ(log().find("Нажата клавиша на"), std::string::npos) << log();
}

// A rename in the inspector, taken or refused, leaves the renamed window the
// active one and the keys out of every other; a refusal is logged once; the
// sheet's record says its window is open.
TEST_F(PanelFocus, ARenameInTheInspectorKeepsItsWindowActive) {
    addSheet();
    const QString last = addSheet();
    ASSERT_EQ(kernel().GetSheetCount(), 3);
    TSchemForm* window = scheme(last);
    ASSERT_NE(window, nullptr);
    area()->setActiveSubWindow(window);
    clickSheet(window, 100, 100);
    ASSERT_EQ(inspector()->Items().size(), 1u) << "the inspector shows the sheet";
    const auto* record = static_cast<const TSheetRecord*>(inspector()->Items()[0].Data);
    EXPECT_EQ(record->WindowOpen, 1);

    const struct {
        const char* name;
        const char* shown;  // the window's title afterwards
        const char* logged;
    } cases[] = {{"Насосы", "Насосы", "переименована в \"Насосы\""},
                 {"Лист 1", "Насосы", "Имя схемы \"Лист 1\" уже есть."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickRow(1);  // Name
        ASSERT_FALSE(inspector()->EditValue()->isHidden());
        inspector()->EditValue()->setText(QString::fromUtf8(c.name));
        type(Qt::Key_Return);
        pumpFor(50ms);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.shown));
        EXPECT_EQ(area()->activeSubWindow(), window);
        EXPECT_FALSE(inside(QApplication::focusWidget(), area()));
        EXPECT_EQ(count(c.logged), 1u) << log();
    }
}

// A panel floated by a double click on its title takes the keys the press gave
// it out of the main window: they go back to the sheet that had them, never
// to the next widget there (the tree, where a Delete deletes a sheet).
TEST_F(PanelFocus, APanelFloatedFromItsDockLeavesTheKeysWhereTheyWere) {
    const QString empty = addSheet();
    TSchemForm* window = scheme(QString::fromUtf8("Лист 1"));
    ASSERT_NE(window, nullptr);
    area()->setActiveSubWindow(window);
    const int sheets = kernel().GetSheetCount();
    // Floated and docked once before, as a person tries the panels out.
    for (QDockWidget* frame : form->findChildren<QDockWidget*>()) {
        frame->setFloating(true);
        pumpFor(20ms);
        frame->setFloating(false);
    }
    form->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == form.get(); }, 3000ms));
    for (QWidget* panel : {static_cast<QWidget*>(inspector()), static_cast<QWidget*>(tree())}) {
        QWidget* docked = panel == tree() ? form->EditingPanels()->ProjectForm() : panel;
        TCustomDockFormEx* frame = form->Frame().FrameOf(docked);
        ASSERT_NE(frame, nullptr);
        SCOPED_TRACE(frame->objectName().toStdString());
        // The empty sheet is the tree's current node, as a click on it leaves it.
        tree()->setCurrentItem(tree()->findItems(empty, Qt::MatchExactly).value(0));
        clickSheet(window, 200, 140);  // below the blocks: nothing selected
        ASSERT_TRUE(inside(QApplication::focusWidget(), window));
        // A person's double click: a press and release, then the double click.
        QWidget* strip = frame->titleBarWidget() ? frame->titleBarWidget() : frame;
        const QPoint at(12, frame->titleBarWidget() ? strip->height() / 2 : 4);
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(inside(QApplication::focusWidget(), frame)) << "the press gives the panel the keys";
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &twice);
        pumpFor(100ms);
        ASSERT_TRUE(frame->isFloating());
        EXPECT_EQ(form->focusWidget(), window->Canvas()) << form->focusWidget();

        form->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == form.get(); }, 3000ms));
        EXPECT_EQ(QApplication::focusWidget(), window->Canvas()) << QApplication::focusWidget();
        const int blocks = blockCount();
        type(Qt::Key_Delete);
        pumpFor(20ms);
        EXPECT_EQ(kernel().GetSheetCount(), sheets);
        EXPECT_EQ(blockCount(), blocks);
        frame->setFloating(false);
        pumpFor(50ms);
    }
}

// A sheet window made the active one without a click on its sheet (chosen by
// name after "Свернуть схемы", arranged) takes the keys on its sheet: a key
// typed then acts on the sheet in front.
TEST_F(PanelFocus, AWindowChosenOrArrangedTakesTheKeysOnItsSheet) {
    const QString added = addSheet();
    TSchemForm* first = scheme(QString::fromUtf8("Лист 1"));
    ASSERT_NE(first, nullptr);
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"chosen by name", [&] {
             WinMinimize(*area());
             pumpFor(20ms);
             ShowChild(*area(), first);
         }},
        {"cascaded", [&] { form->Action("WinCascade")->trigger(); }},
        {"tiled", [&] { form->Action("WinHorizontal")->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickSheet(scheme(added), 100, 100);  // the keys are on the other sheet
        c.act();
        pumpFor(50ms);
        auto* front = qobject_cast<TSchemForm*>(area()->activeSubWindow());
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), front->Canvas());
        const std::string selected =
            "Выделены все элементы листа \"" + front->windowTitle().toStdString() + "\"";
        const size_t before = count(selected);
        type(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(count(selected), before + 1) << log();
    }
}

}  // namespace
}  // namespace zo::configurator
