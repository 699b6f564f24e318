// Dropping element library blocks on sheets and finding what lies under a
// point, through the kernel record with pixel points as the scheme window
// calls them.

#include "SheetKernel.h"

#include "common/MenObj.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <functional>

using namespace zo;
using namespace zo::test;

namespace {

using Drops = SheetKernel;

// Converts the block's picture size into whole 12-pixel cells, across when wide is true and down
// otherwise, and gives -1 when the block has no picture. Integer division drops a partial cell: a
// picture 65 pixels wide counts as 5 cells.
int pictureCells(const TBlockRecord* b, bool wide) {
    const auto* picture = static_cast<const QImage*>(ZO_FIELD(*b, Picture));
    return picture ? (wide ? picture->width() : picture->height()) / 12 : -1;
}

// Zeroes the whole Name buffer first, so no bytes of a longer earlier name remain after the new
// terminator. The new name must fit in Name with its terminator.
void rename(TBlockRecord* b, const char* name) {
    std::memset(b->Name, 0, sizeof b->Name);
    std::strcpy(b->Name, name);
}

// ---- the drag source ---------------------------------------------------------------------

struct SourceCase {
    // Label that SCOPED_TRACE prints when an expectation in the loop fails.
    const char* what;
    // Changes one part of a freshly made valid drag so that the source no longer describes a
    // library block node.
    std::function<void(LibraryDrag&)> spoil;
};

// SheetDragOver and SheetDragDrop return 0 for an accepted library block, -1 for a null or unknown
// sheet name, -2 for a null bitmap output and -3 for a source that is not a block node of the
// library tree.
TEST_F(Drops, OnlyABlockNodeOfTheLibraryTreeIsAccepted) {
    const std::string name = addSheet();
    int bitmap = 0;
    {
        // Scoped so that this valid drag is gone before each case below builds its own.
        LibraryDrag drag(kAndPath);
        EXPECT_EQ(kernel().SheetDragOver(name.c_str(), &bitmap, drag.source(), 10, 10, 5), 0);
        EXPECT_EQ(kernel().SheetDragOver("none", &bitmap, drag.source(), 10, 10, 5), -1);
        EXPECT_EQ(kernel().SheetDragOver(nullptr, &bitmap, drag.source(), 10, 10, 5), -1);
        EXPECT_EQ(kernel().SheetDragOver(name.c_str(), nullptr, drag.source(), 10, 10, 5), -2);
        EXPECT_EQ(kernel().SheetDragDrop("none", drag.source(), 10, 10), -1);
    }
    // Each case breaks exactly one thing. The drag object's class name must match exactly: a
    // different name, a longer name with the same start, or 32 bytes with no terminator are all
    // refused. The source control must exist and be a tree, its selected node must carry data, and
    // that node's path must not be empty.
    const SourceCase cases[] = {
        {"another drag object", [](LibraryDrag& d) { std::strcpy(d.object.ClassName, "TDragObject"); }},
        {"a longer class name", [](LibraryDrag& d) { std::strcpy(d.object.ClassName, "TMyDragObjectEx"); }},
        {"a class name without end", [](LibraryDrag& d) { std::memset(d.object.ClassName, 'T', 32); }},
        {"a control that is no tree", [](LibraryDrag& d) { std::strcpy(d.tree.ClassName, "TListView"); }},
        {"no control", [](LibraryDrag& d) { d.object.SourceTree = nullptr; }},
        {"the root node of an included file", [](LibraryDrag& d) { d.tree.SelectedData = nullptr; }},
        {"a group node", [](LibraryDrag& d) { d.node.Path[0] = 0; }},
    };
    // Every spoiled source gets -3 from both calls, and the refused drop adds no block.
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryDrag drag(kAndPath);
        c.spoil(drag);
        EXPECT_EQ(kernel().SheetDragOver(name.c_str(), &bitmap, drag.source(), 10, 10, 5), -3);
        EXPECT_EQ(kernel().SheetDragDrop(name.c_str(), drag.source(), 10, 10), -3);
        EXPECT_EQ(blockCount(name), 0);
    }
    // A null source also counts as a wrong source and gets -3, not -1 or -2.
    EXPECT_EQ(kernel().SheetDragOver(name.c_str(), &bitmap, nullptr, 10, 10, 5), -3);
    EXPECT_EQ(kernel().SheetDragDrop(name.c_str(), nullptr, 10, 10), -3);
}

// ---- placing, naming, selecting -------------------------------------------------------------

TEST_F(Drops, ABlockLandsOnTheCellUnderThePointerWithTheSizeOfItsPicture) {
    const std::string name = addSheet();
    // Pixel (50, 30) falls in cell (50/12, 30/12) = (4, 2), which becomes the block's top-left
    // cell.
    ASSERT_EQ(drop(name, kAndPath, 50, 30), 0);
    const TBlockRecord* b = block(name, 0);
    EXPECT_EQ(ZO_FIELD(*b, Left), 4);
    EXPECT_EQ(ZO_FIELD(*b, Top), 2);
    // Right and Bottom are inclusive, so a block 5 cells wide starting at column 4 ends at column
    // 8.
    EXPECT_EQ(ZO_FIELD(*b, Right), 4 + pictureCells(b, true) - 1);
    EXPECT_EQ(ZO_FIELD(*b, Bottom), 2 + pictureCells(b, false) - 1);
    EXPECT_STREQ(b->DescriptionPath, kAndPath);
    // The new block is left selected.
    EXPECT_EQ(ZO_FIELD(*b, Selected), 1);
    // Prepared: its data, display parameters and pins.
    const TStructInstance data = ZO_FIELD(*b, Block), display = ZO_FIELD(*b, Display);
    // The data record holds the description's defaults: Cod 1 and the unbound input value 65535.
    EXPECT_EQ(value(data, "Cod"), "1");
    EXPECT_EQ(value(data, "In1"), "65535");
    EXPECT_EQ(value(display, "Library"), "logic.inc");
    ASSERT_NE(ZO_FIELD(*b, Pins), nullptr);
    EXPECT_EQ(b->Pins->Count, 3);
    // The project tree shows the new block under its sheet as its name followed by its type in
    // brackets.
    EXPECT_EQ(tree_.lines(), (std::vector<std::string>{"Лист 1", "  AND 1 (AND)"}));
    // The inspector shows the new block: its record, display parameters and data.
    ASSERT_FALSE(replaced.empty());
    // The inspector caption is the block name, three spaces and the sheet name in brackets. Of its
    // three items, the third points at the block's own data record, and a change handler is
    // attached.
    EXPECT_EQ(replaced.back().caption, "AND 1   (" + name + ")");
    ASSERT_EQ(replaced.back().count, 3);
    EXPECT_EQ(replaced.back().items[2].Data, data.Data);
    EXPECT_TRUE(replaced.back().onChange);
}

TEST_F(Drops, BlocksAreNamedWithTheFirstFreeNumberOfTheirType) {
    const std::string name = addSheet();
    addLink(name, 1, 28, 9, 28);
    // The connection is selected so the test can check that a drop clears selections.
    static_cast<TConnectionRecord*>(sheet(name)->Links->GetItem(0))->Selected = 1;

    // Drops 144 pixels (12 cells) apart, so each block lands on free cells.
    ASSERT_EQ(drop(name, kAndPath, 0, 0), 0);
    ASSERT_EQ(drop(name, kAndPath, 12 * 12, 0), 0);
    ASSERT_EQ(drop(name, kRsPath, 24 * 12, 0), 0);
    // A name is the type name, a space and the lowest number no block of that type already uses.
    // AND and RS are counted separately.
    EXPECT_EQ(blockName(name, 0), "AND 1");
    EXPECT_EQ(blockName(name, 1), "AND 2");
    EXPECT_EQ(blockName(name, 2), "RS 1");
    // Only the newest block is selected; connections lost their selection.
    EXPECT_EQ(ZO_FIELD(*block(name, 0), Selected), 0);
    EXPECT_EQ(ZO_FIELD(*block(name, 1), Selected), 0);
    EXPECT_EQ(ZO_FIELD(*block(name, 2), Selected), 1);
    EXPECT_EQ(static_cast<TConnectionRecord*>(sheet(name)->Links->GetItem(0))->Selected, 0);

    // A number freed is taken again; names compare ignoring Latin case.
    rename(block(name, 0), "AND 9");
    rename(block(name, 1), "and 2");
    ASSERT_EQ(drop(name, kAndPath, 0, 12 * 12), 0);
    EXPECT_EQ(blockName(name, 3), "AND 1");
    ASSERT_EQ(drop(name, kAndPath, 12 * 12, 12 * 12), 0);
    EXPECT_EQ(blockName(name, 4), "AND 3");
}

TEST_F(Drops, ADropOntoOccupiedOrOffSheetCellsChangesNothing) {
    const std::string name = addSheet();
    ASSERT_EQ(drop(name, kAndPath, 24, 24), 0);
    const TBlockRecord* first = block(name, 0);
    // Width and height in cells, counting both inclusive edges.
    const int wide = ZO_FIELD(*first, Right) - ZO_FIELD(*first, Left) + 1;
    const int high = ZO_FIELD(*first, Bottom) - ZO_FIELD(*first, Top) + 1;

    struct Case {
        const char* what;
        uint16_t x, y;
    };
    // The sheet has columns 0 to 39 and rows 0 to 29, as the final drop's Right 39 and Bottom 29
    // show. A block starting at column 40 - wide + 1 would need column 40. Starting on the first
    // block's last column or last row overlaps it by one cell. 0xFFFF is far off the sheet.
    const Case cases[] = {
        {"on the block", 30, 30},
        {"touching its last column", uint16_t((2 + wide - 1) * 12), 24},
        {"touching its last row", 24, uint16_t((2 + high - 1) * 12)},
        {"one cell too far right", uint16_t((40 - wide + 1) * 12), 20 * 12},
        {"one cell too far down", 20 * 12, uint16_t((30 - high + 1) * 12)},
        {"outside the sheet", 0xFFFF, 0xFFFF},
    };
    // A refused drop returns -3, clears no selection and uses up no name number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drop(name, kAndPath, c.x, c.y), -3);
        EXPECT_EQ(blockCount(name), 1);
        EXPECT_EQ(ZO_FIELD(*block(name, 0), Selected), 1);
        EXPECT_EQ(blockName(name, 0), "AND 1");
    }
    // The last cells of the canvas are its own.
    EXPECT_EQ(drop(name, kAndPath, uint16_t((40 - wide) * 12), uint16_t((30 - high) * 12)), 0);
    EXPECT_EQ(ZO_FIELD(*block(name, 1), Right), 39);
    EXPECT_EQ(ZO_FIELD(*block(name, 1), Bottom), 29);
}

// Debugging locks the sheets against edits: a block is neither offered nor
// taken there (the debug picture would not show it, nor would the controller
// run it), and is taken again once another mode is chosen.
TEST_F(Drops, NoBlockIsTakenWhileDebugging) {
    const std::string name = addSheet();
    int bitmap = 0;
    LibraryDrag drag(kAndPath);
    kernel().SetMode(3);  // a project never saved: debug mode without a debugger
    ASSERT_EQ(kernel().GetMode(), 3);
    EXPECT_EQ(kernel().SheetDragOver(name.c_str(), &bitmap, drag.source(), 10, 10, 5), -3);
    EXPECT_EQ(kernel().SheetDragDrop(name.c_str(), drag.source(), 24, 24), -3);
    EXPECT_EQ(blockCount(name), 0);
    // Modes 0 and 2 accept blocks again. The drops go to x = 24 and 144 pixels (cells 2 and 12),
    // so the second does not land on the first.
    for (uint8_t mode : {0, 2}) {
        kernel().SetMode(mode);
        EXPECT_EQ(kernel().SheetDragOver(name.c_str(), &bitmap, drag.source(), 10, 10, 5), 0);
        EXPECT_EQ(kernel().SheetDragDrop(name.c_str(), drag.source(), uint16_t(24 + mode * 60), 24), 0);
    }
    EXPECT_EQ(blockCount(name), 2);
}

TEST_F(Drops, ABlockThatCannotBePreparedIsNotAdded) {
    const std::string name = addSheet();
    // In turn: a block the file lacks, a path that ends at a group, a file that does not exist and
    // a group that does not exist. Each gets -3 and adds nothing.
    for (const char* path : {"\\Library\\Logic.xml/FBD/Logic/NAND", "\\Library\\Logic.xml/FBD/Logic",
                             "\\Library\\Missing.xml/FBD/Logic/AND", "\\Library\\Logic.xml/FBD/Nowhere/AND"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(drop(name, path, 0, 0), -3);
        EXPECT_EQ(blockCount(name), 0);
    }
    // Blocks of the device file itself and of an included file of an included file.
    EXPECT_EQ(drop(name, "\\Device\\OrvantaPLC.dev/FBD/PLC/Cycle", 0, 0), 0);
    // Row 15 keeps this block clear of the Cycle block dropped at row 0.
    EXPECT_EQ(drop(name, kTonPath, 0, 15 * 12), 0);
    EXPECT_EQ(blockCount(name), 2);
}

// ---- hit testing --------------------------------------------------------------------------------

struct HitCase {
    const char* what;
    int32_t x, y;  // pixels
    // Expected index of the block or connection found, or -1 for none.
    int32_t block, link;
};

TEST_F(Drops, HitTestFindsTheTopmostBlockAndTheConnectionThroughACell) {
    const std::string name = addSheet();
    ASSERT_EQ(drop(name, kAndPath, 0, 0), 0);
    ASSERT_EQ(drop(name, kAndPath, 20 * 12, 0), 0);
    // The second block is moved over the first one's lower right part.
    TBlockRecord* a = block(name, 0);
    TBlockRecord* b = block(name, 1);
    // The differences between the inclusive edges, so the moved block keeps its size.
    const int32_t w = b->Right - b->Left, h = b->Bottom - b->Top;
    // The second block's top-left cell is moved one cell up and left of the first block's
    // bottom-right cell, so the two share a 2-by-2 patch.
    b->Left = a->Right - 1;
    b->Top = a->Bottom - 1;
    b->Right = b->Left + w;
    b->Bottom = b->Top + h;
    // The first connection runs along row 25 from column 2 to 10, and the second lies inside it
    // from column 4 to 8.
    addLink(name, 2, 25, 10, 25);
    addLink(name, 4, 25, 8, 25);
    addLink(name, 30, 20, 30, 28);
    // Only the third connection is selected, so the selected-connection count is 1 for every
    // point.
    static_cast<TConnectionRecord*>(sheet(name)->Links->GetItem(2))->Selected = 1;

    // Pixels map to cells by division by 12. Where blocks overlap, the later block in the list
    // wins. A connection counts only through its inner cells, not its end cells. Where two
    // connections both hold the cell, the later one wins, so (6, 25) gives 1 and (2, 25) gives -1.
    const HitCase cases[] = {
        {"empty area", 35 * 12, 10 * 12, -1, -1},
        {"the first block alone", 0, 0, 0, -1},
        {"where both blocks lie", (a->Right) * 12 + 5, (a->Bottom) * 12 + 11, 1, -1},
        {"the second block's far corner", (b->Right) * 12 + 11, (b->Bottom) * 12, 1, -1},
        {"inside both connections", 6 * 12, 25 * 12 + 6, -1, 1},
        {"inside the first only", 3 * 12, 25 * 12, -1, 0},
        {"on the first's end", 2 * 12, 25 * 12, -1, -1},
        {"on the second's end, inside the first", 4 * 12 + 11, 25 * 12, -1, 0},
        {"inside a connection along Y", 30 * 12, 21 * 12, -1, 2},
        {"on its lower end", 30 * 12, 28 * 12, -1, -1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs start at -7 so the checks prove that the call writes every one of them.
        int32_t blocks = -7, links = -7, blockIndex = -7, linkIndex = -7;
        EXPECT_EQ(kernel().SheetHitTest(name.c_str(), c.x, c.y, &blocks, &links, &blockIndex, &linkIndex), 0);
        EXPECT_EQ(blockIndex, c.block);
        EXPECT_EQ(linkIndex, c.link);
        // The counts are of selected items, not of hits, so they are the same at every point.
        EXPECT_EQ(blocks, 1);  // the second block, selected when it was dropped
        EXPECT_EQ(links, 1);
    }
    int32_t blocks = -7, links = -7, blockIndex = -7, linkIndex = -7;
    // A null name gives -1, and an unknown name gives -2, unlike the drag calls, which give -1 for
    // both. The outputs are still reset to 0 and -1.
    EXPECT_EQ(kernel().SheetHitTest(nullptr, 0, 0, &blocks, &links, &blockIndex, &linkIndex), -1);
    EXPECT_EQ(blocks, 0);
    EXPECT_EQ(links, 0);
    EXPECT_EQ(blockIndex, -1);
    EXPECT_EQ(linkIndex, -1);
    blockIndex = -7;
    EXPECT_EQ(kernel().SheetHitTest("none", 0, 0, &blocks, &links, &blockIndex, &linkIndex), -2);
    EXPECT_EQ(blockIndex, -1);
}

TEST_F(Drops, ABlockGivesItsPathAndItsCodeFile) {
    const std::string name = addSheet();
    ASSERT_EQ(drop(name, kAndPath, 0, 0), 0);
    ASSERT_EQ(drop(name, kInPath, 20 * 12, 0), 0);
    const char* path = kernel().GetBlockPath(name.c_str(), 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, kAndPath);
    // The returned pointer is the record's own DescriptionPath buffer, not a separate string.
    EXPECT_EQ(path, block(name, 0)->DescriptionPath);  // the kernel's own record
    const char* library = kernel().GetBlockLibrary(name.c_str(), 0);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library, "logic.inc");
    // A channel block names no code file.
    library = kernel().GetBlockLibrary(name.c_str(), 1);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library, "");
    // Index -1 and index 2, one past the two blocks, are both out of range.
    for (int32_t index : {-1, 2}) {
        EXPECT_EQ(kernel().GetBlockPath(name.c_str(), index), nullptr);
        EXPECT_EQ(kernel().GetBlockLibrary(name.c_str(), index), nullptr);
    }
    EXPECT_EQ(kernel().GetBlockPath(nullptr, 0), nullptr);
    EXPECT_EQ(kernel().GetBlockPath("none", 0), nullptr);
    EXPECT_EQ(kernel().GetBlockLibrary("none", 0), nullptr);
}

}  // namespace
