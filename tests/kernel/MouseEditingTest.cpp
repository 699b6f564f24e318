/*
 * Drives the kernel's sheet mouse handling on one 40 by 30 cell sheet named "S" and checks what
 * each gesture leaves behind: block and connection selection, rubber bands, whole-cell drags,
 * status text, hints, cursors and inspector contents. A cell is 12 pixels square, as every pixel
 * computation here assumes. SetUp puts the kernel in select mode, and the helpers turn a block
 * index into a pixel and read the Selected flags back as index sets. A press opens a gesture (a
 * drag, a band or a line) that later moves extend and a release closes, so presses and releases
 * come in pairs. The last tests call MoveSelection, the inspected-sheet tracking, the selection
 * counts over all sheets and the cell hit index directly.
 */
#include "EditingFixture.h"

#include "common/Geometry.h"
#include "common/MenObj.h"
#include "common/Struct.h"
#include "kernel/Connections.h"
#include "kernel/DebugMode.h"
#include "kernel/Gesture.h"
#include "kernel/KernelState.h"
#include "kernel/LinkMerge.h"
#include "kernel/MouseEditing.h"
#include "kernel/Selection.h"
#include "kernel/SheetHits.h"
#include "kernel/SheetIndex.h"
#include "platform/Cp1251.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace zo;
using namespace zo::kernel;
using namespace zo::test;

namespace {

// Fixture on EditingFixture whose helpers all address the single sheet "S" that SetUp adds.
class MouseEditing : public EditingFixture {
protected:
    // The base fixture must create the kernel state first; the mode is forced after the sheet
    // exists so every test starts in select mode rather than in a connection mode.
    void SetUp() override {
        EditingFixture::SetUp();
        addSheet("S", 40, 30);
        State().mode = kModeSelect;
    }
    // Pixel inside a block's body (its top-left cell's centre: no pin there).
    void bodyPixel(int index, int32_t& x, int32_t& y) {
        // Halves the block's extent to get a middle cell and takes that cell's centre pixel: a
        // block with Left 2 and Right 5 gives cell 3 and pixel 3*12+6 = 42, six pixels from either
        // border of the cell.
        const TBlockRecord* b = block("S", index);
        x = ((b->Left + b->Right) / 2) * 12 + 6;
        y = ((b->Top + b->Bottom) / 2) * 12 + 6;
    }
    // A click is a press and a release at the same pixel; both must answer 0, the success code of
    // these calls.
    void click(int32_t x, int32_t y) {
        ASSERT_EQ(down("S", x, y), 0);
        ASSERT_EQ(up("S", x, y), 0);
    }
    bool blockSelected(int index) { return block("S", index)->Selected != 0; }
    // Walks every block index on the sheet; a set makes the expectations independent of order.
    std::set<int> selectedBlocks() {
        std::set<int> out;
        for (int i = 0; i < sheet("S")->Blocks->Count; ++i)
            if (blockSelected(i)) out.insert(i);
        return out;
    }
    // Same scan for connections, read through the fixture's link accessor.
    std::set<int> selectedLinks() {
        std::set<int> out;
        for (int i = 0; i < sheet("S")->Links->Count; ++i)
            if (link("S", i).Selected) out.insert(i);
        return out;
    }
};

}  // namespace

TEST_F(MouseEditing, ClickSelectsOnlyWhatIsUnderThePointer) {
    const int a = addBlock("S", "AND", 2, 2), b = addBlock("S", "AND", 15, 2);
    int32_t x, y;
    bodyPixel(a, x, y);
    click(x, y);
    EXPECT_EQ(selectedBlocks(), std::set<int>{a});
    // changed_ reports 1 because the click changed the selection.
    EXPECT_EQ(changed_, 1);
    bodyPixel(b, x, y);
    click(x, y);
    EXPECT_EQ(selectedBlocks(), std::set<int>{b});
    // The inspector now shows block b: its name, three spaces, then the sheet in parentheses, with
    // three rows and a change callback.
    ASSERT_FALSE(inspector.empty());
    EXPECT_EQ(inspector.back().caption, "AND 2   (S)");
    EXPECT_EQ(inspector.back().count, 3);
    EXPECT_TRUE(inspector.back().hasChange);
    click(35 * 12, 25 * 12);  // empty place: nothing selected, the sheet is shown
    EXPECT_TRUE(selectedBlocks().empty());
    // With nothing selected the inspector falls back to the sheet, shown as a single row.
    EXPECT_EQ(inspector.back().caption, "Схема");
    EXPECT_EQ(inspector.back().count, 1);
}

TEST_F(MouseEditing, CtrlClickTogglesAndKeepsTheRest) {
    const int a = addBlock("S", "AND", 2, 2), b = addBlock("S", "AND", 15, 2);
    int32_t ax, ay, bx, by;
    bodyPixel(a, ax, ay);
    bodyPixel(b, bx, by);
    click(ax, ay);
    // Ctrl stays held for the next three clicks, and each of them toggles only the block under the
    // pointer.
    setCtrl(true);
    click(bx, by);  // adds b
    EXPECT_EQ(selectedBlocks(), (std::set<int>{a, b}));
    click(ax, ay);  // removes a
    EXPECT_EQ(selectedBlocks(), std::set<int>{b});
    click(ax, ay);  // adds a again
    EXPECT_EQ(selectedBlocks(), (std::set<int>{a, b}));
    setCtrl(false);
    click(ax, ay);  // a plain click on a selected block keeps the others
    EXPECT_EQ(selectedBlocks(), (std::set<int>{a, b}));
}

TEST_F(MouseEditing, RubberBandSelectsTheSameEitherWay) {
    const int a = addBlock("S", "AND", 2, 2), b = addBlock("S", "AND", 12, 3), c = addBlock("S", "AND", 25, 15);
    addLink("S", 3, 12, 9, 12);   // inside the band
    addLink("S", 30, 2, 30, 8);   // outside
    const TBlockRecord* bb = block("S", b);
    // The band runs from pixel 15,15 (cell 1,1) to one pixel past b's left edge and down to pixel
    // 157 (cell 13). It covers a and the whole link on row 12 but only the edge column of b, which
    // is still selected. c at 25,15 and the link in column 30 stay out.
    const int32_t x1 = 1 * 12 + 3, y1 = 1 * 12 + 3, x2 = bb->Left * 12 + 1, y2 = 13 * 12 + 1;  // touches b's edge
    struct Band {
        int32_t fromX, fromY, toX, toY;
    };
    // The same rectangle is dragged forwards, backwards and along the other diagonal, and each
    // order must select the same things.
    for (const Band& band : {Band{x1, y1, x2, y2}, Band{x2, y2, x1, y1}, Band{x2, y1, x1, y2}}) {
        // Clears the previous round's selection so each direction has to produce the selection by
        // itself.
        ClearAllSelections();
        ASSERT_EQ(down("S", band.fromX, band.fromY), 0);
        // A press on empty space opens the band at once.
        EXPECT_EQ(Gesture().areaSelecting, 1);
        ASSERT_EQ(move("S", band.toX, band.toY), 0);
        // The selection is applied during the move already, so the move itself reports a change.
        EXPECT_EQ(changed_, 1);
        EXPECT_EQ(selectedBlocks(), (std::set<int>{a, b}));  // already while moving
        ASSERT_EQ(up("S", band.toX, band.toY), 0);
        EXPECT_EQ(selectedBlocks(), (std::set<int>{a, b}));
        EXPECT_EQ(selectedLinks(), std::set<int>{0});
        EXPECT_EQ(Gesture().areaSelecting, 0);
    }
    (void)c;
}

TEST_F(MouseEditing, PointerOutsideTheSheetKeepsTheDragWhereItWas) {
    const int a = addBlock("S", "AND", 10, 10);
    int32_t x, y;
    bodyPixel(a, x, y);
    ASSERT_EQ(down("S", x, y), 0);
    // 30 pixels to the right is two whole cells, because 30/12 truncates to 2.
    ASSERT_EQ(move("S", x + 30, y), 0);
    // A move reported off the sheet leaves the drag offset where the last move on the sheet put
    // it, still two cells to the right.
    ASSERT_EQ(move("S", kOutsideSheet, y), 0);
    int32_t dx = 0, dy = 0;
    EXPECT_TRUE(DragOffsetOn("S", dx, dy));
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 0);
    // A release off the sheet answers -1 and keeps the drag open. Only the release back on the
    // sheet commits the move: Left 10 + 2 = 12.
    EXPECT_EQ(up("S", kOutsideSheet, y), -1);  // still dragging
    EXPECT_EQ(up("S", x + 30, y), 0);
    EXPECT_EQ(int64_t(block("S", a)->Left), 12);
}

TEST_F(MouseEditing, RubberBandReleasedOutsideStaysOpen) {
    addBlock("S", "AND", 2, 2);
    // Pixel 200,200 is cell 16,16, which is empty, so the press starts a band.
    ASSERT_EQ(down("S", 200, 200), 0);
    EXPECT_EQ(up("S", kOutsideSheet, 10), -1);
    EXPECT_EQ(Gesture().areaSelecting, 1);
    // The band closed at pixel 5,5 spans cells 0 to 16 and so covers the block at 2,2.
    EXPECT_EQ(up("S", 5, 5), 0);
    EXPECT_EQ(Gesture().areaSelecting, 0);
    EXPECT_EQ(selectedBlocks(), std::set<int>{0});
}

TEST_F(MouseEditing, DragMovesByWholeCells) {
    struct Case {
        int32_t dx, dy;
        int32_t cellsX, cellsY;
    };
    // Pixel offsets become cells by division truncating toward zero: 11/12 = 0, 13/12 = 1, -13/12
    // = -1, -1/12 = 0, 25/12 = 2, -24/12 = -2.
    const Case cases[] = {{11, 11, 0, 0}, {13, 0, 1, 0}, {0, 13, 0, 1}, {-13, -1, -1, 0}, {25, -24, 2, -2}};
    for (const Case& c : cases) {
        // Each case starts from an empty sheet, so the block and the link are both index 0 and the
        // link lies at 20,5-25,5.
        clearSheet("S");
        const int a = addBlock("S", "AND", 10, 10);
        addLink("S", 20, 5, 25, 5);
        const TBlockRecord before = *block("S", a);
        int32_t x, y;
        bodyPixel(a, x, y);
        setCtrl(false);
        click(x, y);
        setCtrl(true);
        // Pixel 292,66 is cell 24,5, which lies on the link. Because Ctrl is held, the link is
        // added and the block stays selected.
        click(26 * 12 - 20, 5 * 12 + 6);  // add the connection
        setCtrl(false);
        ASSERT_EQ(selectedLinks(), std::set<int>{0});
        // A press on the already selected block drags the whole selection, so the link must move
        // by the same cells as the block.
        ASSERT_EQ(down("S", x, y), 0);
        ASSERT_EQ(move("S", x + c.dx, y + c.dy), 0);
        ASSERT_EQ(up("S", x + c.dx, y + c.dy), 0);
        const TBlockRecord* after = block("S", a);
        EXPECT_EQ(int64_t(after->Left), before.Left + c.cellsX) << c.dx;
        EXPECT_EQ(int64_t(after->Right), before.Right + c.cellsX) << c.dx;
        EXPECT_EQ(int64_t(after->Top), before.Top + c.cellsY) << c.dy;
        EXPECT_EQ(int64_t(after->Bottom), before.Bottom + c.cellsY) << c.dy;
        // Both link ends shift by the case's cells, keeping the link's length and row.
        EXPECT_EQ(links("S"), std::vector<std::string>{std::to_string(20 + c.cellsX) + "," + std::to_string(5 + c.cellsY) +
                                                       "-" + std::to_string(25 + c.cellsX) + "," +
                                                       std::to_string(5 + c.cellsY)});
    }
}

TEST_F(MouseEditing, MovesOffTheSheetAreRefused) {
    const int a = addBlock("S", "AND", 0, 3);
    addLink("S", 10, 0, 14, 0);
    // The block and the connection are selected directly, without any mouse gesture.
    block("S", a)->Selected = 1;
    // Marks the first connection selected through the list's raw bytes; the moves below shift it,
    // which shows it counts as selected.
    sheet("S")->Links->Data[0] = 1;
    EXPECT_EQ(MoveSelection(sheet("S"), -1, 0), -2);  // the block would pass cell 0
    EXPECT_EQ(MoveSelection(sheet("S"), 0, -1), -2);  // the connection would wrap to 65535
    // A refused move is all or nothing: neither the block nor the connection moved.
    EXPECT_EQ(int64_t(block("S", a)->Left), 0);
    EXPECT_EQ(links("S"), std::vector<std::string>{"10,0-14,0"});
    EXPECT_EQ(MoveSelection(sheet("S"), 25, 0), 0);   // 14 + 25 = 39: the last column
    EXPECT_EQ(MoveSelection(sheet("S"), 1, 0), -2);   // past the width
    EXPECT_EQ(links("S"), std::vector<std::string>{"35,0-39,0"});
    EXPECT_EQ(MoveSelection(sheet("S"), 0, 0), 0);
    // A missing sheet answers -1, distinct from the -2 of a refused move.
    EXPECT_EQ(MoveSelection(nullptr, 1, 1), -1);
    // A drag towards the edge through the slots changes nothing either.
    MoveSelection(sheet("S"), -25, 0);
    int32_t x, y;
    bodyPixel(a, x, y);
    ASSERT_EQ(down("S", x, y), 0);
    // The earlier -25 move put everything back, with the block at Left 0. Dragging 30 pixels left
    // asks for -2 cells: the release still answers 0, but the refused move leaves both in place.
    ASSERT_EQ(up("S", x - 30, y), 0);
    EXPECT_EQ(int64_t(block("S", a)->Left), 0);
    EXPECT_EQ(links("S"), std::vector<std::string>{"10,0-14,0"});
}

TEST_F(MouseEditing, StatusHintAndCursorFollowWhatIsUnderThePointer) {
    const int a = addBlock("S", "AND", 2, 2);
    addLink("S", 20, 10, 26, 10);
    // The links are merged before hovering, as in the other tests that read connection hits.
    ASSERT_EQ(MergeLinks(sheet("S")), 0);
    int32_t px, py;
    pinCell("S", a, "Q", px, py);
    int32_t bx, by;
    bodyPixel(a, bx, by);
    struct Case {
        int32_t x, y;
        const char* status;
        const char* hint;
        int16_t cursor;
    };
    // Empty space gives only the sheet's name. The connection gives its number in both texts. The
    // block body gives the quoted name and the block description with the hand cursor. The output
    // pin gives its name, type and direction, and its hint adds a pin line under the block
    // description.
    const Case cases[] = {
        {35 * 12, 25 * 12, "S", "", kCursorArrow},
        {22 * 12, 10 * 12, "Соединение 0", "Соединение 0", kCursorArrow},
        {bx, by, "\"AND 1\" Логическое И", "\"AND 1\" Логическое И\r\n\"и-блок\"", kCursorHand},
        {px * 12 + 1, py * 12 + 1, "\"AND 1\" OUT Bool (выход)", "\"AND 1\" Логическое И\r\nOUT (выход) Bool",
         kCursorHand},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(move("S", c.x, c.y), 0);
        EXPECT_EQ(status_, c.status);
        EXPECT_EQ(hint_, c.hint);
        EXPECT_EQ(cursor_, c.cursor) << c.status;
        // Hovering never changes the selection, so changed_ stays 0 in every case.
        EXPECT_EQ(changed_, 0);
    }
    // A connection with a line type names it in the hint.
    auto* l = static_cast<TConnectionRecord*>(sheet("S")->Links->GetItem(0));
    // A nonzero line type adds that type's name as a second hint line.
    l->LineType = 1;
    ASSERT_EQ(move("S", 22 * 12, 10 * 12), 0);
    EXPECT_EQ(hint_, "Соединение 0\r\nЦелое число");
    // Moving to pixel 1,1 repaints the inspector exactly once.
    const int before = inspectorRepaints;
    ASSERT_EQ(move("S", 1, 1), 0);
    EXPECT_EQ(inspectorRepaints, before + 1);
    EXPECT_EQ(State().mode, kModeSelect);  // moving over a pin changes no mode
}

TEST_F(MouseEditing, LongTextsAreCutToTheirBuffers) {
    const int a = addBlock("S", "LONG", 2, 2);
    int32_t x, y;
    bodyPixel(a, x, y);
    // Both buffers hold 261 bytes. The hint is filled with 'x' first, so a length of exactly 260
    // shows that the kernel cut the long hint and wrote the terminator into the last byte.
    char status[261], hint[261];
    std::memset(hint, 'x', sizeof hint);
    int16_t cursor = 0;
    uint8_t changed = 0;
    // Called directly with its own buffers, cursor and change flag instead of through the
    // fixture's move helper.
    ASSERT_EQ(SheetMouseMove("S", x, y, status, hint, &cursor, &changed), 0);
    EXPECT_EQ(std::strlen(hint), 260u);
    EXPECT_EQ(std::string(hint).substr(0, 9), "\"LONG 1\" ");
}

TEST_F(MouseEditing, CursorsOfTheConnectionModes) {
    const int a = addBlock("S", "AND", 2, 2);
    int32_t px, py, bx, by;
    pinCell("S", a, "Q", px, py);
    bodyPixel(a, bx, by);
    struct Case {
        uint8_t mode;
        int32_t x, y;
        int16_t cursor;
    };
    // In straight mode a block body shows the no-entry cursor while a pin or an empty cell shows
    // the cross. In connect mode a body shows the hand instead.
    const Case cases[] = {
        {kModeStraight, bx, by, kCursorNo},        {kModeStraight, px * 12, py * 12, kCursorCross},
        {kModeStraight, 30 * 12, 20 * 12, kCursorCross}, {kModeConnect, bx, by, kCursorHand},
        {kModeConnect, px * 12, py * 12, kCursorCross},  {kModeConnect, 30 * 12, 20 * 12, kCursorCross},
    };
    for (const Case& c : cases) {
        // Each case sets the mode directly, so no case depends on the one before.
        State().mode = c.mode;
        ASSERT_EQ(move("S", c.x, c.y), 0);
        EXPECT_EQ(cursor_, c.cursor) << int(c.mode) << " " << c.x;
    }
}

TEST_F(MouseEditing, PressOnAPinSwitchesToConnectingAndOnABodyBackToSelecting) {
    const int a = addBlock("S", "AND", 2, 2);
    int32_t px, py, bx, by;
    pinCell("S", a, "Q", px, py);
    bodyPixel(a, bx, by);
    // Two pixels inside the output pin's cell: the press switches the mode to connecting and
    // starts laying a line.
    ASSERT_EQ(down("S", px * 12 + 2, py * 12 + 2), 0);
    EXPECT_EQ(State().mode, kModeConnect);
    EXPECT_EQ(Gesture().layingLine, 1);
    ASSERT_EQ(up("S", px * 12 + 2, py * 12 + 2), 0);
    // A press on the body returns to select mode and starts the drag in the same press.
    ASSERT_EQ(down("S", bx, by), 0);
    EXPECT_EQ(State().mode, kModeSelect);
    EXPECT_EQ(Gesture().dragging, 1);  // and the body drags at once
    ASSERT_EQ(up("S", bx, by), 0);
    EXPECT_TRUE(blockSelected(a));
}

TEST_F(MouseEditing, OtherButtonsOnlyNoteTheSelection) {
    const int a = addBlock("S", "AND", 2, 2);
    int32_t x, y;
    bodyPixel(a, x, y);
    // The trailing 1 names another button. The press neither selects nor starts a drag, so the
    // release finds no gesture and answers -1.
    ASSERT_EQ(down("S", x, y, 1), 0);
    EXPECT_FALSE(blockSelected(a));
    EXPECT_EQ(Gesture().dragging, 0);
    EXPECT_EQ(up("S", x, y, 1), -1);
}

TEST_F(MouseEditing, UnknownSheetAnswersMinusOne) {
    EXPECT_EQ(down("nope", 1, 1), -1);
    EXPECT_EQ(move("nope", 1, 1), -1);
    EXPECT_EQ(up("nope", 1, 1), -1);
    // A null sheet name answers -1, even with every output pointer null.
    EXPECT_EQ(SheetMouseMove(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(MouseEditing, ModeChangeEndsTheGesture) {
    const int a = addBlock("S", "AND", 10, 10);
    int32_t x, y;
    bodyPixel(a, x, y);
    ASSERT_EQ(down("S", x, y), 0);
    ASSERT_EQ(move("S", x + 40, y), 0);
    // Setting a mode, even the current one, ends the open drag: the later release finds no gesture
    // and the block stays at Left 10.
    SetMode(kModeSelect);
    EXPECT_EQ(Gesture().dragging, 0);
    EXPECT_EQ(up("S", x + 40, y), -1);
    EXPECT_EQ(int64_t(block("S", a)->Left), 10);
}

TEST_F(MouseEditing, ConnectionSelectionShowsItAndItsChain) {
    addLink("S", 2, 2, 8, 2);
    addLink("S", 8, 2, 8, 9);
    addLink("S", 20, 20, 25, 20);
    ASSERT_EQ(MergeLinks(sheet("S")), 0);
    // Cell 5,2 lies on the first link. It and the second link, which meets it at 8,2, are selected
    // together as one chain, while the link on row 20 stays out.
    click(5 * 12, 2 * 12);
    EXPECT_EQ(selectedLinks(), (std::set<int>{0, 1}));
    EXPECT_EQ(inspector.back().caption, "Соединение");
    // The connection view offers no change callback.
    EXPECT_FALSE(inspector.back().hasChange);
}

// A value the project file cannot keep empty (an empty attribute reads back as
// the library's display parameter or as the field's default) takes that value
// as soon as it is emptied in the inspector: the block shows what is kept.
TEST_F(MouseEditing, ValueEmptiedInTheInspectorTakesWhatTheFileGivesBack) {
    const int b = addBlock("S", "TAG", 2, 2);
    int32_t x, y;
    bodyPixel(b, x, y);
    click(x, y);
    // The block inspector holds three rows; the cases use row 1 for display parameters and row 2
    // for data.
    ASSERT_EQ(held.size(), 3u);
    struct Case {
        size_t item;  // 1 display parameters, 2 data
        const char* field;
        const char* kept;
    };
    const Case cases[] = {{1, "Label", "метка"}, {2, "Text", "текст"}};
    for (const Case& c : cases) {
        const TStructInstance row = held[c.item];
        const auto* s = static_cast<const TStruct*>(row.Struct);
        int16_t k = -1;
        ASSERT_TRUE(s->FindItem(c.field, k)) << c.field;
        // The field is emptied directly in the row, and then the change notice makes the kernel
        // put back the value the file would give.
        ASSERT_EQ(s->SetValue(row.Data, k, ""), 0);
        OnBlockPropertiesChanged();
        // Stored values are in windows-1251, so they are converted before being compared with the
        // UTF-8 expectations.
        EXPECT_EQ(platform::cp1251ToUtf8(s->GetValue(row.Data, k).c_str()), c.kept) << c.field;
    }
}

TEST_F(MouseEditing, InspectedSheetIsFoundAgainAfterTheListMoved) {
    ShowSelectionProperties(sheet("S"));
    // Twenty more sheets grow the list that holds the records, and InspectedSheet must still
    // answer the current record of "S".
    for (int i = 0; i < 20; ++i) addSheet("X" + std::to_string(i));
    EXPECT_EQ(InspectedSheet(), sheet("S"));
    EXPECT_STREQ(InspectedSheetName(), "S");
    std::strcpy(sheet("S")->Name, "Renamed");  // as the inspector writes a new name
    EXPECT_EQ(InspectedSheet(), sheet("Renamed"));
    // Telling the kernel the new name keeps the same answer.
    SetInspectedSheetName("Renamed");
    EXPECT_EQ(InspectedSheet(), sheet("Renamed"));
    // After forgetting, no sheet is inspected at all.
    ForgetInspectedSheet();
    EXPECT_EQ(InspectedSheet(), nullptr);
}

TEST_F(MouseEditing, SelectionCountsOverAllSheets) {
    addSheet("T");
    addBlock("S", "AND", 2, 2);
    addBlock("T", "AND", 2, 2);
    addBlock("T", "AND", 12, 2);
    EXPECT_EQ(CountSelectedBlocks(), 0);
    // SelectAllBlocks reaches all three blocks on both sheets; clearing "T" then leaves only the
    // one on "S".
    SelectAllBlocks();
    EXPECT_EQ(CountSelectedBlocks(), 3);
    ClearSheetSelection(sheet("T"));
    EXPECT_EQ(CountSelectedBlocks(), 1);
    ClearAllSelections();
    EXPECT_EQ(CountSelectedBlocks(), 0);
}

TEST_F(MouseEditing, CellIndexAgreesWithTheHitTestAndFollowsMoves) {
    // Six blocks alternating CNT and AND, each 6 columns right and 2 rows down of the last, plus
    // one overlapping the first, and three links.
    for (int i = 0; i < 6; ++i) addBlock("S", i % 2 ? "AND" : "CNT", 2 + 6 * i, 3 + 2 * i, i % 4);
    addBlock("S", "AND", 4, 4);  // overlaps the first
    addLink("S", 1, 20, 30, 20);
    addLink("S", 10, 15, 10, 28);
    addLink("S", 3, 3, 3, 9);
    ASSERT_EQ(MergeLinks(sheet("S")), 0);
    // Checks each of the 1200 cells: HitCell's answer for the cell must equal FindPinAt's at a
    // pixel 5 inside it, in block, pin, link and both pin-item fields. The first mismatch stops
    // the check and names its cell.
    auto compare = [&] {
        for (int32_t cy = 0; cy < 30; ++cy)
            for (int32_t cx = 0; cx < 40; ++cx) {
                TPinHit expected;
                ASSERT_EQ(FindPinAt("S", cx * 12 + 5, cy * 12 + 5, expected), 0);
                const THit hit = HitCell(sheet("S"), cx, cy);
                ASSERT_EQ(hit.block, expected.BlockIndex) << cx << "," << cy;
                ASSERT_EQ(hit.pin, expected.PinIndex) << cx << "," << cy;
                ASSERT_EQ(hit.link, expected.LinkIndex) << cx << "," << cy;
                ASSERT_EQ(hit.pinItemBlock, expected.PinItemBlock) << cx << "," << cy;
                ASSERT_EQ(hit.pinItemField, expected.PinItemField) << cx << "," << cy;
            }
    };
    compare();
    // Block 2 and the first connection are moved through MoveSelection, which the index must
    // follow.
    block("S", 2)->Selected = 1;
    sheet("S")->Links->Data[0] = 1;
    ASSERT_EQ(MoveSelection(sheet("S"), 3, 1), 0);
    compare();
    // Moved in place by code that does not say so: noticed all the same.
    TBlockRecord* b = block("S", 4);
    b->Left += 2;
    b->Right += 2;
    b->Top += 1;
    b->Bottom += 1;
    compare();
    // A block far out makes the index's buckets coarser: it answers the same.
    const int far = addBlock("S", "AND", 60000, 61000);
    compare();
    // The far block's own cell answers it, and a 21 by 21 cell query around it (59990 to 60010 by
    // 60990 to 61010) must list it too.
    const THit hit = HitCell(sheet("S"), 60001, 61001);
    EXPECT_EQ(hit.block, far);
    std::vector<uint16_t> near;
    BlocksNear(sheet("S"), 59990, 60990, 60010, 61010, near);
    EXPECT_NE(std::find(near.begin(), near.end(), uint16_t(far)), near.end());
}
