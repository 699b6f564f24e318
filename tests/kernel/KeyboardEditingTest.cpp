/*
 * Drives the kernel's keyboard handler on sheets set up through SheetHost and checks the model
 * after each key: selection, clipboard copy, cut and paste, Ctrl arrow nudges, and which modes
 * allow editing. Blocks are dropped at pixel positions 12 times their cell. pointerAt puts the
 * pointer in a cell, and a later Ctrl+V uses that cell as the group's top-left. key returns the
 * handler's result and leaves changed_ set when the sheet needs a repaint. The tests then read
 * blocks, links, names, the project tree and the inspector's items.
 */
#include "SheetHost.h"

#include "common/Geometry.h"
#include "common/MenObj.h"
#include "common/abi/KeyCodes.h"
#include "common/abi/PinRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace zo;
using namespace zo::test;

namespace {

// sheetWithBlock leaves the dropped block selected, and the key tests rely on that selection as
// the target of Delete, copy and nudge.
class KeyboardEditing : public SheetHost {
protected:
    // A sheet with one block dropped at cell (5, 5): selected.
    std::string sheetWithBlock() {
        const std::string s = addSheet();
        EXPECT_EQ(drop(s, "AND", 5 * 12, 5 * 12), 0);
        EXPECT_EQ(blockCount(s), 1);
        return s;
    }
    bool selected(const std::string& s, int i) { return block(s, i)->Selected == 1; }
    // Formats a block's cells as "left,top-right,bottom" so that two records compare in one
    // assertion.
    std::string cells(const TBlockRecord* b) {
        return std::to_string(b->Left) + "," + std::to_string(b->Top) + "-" + std::to_string(b->Right) + "," +
               std::to_string(b->Bottom);
    }
    // Formats a connection as "x1,y1-x2,y2" from the X and Y of its two end points, to compare
    // whole segments.
    static std::string segment(const TConnectionRecord& l) {
        return std::to_string(PointX(l.PointA)) + "," + std::to_string(PointY(l.PointA)) + "-" +
               std::to_string(PointX(l.PointB)) + "," + std::to_string(PointY(l.PointB));
    }
};

}  // namespace

TEST_F(KeyboardEditing, KeyOnAnUnknownSheetIsLoggedAndRefused) {
    addSheet();
    // An unknown sheet name returns -1 with no repaint, yet the log line still names the sheet and
    // the key code.
    EXPECT_EQ(key("Нет", kKeyDelete, 0), -1);
    EXPECT_EQ(changed_, 0);
    EXPECT_TRUE(log_.has("Нажата клавиша на Нет код-(46)"));
}

TEST_F(KeyboardEditing, ChangedTellsWhichKeysNeedARepaint) {
    const std::string s = sheetWithBlock();
    struct Case {
        uint16_t code;
        uint8_t shift;
        uint8_t changed;
    };
    // Case order matters: the first Ctrl+C fills the clipboard so that the last Ctrl+V pastes.
    // Copy, plain keys and an arrow without Ctrl change nothing on screen; select all and paste
    // do.
    const Case cases[] = {
        {kKeyC, kShiftBitCtrl, 0}, {kKeyC, 0, 0},           {'B', kShiftBitCtrl, 0},
        {kKeyRight, 0, 0},         {kKeyA, kShiftBitCtrl, 1}, {kKeyV, kShiftBitCtrl, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(s, c.code, c.shift), 0);
        EXPECT_EQ(changed_, c.changed) << c.code << " shift " << int(c.shift);
    }
}

TEST_F(KeyboardEditing, CopyOfNothingEmptiesTheClipboardAndPasteAddsNothing) {
    const std::string s = sheetWithBlock();
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);  // the clipboard holds the block
    EXPECT_TRUE(log_.has("Скопировано"));
    // Shift+A clears the selection, so the second copy has nothing to take.
    ASSERT_EQ(key(s, kKeyA, kShiftBitShift), 0);
    EXPECT_FALSE(selected(s, 0));
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);  // nothing selected: the clipboard is emptied
    // Ctrl+A selects the block again before the paste, so the check below shows that the empty
    // paste leaves this selection alone.
    ASSERT_EQ(key(s, kKeyA, kShiftBitCtrl), 0);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    EXPECT_EQ(blockCount(s), 1);
    EXPECT_TRUE(selected(s, 0));  // the paste of nothing keeps the selection
}

TEST_F(KeyboardEditing, NoEditingOutsideSelectMode) {
    const std::string s = sheetWithBlock();
    // The clipboard is filled first, so a refused Ctrl+V shows that the mode stopped it, not an
    // empty clipboard.
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);
    for (uint8_t mode : {2, 3}) {
        kernel().SetMode(mode);
        ASSERT_EQ(kernel().GetMode(), mode);
        for (uint16_t code : {kKeyDelete, kKeyX, kKeyV, kKeyRight}) {
            // Delete is sent without modifiers and the other keys with Ctrl; none may report a
            // change in modes 2 and 3.
            EXPECT_EQ(key(s, code, code == kKeyDelete ? 0 : kShiftBitCtrl), 0);
            EXPECT_EQ(changed_, 0) << "mode " << int(mode) << " key " << code;
        }
        EXPECT_EQ(blockCount(s), 1) << "mode " << int(mode);
        EXPECT_EQ(ZO_FIELD(*block(s, 0), Left), 5);
    }
    kernel().SetMode(0);
    // Back in mode 0, the same key deletes the block, which is still selected from the drop.
    EXPECT_EQ(key(s, kKeyDelete, 0), 0);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(blockCount(s), 0);
}

TEST_F(KeyboardEditing, SelectAllWithCtrlEvenWhenShiftIsHeldAndClearWithShift) {
    const std::string s = sheetWithBlock();
    ASSERT_EQ(drop(s, "AND", 20 * 12, 5 * 12), 0);
    layLink(s, 5, 20, 15, 20);
    ASSERT_EQ(linkCount(s), 1);

    // Shift alone with A clears the selection of both blocks and the link; with Ctrl also held, A
    // selects them all.
    ASSERT_EQ(key(s, kKeyA, kShiftBitShift), 0);
    EXPECT_EQ(changed_, 1);
    EXPECT_FALSE(selected(s, 0));
    EXPECT_FALSE(selected(s, 1));
    EXPECT_EQ(ZO_FIELD(link(s, 0), Selected), 0);
    EXPECT_TRUE(log_.has("Сброшено выделение элементов листа \"" + s + "\""));

    ASSERT_EQ(key(s, kKeyA, kShiftBitCtrl | kShiftBitShift), 0);
    EXPECT_EQ(changed_, 1);
    EXPECT_TRUE(selected(s, 0));
    EXPECT_TRUE(selected(s, 1));
    EXPECT_EQ(ZO_FIELD(link(s, 0), Selected), 1);
    EXPECT_TRUE(log_.has("Выделены все элементы листа \"" + s + "\""));
}

TEST_F(KeyboardEditing, CtrlArrowsMoveTheSelectionByOneCell) {
    const std::string s = sheetWithBlock();
    const TBlockRecord start = *block(s, 0);
    struct Case {
        uint16_t code;
        int dx, dy;
    };
    // Right, down, left and up in turn: each moves every edge by one cell, and the four together
    // bring the block back to its start.
    for (const Case& c : {Case{kKeyRight, 1, 0}, Case{kKeyDown, 0, 1}, Case{kKeyLeft, -1, 0}, Case{kKeyUp, 0, -1}}) {
        const TBlockRecord before = *block(s, 0);
        ASSERT_EQ(key(s, c.code, kShiftBitCtrl), 0);
        EXPECT_EQ(changed_, 1);
        const TBlockRecord* after = block(s, 0);
        EXPECT_EQ(ZO_FIELD(*after, Left), before.Left + c.dx) << c.code;
        EXPECT_EQ(ZO_FIELD(*after, Right), before.Right + c.dx) << c.code;
        EXPECT_EQ(ZO_FIELD(*after, Top), before.Top + c.dy) << c.code;
        EXPECT_EQ(ZO_FIELD(*after, Bottom), before.Bottom + c.dy) << c.code;
    }
    EXPECT_EQ(cells(block(s, 0)), cells(&start));
}

TEST_F(KeyboardEditing, CutRemovesAndPasteBringsTheGroupBackAtThePointer) {
    const std::string s = sheetWithBlock();
    const TBlockRecord original = *block(s, 0);
    ASSERT_EQ(key(s, kKeyX, kShiftBitCtrl), 0);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(blockCount(s), 0);
    EXPECT_TRUE(log_.has("Вырезано"));
    EXPECT_TRUE(tree_.children(tree_.top()[0]).empty());

    // Pixel (107, 36) lies in cell (8, 3), since 107 / 12 is 8 with 11 over, so the paste puts the
    // block's top-left there.
    pointerAt(s, 8 * 12 + 11, 3 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    EXPECT_TRUE(log_.has("Вставлено"));
    ASSERT_EQ(blockCount(s), 1);
    const TBlockRecord* pasted = block(s, 0);
    EXPECT_EQ(blockNames(s), std::vector<std::string>{"AND 1"});  // the name is free again
    EXPECT_EQ(ZO_FIELD(*pasted, Left), 8);
    EXPECT_EQ(ZO_FIELD(*pasted, Top), 3);
    EXPECT_EQ(pasted->Right - pasted->Left, original.Right - original.Left);
    EXPECT_EQ(pasted->Bottom - pasted->Top, original.Bottom - original.Top);
    EXPECT_TRUE(selected(s, 0));
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{s, "  AND 1 (AND)"}));
}

TEST_F(KeyboardEditing, PasteOntoAnotherSheetKeepsTheGroupsShape) {
    const std::string s1 = sheetWithBlock();  // block at (5, 5)
    const std::string s2 = addSheet();
    layLink(s1, 12, 9, 16, 9);
    ASSERT_EQ(key(s1, kKeyA, kShiftBitCtrl), 0);
    ASSERT_EQ(key(s1, kKeyC, kShiftBitCtrl), 0);
    const TBlockRecord original = *block(s1, 0);

    // Pixel (125, 53) is cell (10, 4). The group's top-left (5, 5) comes from the block, as the
    // link starts at column 12 and row 9. Every item moves by (+5, -1), so the link (12,9)-(16,9)
    // becomes (17,8)-(21,8).
    pointerAt(s2, 10 * 12 + 5, 4 * 12 + 5);
    ASSERT_EQ(key(s2, kKeyV, kShiftBitCtrl), 0);
    ASSERT_EQ(blockCount(s2), 1);
    ASSERT_EQ(linkCount(s2), 1);
    // The group's top-left (5, 5) lands on the pointer's cell (10, 4).
    EXPECT_EQ(ZO_FIELD(*block(s2, 0), Left), 10);
    EXPECT_EQ(ZO_FIELD(*block(s2, 0), Top), 4);
    EXPECT_EQ(ZO_FIELD(*block(s2, 0), Right), original.Right + 5);
    EXPECT_EQ(segment(link(s2, 0)), "17,8-21,8");
    EXPECT_EQ(blockNames(s2), std::vector<std::string>{"AND 1"});
    // Pasted items arrive selected; the source sheet's selection is cleared.
    EXPECT_TRUE(selected(s2, 0));
    EXPECT_EQ(ZO_FIELD(link(s2, 0), Selected), 1);
    EXPECT_FALSE(selected(s1, 0));
    EXPECT_EQ(ZO_FIELD(link(s1, 0), Selected), 0);
    // The source sheet is unchanged.
    EXPECT_EQ(blockCount(s1), 1);
    EXPECT_EQ(segment(link(s1, 0)), "12,9-16,9");
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{s1, "  AND 1 (AND)", s2, "  AND 1 (AND)"}));
}

TEST_F(KeyboardEditing, PasteLandsAtThePointerWhateverModeMovedIt) {
    const std::string s = sheetWithBlock();
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);
    for (uint8_t mode : {0, 2}) {
        // The pointer is moved in mode 0 and then in mode 2, and each paste is made back in mode
        // 0; both land on cell (25, 14).
        kernel().SetMode(mode);
        pointerAt(s, 25 * 12 + 3, 14 * 12 + 3);
        kernel().SetMode(0);
        ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
        const TBlockRecord* pasted = block(s, blockCount(s) - 1);
        EXPECT_EQ(ZO_FIELD(*pasted, Left), 25) << "pointer moved in mode " << int(mode);
        EXPECT_EQ(ZO_FIELD(*pasted, Top), 14) << "pointer moved in mode " << int(mode);
    }
}

// A group pasted where it would run past the canvas (the pointer last stood
// over a larger sheet, or near this one's edge) is moved back within it.
TEST_F(KeyboardEditing, APasteKeepsTheGroupWithinTheCanvas) {
    const std::string s1 = sheetWithBlock();  // block at (5, 5) on a 40 by 30 canvas
    layLink(s1, 12, 9, 16, 9);
    ASSERT_EQ(key(s1, kKeyA, kShiftBitCtrl), 0);
    ASSERT_EQ(key(s1, kKeyC, kShiftBitCtrl), 0);
    const TBlockRecord original = *block(s1, 0);
    const int32_t width = original.Right - original.Left;
    // right and bottom are the group's extent from its top-left (5, 5): the larger of the block's
    // size and the link's far end, which lies 11 columns and 4 rows away.
    const int32_t right = std::max(width, 16 - 5), bottom = std::max(original.Bottom - original.Top, 9 - 5);
    // s2 keeps the default 40 by 30 canvas, while s1 is widened so that the pointer can stand at
    // cells beyond s2's size.
    const std::string s2 = addSheet();
    ASSERT_EQ(kernel().ResizeSheet(cp(s1).c_str(), 0, 0, 60 * 12, 60 * 12), 0);  // 100 by 90
    const struct {
        std::string pointerOn;
        int32_t x, y;  // cell of the pointer
        int32_t left, top;  // where the group's top-left lands on s2
    } cases[] = {
        {s2, 10, 4, 10, 4},                 // within: at the pointer
        {s2, 39, 29, 39 - right, 29 - bottom},  // at the far corner: moved back
        {s1, 90, 80, 39 - right, 29 - bottom},  // beyond s2 altogether
        {s2, 39 - right, 2, 39 - right, 2},     // the furthest right it may lie: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // In the third case the pointer stands on s1 at (90, 80) before the paste on s2, and the
        // group is pulled back until its far corner sits on column 39 and row 29. With a block at
        // most 11 wide, right is 11, so the group's left is 28 and its link runs from column 35 to
        // 39.
        pointerAt(c.pointerOn, c.x * 12 + 3, c.y * 12 + 3);
        ASSERT_EQ(key(s2, kKeyV, kShiftBitCtrl), 0);
        const TBlockRecord* pasted = block(s2, blockCount(s2) - 1);
        EXPECT_EQ(ZO_FIELD(*pasted, Left), c.left);
        EXPECT_EQ(ZO_FIELD(*pasted, Top), c.top);
        EXPECT_EQ(pasted->Right - pasted->Left, width);
        const TConnectionRecord l = link(s2, linkCount(s2) - 1);
        // The link keeps its offset of (7, 4) from the group's top-left, which is the offset of
        // (12, 9) from (5, 5) on s1.
        EXPECT_EQ(segment(l), std::to_string(c.left + 7) + "," + std::to_string(c.top + 4) + "-" +
                                  std::to_string(c.left + 11) + "," + std::to_string(c.top + 4));
        EXPECT_LT(ZO_FIELD(*pasted, Right), int32_t(sheet(s2)->Width));
        EXPECT_LT(ZO_FIELD(*pasted, Bottom), int32_t(sheet(s2)->Height));
        // The pasted group arrives selected, so Delete removes only it and each case starts from
        // an empty s2.
        ASSERT_EQ(key(s2, kKeyDelete, 0), 0);  // the pasted group goes again
        ASSERT_EQ(blockCount(s2), 0);
    }
}

TEST_F(KeyboardEditing, PastingTwiceGivesIndependentBlocks) {
    const std::string s = sheetWithBlock();
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);
    pointerAt(s, 15 * 12, 15 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    pointerAt(s, 25 * 12, 15 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    ASSERT_EQ(blockNames(s), (std::vector<std::string>{"AND 1", "AND 2", "AND 3"}));

    // Each pasted block must own its data, display data, pin list and picture, which makes three
    // distinct pointers of each kind.
    std::set<void*> data, display, pins, pictures;
    for (int i = 0; i < 3; ++i) {
        const TBlockRecord* b = block(s, i);
        data.insert(ZO_FIELD(b->Block, Data));
        display.insert(ZO_FIELD(b->Display, Data));
        pins.insert(ZO_FIELD(*b, Pins));
        pictures.insert(ZO_FIELD(*b, Picture));
        EXPECT_NE(ZO_FIELD(*b, Picture), nullptr) << i;
        EXPECT_EQ(b->Pins->Count, block(s, 0)->Pins->Count) << i;
    }
    EXPECT_EQ(data.size(), 3u);
    EXPECT_EQ(display.size(), 3u);
    EXPECT_EQ(pins.size(), 3u);
    EXPECT_EQ(pictures.size(), 3u);

    // Setting K on the middle block leaves the others at their default 5, so no value storage is
    // shared between them.
    setValue(block(s, 1), "K", "7");
    EXPECT_EQ(value(block(s, 0), "K"), "5");
    EXPECT_EQ(value(block(s, 1), "K"), "7");
    EXPECT_EQ(value(block(s, 2), "K"), "5");

    // Deleting one pasted block leaves the others whole, and its name is free again.
    ASSERT_EQ(kernel().ProjectTreeKeyUp(cp(s).c_str(), 1, kKeyDelete), 0);
    ASSERT_EQ(blockNames(s), (std::vector<std::string>{"AND 1", "AND 3"}));
    EXPECT_EQ(value(block(s, 1), "K"), "5");
    // The next paste takes the freed name "AND 2" but is appended after "AND 3" in the list.
    pointerAt(s, 30 * 12, 20 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    EXPECT_EQ(blockNames(s), (std::vector<std::string>{"AND 1", "AND 3", "AND 2"}));
    EXPECT_EQ(value(block(s, 2), "K"), "5");
}

TEST_F(KeyboardEditing, ClipboardCopiesTheValuesOfTheMomentOfCopy) {
    const std::string s = sheetWithBlock();
    setValue(block(s, 0), "K", "9");
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);
    // Changing K after the copy does not reach the clipboard, which already holds 9.
    setValue(block(s, 0), "K", "1");
    pointerAt(s, 20 * 12, 20 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    ASSERT_EQ(blockCount(s), 2);
    EXPECT_EQ(value(block(s, 1), "K"), "9");
    // The copied block may go away; the clipboard still pastes.
    ASSERT_EQ(kernel().ProjectTreeKeyUp(cp(s).c_str(), 0, kKeyDelete), 0);
    pointerAt(s, 30 * 12, 5 * 12);
    // The clipboard still gives K as 9 after the copied block is gone; the count stays 2 because
    // one block was deleted and one pasted.
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    ASSERT_EQ(blockCount(s), 2);
    EXPECT_EQ(value(block(s, 1), "K"), "9");
}

TEST_F(KeyboardEditing, NudgeFromColumnZeroKeepsConnectionsOnTheirPins) {
    const std::string s = addSheet();
    ASSERT_EQ(drop(s, "AND", 0, 5 * 12), 0);
    const TBlockRecord* b = block(s, 0);
    ASSERT_EQ(ZO_FIELD(*b, Left), 0);
    // The output pin: the pin on the block's right edge.
    TPinRecord out{};
    bool found = false;
    // The output pin is taken as the pin whose X offset equals the block's width, which puts it on
    // the right edge.
    for (uint16_t i = 0; i < b->Pins->Count && !found; ++i) {
        b->Pins->CopyItem(i, &out);
        found = out.X == b->Right - b->Left;
    }
    ASSERT_TRUE(found);
    // Pin offsets are relative to the block, so its sheet cell is the block's top-left plus the
    // offset.
    const int32_t px = b->Left + out.X, py = b->Top + out.Y;
    layLink(s, px, py, px + 4, py);
    ASSERT_EQ(linkCount(s), 1);
    const std::string bound = value(block(s, 0), "Q");
    EXPECT_NE(bound, "65535");  // the pin took the net's number

    // Ctrl+A selects the link along with the block, so Ctrl+Right moves both: the block to column
    // 1 and each end of the link by one column.
    ASSERT_EQ(key(s, kKeyA, kShiftBitCtrl), 0);
    ASSERT_EQ(key(s, kKeyRight, kShiftBitCtrl), 0);
    EXPECT_EQ(ZO_FIELD(*block(s, 0), Left), 1);
    ASSERT_EQ(linkCount(s), 1);
    EXPECT_EQ(segment(link(s, 0)), std::to_string(px + 1) + "," + std::to_string(py) + "-" + std::to_string(px + 5) +
                                       "," + std::to_string(py));
    EXPECT_EQ(value(block(s, 0), "Q"), bound);  // still bound after the renumbering
}

// After every edit the inspector holds the selection as it is now: the pasted
// block, the sheet at its new size, the block under its new name.
TEST_F(KeyboardEditing, TheInspectorShowsTheSelectionAsItIsAfterPasteResizeAndRename) {
    const std::string s = sheetWithBlock();
    ASSERT_EQ(key(s, kKeyC, kShiftBitCtrl), 0);
    // Pixel (240, 144) is cell (20, 12). The pasted second block is selected, and the inspector
    // shows three items, the first pointing at that block's record.
    pointerAt(s, 20 * 12, 12 * 12);
    ASSERT_EQ(key(s, kKeyV, kShiftBitCtrl), 0);
    ASSERT_EQ(blockCount(s), 2);
    ASSERT_TRUE(selected(s, 1));
    EXPECT_EQ(caption, "AND 2   (" + s + ")");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Data, block(s, 1));

    // The sheet without a selection, widened by two cells: its width as it is now.
    click(s, 35 * 12, 25 * 12);
    ASSERT_EQ(items.size(), 1u);
    const TStructAccess& a = kernel().StructAccess;
    int16_t width = -1;
    ASSERT_EQ(a.FindStructItem(&items[0], "Width", &width), 1);
    // Width's item index was looked up before the resize. Adding 24 pixels adds two cells, so the
    // sheet grows from 40 to 42 and the value at that index must read 42.
    ASSERT_EQ(kernel().ResizeSheet(cp(s).c_str(), 0, 0, 24, 0), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::string(a.GetStructItemValue(&items[0], uint16_t(width))), std::to_string(ZO_FIELD(*sheet(s), Width)));
    EXPECT_EQ(ZO_FIELD(*sheet(s), Width), 42);

    // The pasted block renamed in the inspector: its caption names it anew.
    click(s, 21 * 12, 14 * 12);
    // Pixel (252, 168) is cell (21, 14), inside the pasted block, so its three items come back.
    ASSERT_EQ(items.size(), 3u);
    int16_t name = -1;
    ASSERT_EQ(a.FindStructItem(&items[0], "Name", &name), 1);
    ASSERT_EQ(a.SetStructItemValue(&items[0], uint16_t(name), "Pump"), 1);
    ASSERT_NE(onChange, nullptr);
    // The name is written straight into the held record; calling the inspector's change callback
    // then makes the caption follow the new name.
    onChange();
    EXPECT_EQ(caption, "Pump   (" + s + ")");

    // Select all: two blocks, no single one shown; clear: the sheet itself.
    ASSERT_EQ(key(s, kKeyA, kShiftBitCtrl), 0);
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(key(s, kKeyA, kShiftBitShift), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Data, sheet(s));
}
