// The options menu and the options dialog built from the MENU tree of the
// options file: numbering aligned between both, the chosen node's block shown,
// and the shipped options edited through the dialog's inspector.
#include "common/KroKernelConfig.h"
#include "configurator/shell/OptionsMenu.h"
#include "configurator/windows/RealKernel.h"
#include "platform/Cp1251.h"
#include "platform/DialogHook.h"
#include "support/FakeKernel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstring>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace zo::configurator {
namespace {

using test::FakeKernel;

// The options text that the menu, tree and dialog tests share holds a group node "Программа"
// containing a named node, an unnamed node with a named child, a COMMENTED element and another
// named node, followed by a top-level "Сборка". The tests expect the unnamed node, its child and
// the COMMENTED element to stay out of the menu and the tree. That leaves the numbered nodes in
// pre-order as Отображение 1, Обновление 2 and Сборка 3.
const char kOptions[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<OPTIONS><MENU>
  <TREENODE NAME="Программа">
    <TREENODE NAME="Отображение" STRUCT="Visible"/>
    <TREENODE STRUCT="Hidden"><TREENODE NAME="Внутри" STRUCT="Inner"/></TREENODE>
    <COMMENTED NAME="Чужой" STRUCT="Other"/>
    <TREENODE NAME="Обновление" STRUCT="Update"/>
  </TREENODE>
  <TREENODE NAME="Сборка" STRUCT="Build"/>
</MENU></OPTIONS>)";

// Writes the text into a file in the temporary folder and returns the file's full path. The stream
// is a temporary, so the file is flushed and closed before the path is returned and a loader reads
// it.
std::string writeFile(const test::TempDir& dir, const std::string& name, const std::string& text) {
    const std::string file = dir.file(name);
    std::ofstream(file) << text;
    return file;
}

// Pre-order list of (caption, tag) of a menu.
void flatten(const QMenu& menu, std::vector<std::pair<std::string, int>>& out) {
    // Each submenu is walked right after its own action, so the list follows the menu in
    // pre-order. That is the same order in which the tree iterator below visits the tree's items.
    for (QAction* a : menu.actions()) {
        out.emplace_back(a->text().toStdString(), MenuItemTag(a));
        if (a->menu()) flatten(*a->menu(), out);
    }
}

// Both loaders read the same file so that their numbering can be compared. The group caption
// carries tag -1, and each leaf carries its pre-order number.
TEST(OptionsMenu, UnnamedNodeLeftOutOfMenuAndTreeWithNumberingAligned) {
    test::TempDir dir;
    const std::string file = writeFile(dir, "Options.xml", kOptions);
    QMenu menu;
    std::vector<int> clicked;
    // The handler records the tag of each triggered action. The triggers at the end check that the
    // tag passed back is the node's number, not its position within its menu.
    ASSERT_EQ(LoadMenuFromXml(file, &menu, [&](QAction* a) { clicked.push_back(MenuItemTag(a)); }), kOptionsMenuOk);
    std::vector<std::pair<std::string, int>> items;
    flatten(menu, items);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Программа", -1}, {"Отображение", 1}, {"Обновление", 2}, {"Сборка", 3}};
    EXPECT_EQ(items, expected);

    QTreeWidget tree;
    ASSERT_EQ(LoadOptionsTree(file, &tree), kOptionsMenuOk);
    std::vector<std::string> nodes;
    std::vector<std::string> paths;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        nodes.push_back((*it)->text(0).toStdString());
        // The description path role holds the file path, then "/OPTIONS/STRUCT/", then the node's
        // STRUCT attribute. The group node has no STRUCT, so its path is empty.
        paths.push_back((*it)->data(0, kDescriptionPathRole).toByteArray().toStdString());
    }
    EXPECT_EQ(nodes, (std::vector<std::string>{"Программа", "Отображение", "Обновление", "Сборка"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"", file + "/OPTIONS/STRUCT/Visible", file + "/OPTIONS/STRUCT/Update",
                                               file + "/OPTIONS/STRUCT/Build"}));
    // The top menu's action 1 is "Сборка" (tag 3), and action 1 of the "Программа" submenu is
    // "Обновление" (tag 2), which gives the expected order 3, 2.
    menu.actions()[1]->trigger();
    menu.actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(clicked, (std::vector<int>{3, 2}));
}

TEST(OptionsMenu, FailuresHaveTheirOwnCodes) {
    test::UiRecorder ui;
    test::TempDir dir;
    QMenu menu;
    QTreeWidget tree;
    // A second MENU element anywhere in the file, here one nested under X, makes both loaders
    // refuse the file with the bad-menu code.
    const std::string twice =
        writeFile(dir, "two.xml", "<OPTIONS><MENU><TREENODE NAME=\"a\"/></MENU><X><MENU/></X></OPTIONS>");
    EXPECT_EQ(LoadMenuFromXml(twice, &menu, {}), kOptionsMenuBadMenu);
    EXPECT_EQ(LoadOptionsTree(twice, &tree), kOptionsMenuBadMenu);
    EXPECT_EQ(LoadMenuFromXml(dir.file("none.xml"), &menu, {}), kOptionsMenuNotOpened);
    EXPECT_EQ(LoadOptionsTree(dir.file("none.xml"), &tree), kOptionsMenuNotOpened);
    // The failing menu loads above added no actions.
    EXPECT_TRUE(menu.actions().isEmpty());
    // A description path longer than its field is refused, not cut.
    const std::string longName(260, 'B');
    // With 260 B's, the path formed from the file, "/OPTIONS/STRUCT/" and the name is longer than
    // the description field. The walk therefore fails and leaves no partial tree behind.
    const std::string tooLong =
        writeFile(dir, "long.xml", "<OPTIONS><MENU><TREENODE NAME=\"a\" STRUCT=\"" + longName + "\"/></MENU></OPTIONS>");
    EXPECT_EQ(LoadOptionsTree(tooLong, &tree), kOptionsMenuWalkFailed);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // The same bad-menu file makes ShowOptionsDialog return -2 when it is given a caption, and -1
    // when the caption is null.
    EXPECT_EQ(ShowOptionsDialog("c", twice.c_str(), 0, nullptr, 0, 0, 600, 300, TOptionsLink()), -2);
    EXPECT_EQ(ShowOptionsDialog(nullptr, twice.c_str(), 0, nullptr, 0, 0, 600, 300, TOptionsLink()), -1);
}

// The tree the dialog shows, read without widgets: nested nodes with their
// paths, appended to the list, which a failure leaves as it was.
TEST(OptionsTreeRead, NestedNodesWithPathsAndFailuresLeavingTheList) {
    test::UiRecorder ui;
    test::TempDir dir;
    const std::string file = writeFile(dir, "Options.xml", kOptions);
    // The list starts with one element, so the test can see that ReadOptionsTree appends after it.
    // A good read adds the two top-level nodes, which makes the size 3.
    std::vector<TOptionsNode> nodes(1);
    ASSERT_EQ(ReadOptionsTree(file, &nodes), kOptionsMenuOk);
    ASSERT_EQ(nodes.size(), 3u);
    const TOptionsNode& program = nodes[1];
    // Captions are kept in Windows-1251, so the expected caption is converted from the UTF-8
    // literal.
    EXPECT_EQ(program.Caption, platform::utf8ToCp1251("Программа"));
    EXPECT_EQ(program.Path, "");
    ASSERT_EQ(program.Nodes.size(), 2u);  // the unnamed node and the other element left out
    EXPECT_EQ(program.Nodes[0].Path, file + "/OPTIONS/STRUCT/Visible");
    EXPECT_EQ(program.Nodes[1].Path, file + "/OPTIONS/STRUCT/Update");
    EXPECT_TRUE(program.Nodes[1].Nodes.empty());
    EXPECT_EQ(nodes[2].Path, file + "/OPTIONS/STRUCT/Build");

    const std::string prefix = dir.file("o.xml") + "/OPTIONS/STRUCT/";
    // The name length is chosen so that prefix plus name is exactly kMaxDescriptionPath characters
    // long. A prefix of p characters gets kMaxDescriptionPath - p B's, and the failing case below
    // adds one more B.
    const std::string fits(kMaxDescriptionPath - prefix.size(), 'B');
    // Each call rewrites the same o.xml, with the block name one level down under "a". This tests
    // the length limit on a nested node, not just a top-level one.
    const auto options = [&](const std::string& block) {
        return writeFile(dir, "o.xml", "<OPTIONS><MENU><TREENODE NAME=\"a\"><TREENODE NAME=\"b\" STRUCT=\"" + block +
                                           "\"/></TREENODE></MENU></OPTIONS>");
    };
    nodes.resize(1);
    ASSERT_EQ(ReadOptionsTree(options(fits), &nodes), kOptionsMenuOk);
    ASSERT_EQ(nodes.size(), 2u);
    // A path exactly at the limit is kept whole.
    EXPECT_EQ(nodes[1].Nodes.at(0).Path.size(), kMaxDescriptionPath);
    const std::string twice =
        writeFile(dir, "two.xml", "<OPTIONS><MENU><TREENODE NAME=\"a\"/></MENU><X><MENU/></X></OPTIONS>");
    for (const auto& [path, expected] : std::vector<std::pair<std::string, int>>{
             {options(fits + "B"), kOptionsMenuWalkFailed},
             {twice, kOptionsMenuBadMenu},
             {dir.file("none.xml"), kOptionsMenuNotOpened}}) {
        // Every failure case starts from the one-element list and must leave it at that size. So a
        // read that fails appends nothing, even when the bad node sits below a good one.
        nodes.resize(1);
        EXPECT_EQ(ReadOptionsTree(path, &nodes), expected) << path;
        EXPECT_EQ(nodes.size(), 1u) << path;
    }
}

// The blocks the dialog's lookup knows: "Update" stored at its described size, "Build" at another.
uint8_t updateBlock[8];
uint8_t buildBlock[3];
// Stands in for the dialog's block lookup. A known name gets its static block and that block's
// real size, any other name gets -1, and reserved is set to 0 in every case.
int32_t lookup(const char* name, void** data, int32_t* size, int32_t* reserved) {
    *reserved = 0;
    if (std::strcmp(name, "Update") == 0) {
        *data = updateBlock;
        *size = sizeof updateBlock;
        return 0;
    }
    if (std::strcmp(name, "Build") == 0) {
        *data = buildBlock;
        *size = sizeof buildBlock;
        return 0;
    }
    return -1;
}

// Counts description requests made with an empty path. The out-of-range loop resets it before each
// dialog.
int emptyPathAsked = 0;

// Descriptions: the struct pointer is the block name's own static text.
const char kUpdate[] = "Update";
// The fake description hook hands back these static texts as struct descriptions. The name hook
// casts the struct pointer back to text, and the caption hook compares the pointer itself against
// kUpdate.
const char kBuild[] = "Build";

// Holds what the dialog showed while it was open. The dialog runner captures it before it accepts.
struct DialogSeen {
    QString title;
    QString selected;
    std::string caption;
    std::vector<std::string> values;  // caption=shown value, Windows-1251
    int treeWidth = 0;
    int width = 0;
};

// Installs a dialog runner that shows the options dialog, reads the tree's selection, the
// inspector's caption and each row's caption=value pair, and then accepts. The previous runner is
// put back afterwards, so later dialogs in the process are not answered by this one.
DialogSeen showAt(FakeKernel& fake, const std::string& file, int index) {
    DialogSeen seen;
    // Captions are read through the fake kernel's inspector record, which is the same record the
    // dialog's link gets.
    InspectorLink rows(&fake.record().Inspector);
    const auto previous = platform::setDialogRunner([&](QDialog& dialog) {
        auto& options = static_cast<TOptionsDialog&>(dialog);
        dialog.show();
        seen.title = dialog.windowTitle();
        seen.width = dialog.width();
        seen.treeWidth = options.TreeView1->width();
        if (options.TreeView1->currentItem()) seen.selected = options.TreeView1->currentItem()->text(0);
        TObjInspect& inspector = *options.Inspector;
        EXPECT_EQ(inspector.Mode(), 2);
        seen.caption = inspector.Grid().Caption;
        for (const TInspectorRow& row : inspector.Rows()) {
            // A row refers to its struct instance by index into the inspector's items, so the
            // instance is looked up there.
            const TStructInstance* instance = &inspector.Items()[size_t(row.Instance)];
            seen.values.push_back(rows.ItemCaption(instance, row.Item) + "=" +
                                  inspector.Grid().ShownValue(rows, inspector.Lists(), instance, row.Item));
        }
        return int(QDialog::Accepted);
    });
    TOptionsLink link(&fake.record());
    // The caption goes in as Windows-1251 through test::cp, while seen.title is compared against a
    // UTF-8 literal.
    EXPECT_EQ(ShowOptionsDialog(test::cp("Параметры").c_str(), file.c_str(), index, &lookup, 10, 20, 610, 320, link), 0);
    platform::setDialogRunner(previous);
    return seen;
}

TEST(OptionsDialog, ChosenNodeSelectedAndItsBlockShown) {
    test::TempDir dir;
    const std::string file = writeFile(dir, "Options.xml", kOptions);
    FakeKernel fake;
    // The description hook answers only the Update and Build paths. Any other path, the empty one
    // included, gets -1.
    fake.setHook<TGetStructDescriptionProc>("GetStructDescription", [&](const char* path, void** s, int32_t* size) {
        const std::string p = path;
        if (p.empty()) ++emptyPathAsked;
        if (p == file + "/OPTIONS/STRUCT/Update") {
            *s = const_cast<char*>(kUpdate);
            *size = 8;
            return 0;
        }
        if (p == file + "/OPTIONS/STRUCT/Build") {
            *s = const_cast<char*>(kBuild);
            *size = 4;  // the block holds 3
            return 0;
        }
        return -1;
    });
    fake.setHook<TGetStructTextProc>("GetStructName",
                                     [](const TStructInstance* i) { return static_cast<const char*>(i->Struct); });
    fake.setHook<TGetStructTextProc>("GetStructCaption", [](const TStructInstance* i) {
        return static_cast<const char*>(i->Struct) == kUpdate ? "Update block" : "Build block";
    });
    fake.setHook<TGetStructCountProc>("GetStructItemCount", [](const TStructInstance*) { return 2; });
    fake.setHook<TGetStructItemTextProc>("GetStructItemCaption",
                                         [](const TStructInstance*, uint16_t i) { return i == 0 ? "First" : "Second"; });
    // The value hook returns text only when the instance has data. A block whose size does not
    // match its description therefore shows rows with empty values.
    fake.setHook<TGetStructItemTextProc>("GetStructItemValue", [](const TStructInstance* s, uint16_t i) {
        return s->Data ? (i == 0 ? "1" : "2") : "";
    });

    // Node 2 in pre-order is "Обновление" (the unnamed node and its child are not counted).
    DialogSeen seen = showAt(fake, file, 2);
    EXPECT_EQ(seen.title, "Параметры");
    EXPECT_EQ(seen.selected, "Обновление");
    EXPECT_EQ(seen.caption, "Update block");
    EXPECT_EQ(seen.values, (std::vector<std::string>{"First=1", "Second=2"}));
    // The tree takes an integer third of the dialog's width, so a 600-pixel dialog would give a
    // 200-pixel tree.
    EXPECT_EQ(seen.treeWidth, seen.width / 3);

    // A block whose stored size differs from its description: the rows without values.
    seen = showAt(fake, file, 3);
    EXPECT_EQ(seen.selected, "Сборка");
    EXPECT_EQ(seen.values, (std::vector<std::string>{"First=", "Second="}));

    // A node without block and an index out of range: an empty grid; the
    // group node asks the kernel for no description of an empty path.
    for (int index : {0, 9, -1}) {
        emptyPathAsked = 0;
        seen = showAt(fake, file, index);
        EXPECT_TRUE(seen.values.empty()) << index;
        EXPECT_EQ(emptyPathAsked, 0) << index;
    }
}

// The shipped options file over the real kernel, the conversion and the
// dialogs library, with the program's own blocks: values shown through the
// file's lists, only VAR rows editable, a typed, a chosen and a dialog-made
// value stored into the program's block when applied.
class ShippedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // The real kernel has to be loaded. The program's option blocks are saved and then zeroed,
        // so each test starts from known values, and TearDown restores them.
        ASSERT_TRUE(kernel_.bound());
        saved_ = ProgramOptionBlocks();
        std::memset(&ProgramOptionBlocks(), 0, sizeof(TProgramOptionBlocks));
        link_.SetRecord(&kernel_.kernel());
        // Gives the link an opener for the dialogs library, which the colour row's "..." button
        // uses.
        link_.SetDialogOpener(InspectorLink::DialogsLibraryOpener(nullptr));
    }
    void TearDown() override { ProgramOptionBlocks() = saved_; }

    // Opens the dialog at a node and runs body over it; the dialog's result.
    int show(int node, const std::function<int(TOptionsDialog&)>& body) {
        int result = -1;
        const auto previous = platform::setDialogRunner([&](QDialog& dialog) {
            // The colour dialog opened through "..." is answered with 0x112233 and accepted. Any
            // other dialog is taken to be the options dialog and handed to body.
            if (auto* chooser = qobject_cast<QColorDialog*>(&dialog)) {
                chooser->setCurrentColor(QColor(0x11, 0x22, 0x33));
                return int(QDialog::Accepted);
            }
            auto& options = static_cast<TOptionsDialog&>(dialog);
            dialog.show();
            result = body(options);
            // Body's return value becomes the dialog's result and is also kept for the caller.
            return result;
        });
        const std::string file = kernel_.folder() + "/Struct/Options.xml";
        // GetOptionBlock is the program's own lookup, so applied edits land in
        // ProgramOptionBlocks.
        EXPECT_EQ(ShowOptionsDialog("Options", file.c_str(), node, &GetOptionBlock, 10, 20, 610, 320, link_), 0);
        platform::setDialogRunner(previous);
        return result;
    }
    std::vector<std::string> shown(TObjInspect& inspector) {
        std::vector<std::string> values;
        for (const TInspectorRow& row : inspector.Rows())
            values.push_back(platform::cp1251ToUtf8(inspector.Grid().ShownValue(
                rows_, inspector.Lists(), &inspector.Items()[size_t(row.Instance)], row.Item)));
        return values;
    }
    static void press(TObjInspect& inspector, int row) {
        const TInspectorGrid& g = inspector.Grid();
        // Clicks 20 pixels into a row's value column, at the row's vertical middle, counting from
        // TopRow below the caption and a 1-pixel line. For example, with CaptionHeight 20,
        // RowHeight 18 and TopRow 0, row 1 is clicked at y = 20 + 1 + 18 + 9 = 48.
        const QPoint at(g.NameWidth + 20, g.CaptionHeight() + 1 + (row - g.TopRow) * g.RowHeight() + g.RowHeight() / 2);
        QTest::mouseClick(inspector.Image1(), Qt::LeftButton, Qt::NoModifier, at);
    }

    test::RealKernel kernel_;
    TOptionsLink link_;
    // Declared after kernel_, so it is built once the kernel has been loaded. If loading failed it
    // gets null, and SetUp's assertion stops the test before rows_ is used.
    InspectorLink rows_{kernel_.bound() ? &kernel_.kernel().Inspector : nullptr};
    TProgramOptionBlocks saved_{};
};

// Node 1 is "Отображение" (ConfiguratorVisible): four Booleans, then two colours.
TEST_F(ShippedOptions, BooleansShowTheirListTextsAndAChosenOneIsStored) {
    // Only the first Boolean is set, so its row reads "Да" while the others read "Нет".
    ProgramOptionBlocks().Visible[0] = 1;  // ShowGrid
    QStringList entries;
    QString current;
    show(1, [&](TOptionsDialog& options) {
        TObjInspect& inspector = *options.Inspector;
        EXPECT_EQ(shown(inspector), (std::vector<std::string>{"Да", "Нет", "Нет", "Нет", "0", "0"}));
        press(inspector, 0);
        // If the press opened no list, the dialog is rejected rather than driving hidden widgets,
        // and the block checks after show then fail.
        if (inspector.CB()->isHidden()) return int(QDialog::Rejected);
        EXPECT_TRUE(inspector.EditValue()->isHidden());
        for (int i = 0; i < inspector.CB()->count(); ++i) entries << inspector.CB()->itemText(i);
        current = inspector.CB()->currentText();
        inspector.CB()->setCurrentIndex(inspector.CB()->findText("Нет"));
        // Pressing row 1 closes row 0's list and stores that choice, which is why row 0 already
        // reads "Нет" before anything is applied.
        press(inspector, 1);
        inspector.CB()->setCurrentIndex(inspector.CB()->findText("Да"));
        EXPECT_EQ(shown(inspector)[0], "Нет");
        // Button2 applies the dialog. Row 1's choice, still sitting in its open list, also reaches
        // the block, so Visible[1] becomes 1.
        QTest::mouseClick(inspector.Button2(), Qt::LeftButton);
        return options.result();
    });
    // The list offers the file's texts, "Нет" then "Да", and starts at the stored value 1, "Да".
    EXPECT_EQ(entries, (QStringList{"Нет", "Да"}));
    EXPECT_EQ(current, "Да");
    EXPECT_EQ(ProgramOptionBlocks().Visible[0], 0);
    EXPECT_EQ(ProgramOptionBlocks().Visible[1], 1);
}

// The status bar as the inspector's record writes it.
std::string statusPanel2;
// Keeps only the text sent to panel 2, and takes a null text as an empty string.
int32_t recordStatus(int32_t panel, const char* text) {
    if (panel == 2) statusPanel2 = text ? text : "";
    return 0;
}

// The row's text the pointer put into the status bar goes with the dialog.
TEST_F(ShippedOptions, TheRowsStatusTextGoesWhenTheDialogCloses) {
    // The record's status hook is replaced by the recorder and put back after the dialog returns.
    // The last check expects the dialog to have emptied panel 2 as it closed.
    const TSetStatusTextProc saved = kernel_.kernel().Inspector.SetStatusText;
    kernel_.kernel().Inspector.SetStatusText = &recordStatus;
    statusPanel2.clear();
    show(1, [&](TOptionsDialog& options) {
        TObjInspect& inspector = *options.Inspector;
        const TInspectorGrid& g = inspector.Grid();
        // Moves the pointer, without clicking, to the middle of the first row. The status text
        // then gives the row's name, its type and its description.
        QTest::mouseMove(inspector.Image1(), QPoint(g.Width / 2, g.CaptionHeight() + 1 + g.RowHeight() / 2));
        EXPECT_EQ(platform::cp1251ToUtf8(statusPanel2), "ShowGrid (Boolean)  Показывать сетку");
        return int(QDialog::Rejected);
    });
    kernel_.kernel().Inspector.SetStatusText = saved;
    EXPECT_EQ(statusPanel2, "");
}

// Node 2 is "Обновление" (ConfiguratorUpdate): its FIELD rows (the two dates,
// the reserved byte) open no editor; node 1's VAR rows (the display's
// Booleans) open their list.
TEST_F(ShippedOptions, OnlyVarRowsAreEditable) {
    // Each case lists the values expected in the node's first rows and, row by row, whether
    // pressing that row opens an editor.
    const struct {
        int node;
        std::vector<std::string> shownValues;
        std::vector<bool> editable;
    } cases[] = {
        {2, {"0", "0", "0"}, {false, false, false}},
        {1, {"Нет", "Нет", "Нет"}, {true, true, true}},
    };
    for (const auto& c : cases) {
        std::vector<bool> opened;
        show(c.node, [&](TOptionsDialog& options) {
            TObjInspect& inspector = *options.Inspector;
            std::vector<std::string> values = shown(inspector);
            // Only as many rows as the case lists are compared, since the node may have more.
            values.resize(c.shownValues.size());
            EXPECT_EQ(values, c.shownValues) << "node " << c.node;
            for (size_t row = 0; row < c.editable.size(); ++row) {
                press(inspector, int(row));
                // A row counts as editable when, after the press, either the line editor or the
                // list is visible.
                opened.push_back(!inspector.EditValue()->isHidden() || !inspector.CB()->isHidden());
            }
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(opened, c.editable) << "node " << c.node;
    }
}

// Node 1 again: a colour typed (checked while typing, an invalid one never
// stored), the other made in the dialogs library's colour dialog ("..."),
// both in the program's block once applied.
TEST_F(ShippedOptions, ATypedAndADialogColourReachTheBlock) {
    QColor invalidTint, validTint;
    bool dialogOffered = false;
    const int result = show(1, [&](TOptionsDialog& options) {
        TObjInspect& inspector = *options.Inspector;
        press(inspector, 4);  // GridColor
        QLineEdit* edit = inspector.EditValue();
        if (edit->isHidden()) return int(QDialog::Rejected);
        edit->selectAll();
        QTest::keyClicks(edit, "12x");
        // The editor's Base colour shows whether the text typed so far is valid. "12x" gives
        // 0xFFDEDE and "255" gives some other tint.
        invalidTint = edit->palette().color(QPalette::Base);
        QTest::keyClick(edit, Qt::Key_Return);
        // The invalid text was not stored, so the row still shows 0.
        EXPECT_EQ(shown(inspector)[4], "0");
        press(inspector, 4);
        edit->selectAll();
        QTest::keyClicks(edit, "255");
        validTint = edit->palette().color(QPalette::Base);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(options.isVisible()) << "Enter stores the value, it does not close the dialog";
        // Escape closes an open editor, the dialog stays.
        press(inspector, 4);
        // The press on row 4 reopened the same line edit, so the pointer fetched earlier still
        // applies.
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_TRUE(edit->isHidden());
        EXPECT_TRUE(options.isVisible());
        press(inspector, 5);  // BackColor
        dialogOffered = !inspector.BitBtndlg()->isHidden();
        if (dialogOffered) QTest::mouseClick(inspector.BitBtndlg(), Qt::LeftButton);
        // CloseButton ends the dialog as accepted, which the result check below relies on, and the
        // edits are in the block afterwards.
        QTest::mouseClick(inspector.CloseButton(), Qt::LeftButton);
        return options.result();
    });
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(invalidTint, QColor(0xFF, 0xDE, 0xDE));
    EXPECT_NE(validTint, QColor(0xFF, 0xDE, 0xDE));
    int32_t grid = 0, back = 0;
    // GridColor and BackColor are 32-bit values at offsets 4 and 8 of the Visible block, after the
    // four Boolean bytes at offsets 0 to 3.
    std::memcpy(&grid, ProgramOptionBlocks().Visible + 4, 4);
    std::memcpy(&back, ProgramOptionBlocks().Visible + 8, 4);
    EXPECT_EQ(grid, 255);
    EXPECT_TRUE(dialogOffered);
    EXPECT_EQ(back, 0x332211);  // 0x00BBGGRR of the colour chosen
}

// Node 3 is "Прокси сервер": the password shows masked and is typed unseen;
// the block gets the text entered.
TEST_F(ShippedOptions, TheProxyPasswordIsMaskedAndStored) {
    // The password is stored before the dialog opens, so the test can check that the editor starts
    // with it.
    std::strcpy(ProgramOptionBlocks().Connect.ProxyPassword, "s3cret");
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString editorStart;
    show(3, [&](TOptionsDialog& options) {
        TObjInspect& inspector = *options.Inspector;
        // Row 4 shows one asterisk per character: six for the stored text and eight for "new
        // pass".
        EXPECT_EQ(shown(inspector).at(4), "******");
        press(inspector, 4);
        QLineEdit* edit = inspector.EditValue();
        // The editor hides what is typed, yet it starts with the stored text, so retyping replaces
        // that text whole.
        echo = edit->echoMode();
        editorStart = edit->text();
        edit->selectAll();
        QTest::keyClicks(edit, "new pass");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(shown(inspector).at(4), "********");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(editorStart, "s3cret");
    EXPECT_STREQ(ProgramOptionBlocks().Connect.ProxyPassword, "new pass");
}

}  // namespace
}  // namespace zo::configurator
