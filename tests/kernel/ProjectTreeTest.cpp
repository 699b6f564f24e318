/*
 * Tests the project tree that the kernel keeps for the host, in two fixtures. TreeRefresh builds
 * sheet and block records by hand in the kernel state and calls RefreshProjectTree against a
 * MemoryTree, which the kernel reaches through the GetProjectTree option. It checks the node
 * lines, the node data (0xFFFFFFFF for a sheet node, the block's list index for a block node),
 * that nodes are reused across refreshes and that surplus ones are deleted. TreeSlots goes through
 * the kernel library with SheetHost: tree clicks, key releases and double clicks, and the
 * inspector's change callback. There it checks selection, deletion of blocks and sheets, sheet and
 * block renames with their refusals, and the binding of pins to connections.
 */
#include "KernelHost.h"
#include "MemoryTree.h"
#include "SheetHost.h"

#include "common/Struct.h"
#include "common/abi/KeyCodes.h"
#include "common/abi/PinRecord.h"
#include "kernel/KernelState.h"
#include "kernel/ProjectTree.h"
#include "kernel/ProjectTreeNodes.h"
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zo;
using namespace zo::kernel;
using namespace zo::test;

namespace {

// The GetProjectTree callback takes no context, so the current MemoryTree is kept here;
// currentTree answers null when none is set.
MemoryTree* g_tree = nullptr;
void* currentTree() { return g_tree ? g_tree->host() : nullptr; }

// The tree refresh on sheets and blocks made by hand: only names, block
// structures and list order matter to it.
class TreeRefresh : public ::testing::Test {
protected:
    // CreateState must come before the Options are touched. The one structure type_ is named AND,
    // the name the tree shows in parentheses.
    void SetUp() override {
        CreateState();
        Options().GetProjectTree = currentTree;
        g_tree = &tree_;
        std::strcpy(type_.Name, "AND");
    }
    void TearDown() override {
        // Here the sheet records hold the only pointers to their block and connection lists, so
        // those lists are freed before the state is destroyed.
        for (uint16_t i = 0; i < State().sheets.Count; ++i) {
            auto* s = static_cast<TSheetRecord*>(State().sheets.GetItem(i));
            delete s->Blocks;
            delete s->Links;
        }
        g_tree = nullptr;
        Options().GetProjectTree = nullptr;
        DestroyState();
    }
    // Adds a sheet with empty block and connection lists of the kernel's item sizes, and returns
    // the list's own record rather than the local s.
    TSheetRecord* addSheet(const char* utf8Name) {
        TSheetRecord s{};
        // The name is converted to windows-1251 and copied up to 60 bytes.
        std::strncpy(s.Name, cp(utf8Name).c_str(), 60);
        s.Blocks = new TMenObj;
        s.Blocks->SetItemSize(kBlockItemSize);
        s.Links = new TMenObj;
        s.Links->SetItemSize(kConnectionItemSize);
        State().sheets.AddItem(&s);
        return sheet(State().sheets.Count - 1);
    }
    static TSheetRecord* sheet(uint16_t i) { return static_cast<TSheetRecord*>(State().sheets.GetItem(i)); }
    // A block with only a name and the shared structure type_; every other field is zero.
    void addBlock(TSheetRecord* s, const char* name) {
        TBlockRecord b{};
        std::strcpy(b.Name, name);
        b.Block.Struct = &type_;
        s->Blocks->AddItem(&b);
    }
    // The lists are freed before the record holding their pointers is removed.
    static void deleteSheet(uint16_t i) {
        delete sheet(i)->Blocks;
        delete sheet(i)->Links;
        State().sheets.DeleteItem(i);
    }

    // The tree the kernel fills, reached through g_tree.
    MemoryTree tree_;
    TStruct type_;
};

}  // namespace

TEST_F(TreeRefresh, SheetsAndBlocksWithTheirStructureNames) {
    TSheetRecord* first = addSheet("Лист 1");
    addBlock(first, "AND 1");
    addBlock(first, "AND 2");
    addSheet("Лист 2");
    // Sheets are listed first, each followed by its blocks, indented two spaces, with the
    // structure name in parentheses.
    RefreshProjectTree();
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1", "  AND 1 (AND)", "  AND 2 (AND)", "Лист 2"}));
    const auto top = tree_.top();
    ASSERT_EQ(top.size(), 2u);
    // Both sheet nodes carry 0xFFFFFFFF, and the block nodes carry their indices 0 and 1.
    EXPECT_EQ(top[0]->data, 0xFFFFFFFFu);
    EXPECT_EQ(top[1]->data, 0xFFFFFFFFu);
    const auto blocks = tree_.children(top[0]);
    EXPECT_EQ(blocks[0]->data, 0u);
    EXPECT_EQ(blocks[1]->data, 1u);
}

TEST_F(TreeRefresh, NodesAreReusedAcrossRefreshes) {
    TSheetRecord* first = addSheet("Лист 1");
    addBlock(first, "AND 1");
    addBlock(first, "AND 2");
    addSheet("Лист 2");
    RefreshProjectTree();
    const auto top = tree_.top();
    const auto blocks = tree_.children(top[0]);
    // Counts the nodes added so far, so the later refreshes can be shown to add none.
    const int added = tree_.added;

    // Nothing changed: the same nodes, nothing added or deleted.
    RefreshProjectTree();
    EXPECT_EQ(tree_.top(), top);
    EXPECT_EQ(tree_.children(top[0]), blocks);
    EXPECT_EQ(tree_.added, added);
    EXPECT_EQ(tree_.deleted, 0);

    // The first block goes: the first node now shows the second block, the second node goes.
    sheet(0)->Blocks->DeleteItem(0);
    RefreshProjectTree();
    ASSERT_EQ(tree_.children(top[0]).size(), 1u);
    EXPECT_EQ(tree_.children(top[0])[0], blocks[0]);
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1", "  AND 2 (AND)", "Лист 2"}));
    EXPECT_EQ(blocks[0]->data, 0u);
    EXPECT_EQ(tree_.added, added);
}

TEST_F(TreeRefresh, LastBlockDeletedLeavesTheSheetWithoutChildren) {
    addBlock(addSheet("Лист 1"), "AND 1");
    RefreshProjectTree();
    sheet(0)->Blocks->DeleteItem(0);
    RefreshProjectTree();
    ASSERT_EQ(tree_.top().size(), 1u);
    EXPECT_TRUE(tree_.children(tree_.top()[0]).empty());
}

TEST_F(TreeRefresh, SurplusSheetNodesGoAndNoSheetsLeaveNoNode) {
    // Three stale top nodes with data 7. The refresh relabels the first as Лист 1 with sheet data
    // and deletes the other two.
    tree_.addTop(cp("старый"), 7);
    tree_.addTop(cp("старый 2"), 7);
    tree_.addTop(cp("старый 3"), 7);
    addSheet("Лист 1");
    RefreshProjectTree();
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1"}));
    EXPECT_EQ(tree_.top()[0]->data, 0xFFFFFFFFu);

    // With no sheets left, the tree keeps no node.
    deleteSheet(0);
    RefreshProjectTree();
    EXPECT_TRUE(tree_.top().empty());
}

TEST_F(TreeRefresh, NoTreeFromTheHostIsNoRefresh) {
    addSheet("Лист 1");
    // The callback now answers null, and after that no callback is set; neither refresh adds a
    // node.
    g_tree = nullptr;
    RefreshProjectTree();  // must not touch anything
    Options().GetProjectTree = nullptr;
    RefreshProjectTree();
    EXPECT_TRUE(tree_.top().empty());
}

namespace {

// The tree slots and change callbacks through the kernel library.
class TreeSlots : public SheetHost {
protected:
    const TStructAccess& access() { return kernel().StructAccess; }
    // What the inspector does when the user types a value into a row: the row
    // of the first structure/record pair named field gets the text.
    void typeIntoInspector(const char* field, const std::string& utf8Text) {
        // Needs at least one inspector row. The field must be found (1) and written (1) in
        // windows-1251, and then the change callback runs as the inspector would run it.
        ASSERT_FALSE(items.empty());
        const TStructInstance row = items[0];
        int16_t index = -1;
        ASSERT_EQ(access().FindStructItem(&row, field, &index), 1);
        ASSERT_EQ(access().SetStructItemValue(&row, uint16_t(index), cp(utf8Text).c_str()), 1);
        ASSERT_NE(onChange, nullptr);
        onChange();
    }
    // Sheet i's name converted back to UTF-8.
    std::string sheetName(int i) { return platform::cp1251ToUtf8(kernel().GetSheet(i)->Name); }
    // Sends a key release to a tree node: the sheet's name in windows-1251, the node data
    // (0xFFFFFFFF for the sheet, otherwise a block index) and the key code.
    int32_t treeKey(const std::string& sheet, uint32_t index, uint16_t code) {
        return kernel().ProjectTreeKeyUp(cp(sheet).c_str(), index, code);
    }
};

}  // namespace

TEST_F(TreeSlots, ClickResults) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    // Windows opened by the drop are forgotten, so only what the clicks open is counted.
    windows.clear();
    struct Case {
        const char* sheet;
        uint32_t index;
        int32_t result;
    };
    // A null name answers -1 and an unknown or empty name -2. The sheet's own data 0xFFFFFFFF and
    // 65536, one past the 16-bit range, answer -4. Block 1 does not exist (-5), and block 0
    // answers 0.
    const Case cases[] = {
        {nullptr, 0, -1}, {"Нет", 0, -2}, {"", 0, -2}, {"Лист 1", 0xFFFFFFFFu, -4}, {"Лист 1", 65536, -4},
        {"Лист 1", 1, -5}, {"Лист 1", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.sheet ? cp(c.sheet) : std::string();
        EXPECT_EQ(kernel().ProjectTreeClick(c.sheet ? name.c_str() : nullptr, c.index), c.result)
            << (c.sheet ? c.sheet : "nil") << " " << c.index;
    }
    // Clicking a node of the sheet opened its window.
    EXPECT_EQ(windows, std::set<std::string>{"Лист 1"});
}

TEST_F(TreeSlots, ClickOnABlockNodeSelectsThatBlockAloneAndShowsIt) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    // The second drop leaves the new block selected.
    ASSERT_EQ(drop(s, "AND", 240, 24), 0);  // selected
    shown.clear();
    const int repaintsBefore = inspectorRepaints;
    // A click on node 0 selects block 0 alone, shows it in the three-row inspector, repaints the
    // inspector and shows the sheet.
    ASSERT_EQ(kernel().ProjectTreeClick(cp(s).c_str(), 0), 0);
    EXPECT_EQ(block(s, 0)->Selected, 1);
    EXPECT_EQ(block(s, 1)->Selected, 0);
    EXPECT_EQ(caption, "AND 1   (Лист 1)");
    EXPECT_EQ(items.size(), 3u);
    EXPECT_GT(inspectorRepaints, repaintsBefore);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), s);
}

TEST_F(TreeSlots, DoubleClickIsOnlyLogged) {
    addSheet();
    kernel().ProjectTreeDblClick(cp("Лист 1").c_str());
    // A null name is logged with an empty name.
    kernel().ProjectTreeDblClick(nullptr);
    EXPECT_TRUE(log_.has("Project dblclick Лист 1"));
    EXPECT_TRUE(log_.has("Project dblclick "));
}

TEST_F(TreeSlots, DeleteOnABlockNodeRemovesThatBlockWhateverWasSelected) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    ASSERT_EQ(drop(s, "AND", 240, 24), 0);
    ASSERT_EQ(drop(s, "AND", 24, 240), 0);
    layLink(s, 20, 20, 25, 20);
    ASSERT_EQ(kernel().ProjectTreeClick(cp(s).c_str(), 0), 0);  // an earlier click selected block 0
    uint8_t changed = 0;
    kernel().SheetKeyDown(cp(s).c_str(), kKeyA, kShiftBitCtrl, &changed);  // and then everything
    const int repaintsBefore = repaints;

    // Delete on node 1 removes AND 2 alone although everything was selected. The connection stays,
    // the sheet repaints, the inspector empties and the tree is refreshed.
    EXPECT_EQ(treeKey(s, 1, kKeyDelete), 0);
    EXPECT_EQ(blockNames(s), (std::vector<std::string>{"AND 1", "AND 3"}));
    EXPECT_EQ(linkCount(s), 1);
    EXPECT_GT(repaints, repaintsBefore);
    EXPECT_TRUE(caption.empty());  // the inspector was emptied
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{s, "  AND 1 (AND)", "  AND 3 (AND)"}));

    // Other keys and a node without a block change nothing.
    EXPECT_EQ(treeKey(s, 0, kKeyA), 0);
    // An index with no block answers -5, an unknown sheet -2 and a null name -1, and the block
    // count stays 2.
    EXPECT_EQ(treeKey(s, 5, kKeyDelete), -5);
    EXPECT_EQ(treeKey("Нет", 0, kKeyDelete), -2);
    EXPECT_EQ(kernel().ProjectTreeKeyUp(nullptr, 0, kKeyDelete), -1);
    EXPECT_EQ(blockCount(s), 2);
}

TEST_F(TreeSlots, DeleteOnASheetNodeRemovesOnlyAnEmptySheet) {
    const std::string full = addSheet();
    const std::string empty = addSheet();
    ASSERT_EQ(drop(full, "AND", 24, 24), 0);
    const auto nodes = tree_.top();
    ASSERT_EQ(nodes.size(), 2u);

    // A sheet that still has blocks is refused and logged: the count, the blocks and the window
    // are unchanged and nothing is closed.
    EXPECT_EQ(treeKey(full, 0xFFFFFFFFu, kKeyDelete), 0);
    EXPECT_EQ(kernel().GetSheetCount(), 2);
    EXPECT_EQ(blockCount(full), 1);
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(windows.count(full), 1u);
    EXPECT_TRUE(log_.has("Лист: \"" + full + "\" содержит FBD блоки, удаление невозможно."));

    // The empty sheet goes, and its window is closed. The remaining sheet keeps its node.
    EXPECT_EQ(treeKey(empty, 0xFFFFFFFFu, kKeyDelete), 0);
    EXPECT_EQ(kernel().GetSheetCount(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{empty});
    EXPECT_EQ(windows.count(empty), 0u);
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{full, "  AND 1 (AND)"}));
    EXPECT_EQ(tree_.top()[0], nodes[0]);
}

TEST_F(TreeSlots, NodesKeepTheirIdentityAcrossEdits) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    MemoryTree::Node* sheetNode = tree_.top().at(0);
    MemoryTree::Node* blockNode = tree_.children(sheetNode).at(0);
    uint8_t changed = 0;
    // The dropped block is copied, the pointer is put at 240,240 and a paste adds AND 2; a second
    // sheet follows.
    kernel().SheetKeyDown(cp(s).c_str(), kKeyC, kShiftBitCtrl, &changed);
    pointerAt(s, 240, 240);
    kernel().SheetKeyDown(cp(s).c_str(), kKeyV, kShiftBitCtrl, &changed);
    addSheet();
    ASSERT_EQ(tree_.top().size(), 2u);
    EXPECT_EQ(tree_.top()[0], sheetNode);
    ASSERT_EQ(tree_.children(sheetNode).size(), 2u);
    EXPECT_EQ(tree_.children(sheetNode)[0], blockNode);
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1", "  AND 1 (AND)", "  AND 2 (AND)", "Лист 2"}));
    // None of these edits deleted a node; the sheet node and the first block node are the same
    // objects.
    EXPECT_EQ(tree_.deleted, 0);
}

TEST_F(TreeSlots, RenamedSheetReachesWindowTreeAndLog) {
    const std::string s = addSheet();
    click(s, 200, 200);  // nothing there: the inspector shows the sheet
    ASSERT_EQ(caption, "Схема");
    typeIntoInspector("Name", "Главная");
    EXPECT_EQ(sheetName(0), "Главная");
    EXPECT_EQ(windows, std::set<std::string>{"Главная"});
    EXPECT_EQ(tree_.lines(), std::vector<std::string>{"Главная"});
    // The rename is logged with the old and the new name.
    EXPECT_TRUE(log_.has("Cхема \"Лист 1\" переименована в \"Главная\"."));
    // The inspector now knows the sheet by its new name: a second rename starts from it.
    typeIntoInspector("Name", "Main");
    EXPECT_TRUE(log_.has("Cхема \"Главная\" переименована в \"Main\"."));
    EXPECT_EQ(tree_.lines(), std::vector<std::string>{"Main"});
    // A change of Latin letter case is a rename of the same sheet.
    typeIntoInspector("Name", "MAIN");
    EXPECT_EQ(sheetName(0), "MAIN");
}

// The sheet's properties say whether its window is open as they are shown,
// not as the last save found it.
TEST_F(TreeSlots, TheSheetsPropertiesTellWhetherItsWindowIsOpen) {
    const std::string s = addSheet();
    // The previous callback is kept so it can be restored at the end.
    const TPathProc before = kernel().StoreSchemeWindowState;
    // Answers open (0) when the host's window set holds the sheet's UTF-8 name, otherwise -1.
    kernel().StoreSchemeWindowState = [](const char* name) -> int32_t {
        return windows.count(platform::cp1251ToUtf8(name)) ? 0 : -1;
    };
    ASSERT_EQ(windows.count(s), 1u);
    click(s, 200, 200);
    ASSERT_EQ(caption, "Схема");
    ASSERT_EQ(items.size(), 1u);
    // WindowOpen is 1 while the window is open and 0 at the next show after it is gone.
    EXPECT_EQ(static_cast<const TSheetRecord*>(items[0].Data)->WindowOpen, 1);
    windows.erase(s);
    click(s, 200, 200);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(static_cast<const TSheetRecord*>(items[0].Data)->WindowOpen, 0);
    kernel().StoreSchemeWindowState = before;
}

TEST_F(TreeSlots, RefusedNamesRestoreTheOldOne) {
    addSheet();
    addSheet();
    const std::string s = "Лист 1";
    struct Case {
        const char* entered;
        const char* logged;  // nil: no "already there" line
    };
    // A duplicate name is logged as already present. The empty name is refused with its own line,
    // checked after the loop.
    const Case cases[] = {
        {"Лист 2", "Имя схемы \"Лист 2\" уже есть."},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        click(s, 200, 200);
        ASSERT_EQ(caption, "Схема");
        const int repaintsBefore = inspectorRepaints;
        typeIntoInspector("Name", c.entered);
        // The old name is back, the inspector repaints, and the tree and windows keep both sheets
        // unchanged.
        EXPECT_EQ(sheetName(0), s) << c.entered;
        EXPECT_GT(inspectorRepaints, repaintsBefore) << c.entered;
        if (c.logged) {
            EXPECT_TRUE(log_.has(c.logged));
        }
        EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1", "Лист 2"}));
        EXPECT_EQ(windows, (std::set<std::string>{"Лист 1", "Лист 2"}));
    }
    EXPECT_TRUE(log_.has("Имя схемы не может быть пустым."));
}

TEST_F(TreeSlots, NameOfAnotherSheetInOtherLatinCaseIsRefused) {
    addSheet();
    addSheet();
    click("Лист 2", 200, 200);
    typeIntoInspector("Name", "Main");
    ASSERT_EQ(sheetName(1), "Main");
    click("Лист 1", 200, 200);
    // Latin letters are compared without case, so MAIN clashes with Main on the other sheet and is
    // refused.
    typeIntoInspector("Name", "MAIN");
    EXPECT_EQ(sheetName(0), "Лист 1");
    EXPECT_TRUE(log_.has("Имя схемы \"MAIN\" уже есть."));
}

TEST_F(TreeSlots, WindowThatCannotBeRenamedKeepsOneNameEverywhere) {
    const std::string s = addSheet();
    click(s, 200, 200);
    // A window rename that fails is logged, and the sheet, the window and the tree keep the old
    // name.
    renameResult = -1;
    typeIntoInspector("Name", "Главная");
    EXPECT_TRUE(log_.has("Не удалось переименовать схему \"Лист 1\" в \"Главная\"."));
    EXPECT_EQ(sheetName(0), "Лист 1");
    EXPECT_EQ(windows, std::set<std::string>{"Лист 1"});
    EXPECT_EQ(tree_.lines(), std::vector<std::string>{"Лист 1"});
    // The inspector still edits the sheet by its one name.
    renameResult = 0;
    typeIntoInspector("Name", "Главная");
    EXPECT_EQ(windows, std::set<std::string>{"Главная"});
    EXPECT_EQ(tree_.lines(), std::vector<std::string>{"Главная"});
}

TEST_F(TreeSlots, BlockPropertyChangeRedrawsAndRefreshesTheTree) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    ASSERT_EQ(kernel().ProjectTreeClick(cp(s).c_str(), 0), 0);
    ASSERT_EQ(items.size(), 3u);
    // The block's picture pointer before the rename.
    void* picture = ZO_FIELD(*block(s, 0), Picture);
    const int repaintsBefore = repaints;
    typeIntoInspector("Name", "Главный");
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{s, "  Главный (AND)"}));
    EXPECT_GT(repaints, repaintsBefore);
    EXPECT_NE(ZO_FIELD(*block(s, 0), Picture), nullptr);
    EXPECT_EQ(ZO_FIELD(*block(s, 0), Picture), picture);  // redrawn into the block's own picture
}

namespace {

// The cell of a block's pin (its first pin of that field).
bool pinCellOf(const TBlockRecord* b, int16_t field, int32_t& x, int32_t& y) {
    // Walks the pins in list order and copies each record out. The first pin of the field gives
    // the cell, the block's Left and Top plus the pin's X and Y; the result is false when there is
    // no pin list or no such pin.
    for (uint16_t i = 0; b->Pins && i < b->Pins->Count; ++i) {
        TPinRecord p;
        std::memcpy(&p, b->Pins->GetItem(i), sizeof p);
        if (p.FieldIndex != field) continue;
        x = b->Left + p.X;
        y = b->Top + p.Y;
        return true;
    }
    return false;
}

}  // namespace

// A block's pins are bound to the connections they lie on as soon as the block
// is dropped there or turned in the inspector, not only when the project is
// next opened or built.
TEST_F(TreeSlots, DroppedOrTurnedBlockPinsAreBoundAtOnce) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 120, 60), 0);
    int32_t ax = -1, ay = -1;
    ASSERT_TRUE(pinCellOf(block(s, 0), 0, ax, ay));  // field 0: input A
    // The block is deleted once its pin A cell is known.
    kernel().SheetKeyDown(cp(s).c_str(), kKeyDelete, 0, &changed_);
    ASSERT_EQ(blockCount(s), 0);
    // A connection from 6 cells left that ends on pin A's cell.
    layLink(s, ax - 6, ay, ax, ay);
    ASSERT_EQ(linkCount(s), 1);
    // The net index the connection was given.
    const int16_t net = link(s, 0).NetIndex;

    ASSERT_EQ(drop(s, "AND", 120, 60), 0);  // input A on the connection's end
    // Dropped at the same place, input A reads the connection's net index as text.
    EXPECT_EQ(value(block(s, 0), "A"), std::to_string(net));

    // Turned (inputs on the right): A leaves the connection's end.
    layLink(s, 1, 1, 3, 1);  // an edit elsewhere indexes the connections again
    ASSERT_EQ(value(block(s, 0), "A"), std::to_string(net));
    ASSERT_EQ(kernel().ProjectTreeClick(cp(s).c_str(), 0), 0);
    ASSERT_EQ(caption, "AND 1   (" + s + ")");
    ASSERT_EQ(items.size(), 3u);
    // Row 1 is the display parameters, and Turn 2 puts the inputs on the right.
    const TStructInstance display = items[1];
    int16_t turn = -1;
    ASSERT_EQ(access().FindStructItem(&display, "Turn", &turn), 1);
    ASSERT_EQ(access().SetStructItemValue(&display, uint16_t(turn), "2"), 1);
    onChange();
    int32_t tx = -1, ty = -1;
    ASSERT_TRUE(pinCellOf(block(s, 0), 0, tx, ty));
    ASSERT_FALSE(tx == ax && ty == ay);
    // Off the connection's end, A reads 65535.
    EXPECT_EQ(value(block(s, 0), "A"), "65535");
}

// A block keeps a name: an emptied one gets back the name it had, also when a
// configuration run deselected the block the inspector shows.
TEST_F(TreeSlots, EmptiedBlockNameIsRefused) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 24, 24), 0);
    for (const bool built : {false, true}) {
        ASSERT_EQ(kernel().ProjectTreeClick(cp(s).c_str(), 0), 0);
        ASSERT_EQ(caption, "AND 1   (" + s + ")");
        if (built) block(s, 0)->Selected = 0;  // as the ordering of a configuration run leaves it
        log_.lines.clear();
        // The emptied name gets AND 1 back and logs the refusal in both rounds.
        typeIntoInspector("Name", "");
        EXPECT_EQ(std::string(block(s, 0)->Name), "AND 1") << built;
        EXPECT_TRUE(log_.has("Имя блока не может быть пустым.")) << built;
    }
}
