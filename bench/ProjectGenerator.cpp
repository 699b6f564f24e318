/*
 * Generates a benchmark project through the kernel's entry points alone. It creates a new project,
 * adds sheets one after another, drops blocks in rows by drag-and-drop, draws connections with
 * pointer presses and releases, and then saves the project. Blocks cycle through AND, OR and XOR;
 * on each row the output Q of a block is wired to In1 of the next block, with a branch to In2 at
 * some positions. Every refusal throws std::runtime_error, so a caller gets either a finished
 * project or an exception.
 */
#include "ProjectGenerator.h"

#include "common/MenObj.h"
#include "common/abi/DragObject.h"
#include "common/abi/PinRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zo::bench {

namespace {

// Side of one sheet cell in pixels: sheet sizes and drop points are given in pixels, while block
// and pin positions are in cells.
constexpr int kCell = 12;
constexpr int kGapCells = 2;     // free cells between two blocks of a row
constexpr int kRowGapCells = 2;  // free cells between two rows
// Modes passed to SetMode: straight lines while connections are laid, selection afterwards.
constexpr uint8_t kModeSelect = 0;
constexpr uint8_t kModeStraight = 1;

// Block types whose pins are In1, In2 (inputs) and Q (output), all Bool.
const char* const kTypes[] = {
    "\\Library\\Logic.xml/FBD/Logic/AND",
    "\\Library\\Logic.xml/FBD/Logic/OR",
    "\\Library\\Logic.xml/FBD/Logic/XOR",
};

// Every failed check throws, with its message prefixed by "generator: ".
void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("generator: " + what);
}


struct Cell {
    // A coordinate of -1 marks a pin that has not been found yet.
    int x = -1, y = -1;
};

// The sheet cells of a placed block's pins In1, In2 and Q.
struct BlockPins {
    Cell in1, in2, q;
};

// Copies the block's instance and each pin record out of the kernel's storage and names each pin
// by its field index. It keeps the cells of In1, In2 and Q as the block position plus the pin
// offset.
BlockPins pinsOf(TKernelOptions& k, const TBlockRecord* block) {
    BlockPins out;
    TStructInstance instance;
    std::memcpy(&instance, &block->Block, sizeof instance);
    TMenObj* pins = block->Pins;
    require(pins != nullptr, "a dropped block has no pin list");
    for (uint16_t i = 0; i < pins->Count; ++i) {
        TPinRecord pin;
        std::memcpy(&pin, pins->GetItem(i), sizeof pin);
        const char* name = k.StructAccess.GetStructItemName(&instance, uint16_t(pin.FieldIndex));
        const Cell cell{block->Left + pin.X, block->Top + pin.Y};
        // A pin whose field has no name is skipped; the check after the loop still demands all
        // three named pins.
        if (!name) continue;
        if (std::strcmp(name, "In1") == 0) out.in1 = cell;
        else if (std::strcmp(name, "In2") == 0) out.in2 = cell;
        else if (std::strcmp(name, "Q") == 0) out.q = cell;
    }
    require(out.in1.x >= 0 && out.in2.x >= 0 && out.q.x >= 0, "a dropped block lacks In1, In2 or Q");
    return out;
}

// One straight segment laid with the pointer, from cell to cell.
void lay(TKernelOptions& k, const char* sheet, Cell from, Cell to) {
    // Presses at the centre of the start cell (cell times 12 plus 6 pixels) and releases at the
    // centre of the end cell; a nonzero answer to either call throws.
    char status[261] = {};
    uint8_t changed = 0;
    require(k.SheetMouseDown(sheet, from.x * kCell + 6, from.y * kCell + 6, 0, status, &changed) == 0,
            "SheetMouseDown refused");
    require(k.SheetMouseUp(sheet, to.x * kCell + 6, to.y * kCell + 6, 0, status, &changed) == 0,
            "SheetMouseUp laid no connection");
}

// Enlarges the new sheet, drops `count` blocks row by row, shrinks the sheet
// round them, then lays the connections of every row.
void fillSheet(KernelHost& host, int sheetIndex, int count, int& typeCounter) {
    TKernelOptions& k = host.kernel();
    TSheetRecord* sheet = host.sheet(sheetIndex);
    require(sheet != nullptr, "AddSheet made no sheet");
    const std::string name(sheet->Name, strnlen(sheet->Name, sizeof sheet->Name));
    // Gives about 1.25 times as many columns as rows. For 100 blocks that is round(sqrt(125)) = 11
    // columns and (100 + 10) / 11 = 10 rows, so the sheet is enlarged to 11 * 26 + 4 = 290 by 10 *
    // 14 + 4 = 144 cells.
    const int columns = std::max(2, int(std::lround(std::sqrt(count * 1.25))));
    const int rows = (count + columns - 1) / columns;
    // Room enough for blocks of up to 24 by 12 cells; shrunk afterwards.
    const int width = columns * (24 + kGapCells) + 4, height = rows * (12 + kRowGapCells) + 4;
    // The resize takes the change in pixels from the sheet's current size.
    require(k.ResizeSheet(name.c_str(), 0, 0, (width - sheet->Width) * kCell, (height - sheet->Height) * kCell) == 0,
            "ResizeSheet refused to enlarge");

    std::vector<std::vector<BlockPins>> grid(static_cast<size_t>(rows));
    int top = 1, maxRight = 0, maxBottom = 0, placed = 0;
    for (int r = 0; r < rows && placed < count; ++r) {
        int left = 1, rowBottom = top;
        for (int c = 0; c < columns && placed < count; ++c, ++placed) {
            // typeCounter is shared by every sheet, so the AND, OR, XOR cycle continues across
            // sheets instead of restarting.
            LibraryDrag drag(kTypes[typeCounter++ % 3]);
            const int32_t rc =
                k.SheetDragDrop(name.c_str(), drag.source(), uint16_t(left * kCell), uint16_t(top * kCell));
            require(rc == 0, "SheetDragDrop answered " + std::to_string(rc) + " for block " +
                                 std::to_string(placed) + " at cell (" + std::to_string(left) + ", " +
                                 std::to_string(top) + ")");
            // The dropped block is taken as the last block in the sheet's list.
            const TBlockRecord* block = host.block(sheet, host.blockCount(sheet) - 1);
            grid[size_t(r)].push_back(pinsOf(k, block));
            // The next block starts two free cells right of this one; the next row starts two free
            // cells below this row's lowest block.
            left = block->Right + 1 + kGapCells;
            rowBottom = std::max(rowBottom, int(block->Bottom));
            maxRight = std::max(maxRight, int(block->Right));
        }
        maxBottom = std::max(maxBottom, rowBottom);
        top = rowBottom + 1 + kRowGapCells;
    }
    // The sheet is fetched again before its size is read for the shrink, which leaves three cells
    // beyond the rightmost and lowest block edges.
    sheet = host.sheet(sheetIndex);
    require(k.ResizeSheet(name.c_str(), 0, 0, -(sheet->Width - (maxRight + 3)) * kCell,
                          -(sheet->Height - (maxBottom + 3)) * kCell) == 0,
            "ResizeSheet refused to shrink");

    k.SetMode(kModeStraight);
    for (const std::vector<BlockPins>& row : grid) {
        for (size_t c = 0; c + 1 < row.size(); ++c) {
            const BlockPins& from = row[c];
            const BlockPins& to = row[c + 1];
            // The straight connection needs Q and the next block's In1 on one cell row.
            require(from.q.y == to.in1.y, "output and next input are not in one row");
            lay(k, name.c_str(), from.q, to.in1);
            // A branch from the middle of that connection down to the second input.
            if (c % 5 == 0 && to.in1.x - from.q.x >= 2 && to.in2.y != from.q.y) {
                // For Q at (10,5), In1 at (13,5) and In2 at (13,7), the branch goes fork (11,5),
                // bend (11,7), then across to (13,7). It is tried at the block pairs starting at
                // columns 0, 5, 10 and so on.
                const Cell fork{from.q.x + 1, from.q.y}, bend{from.q.x + 1, to.in2.y};
                lay(k, name.c_str(), fork, bend);
                lay(k, name.c_str(), bend, to.in2);
            }
        }
    }
    k.SetMode(kModeSelect);
}

}  // namespace

// The kernel must offer every entry point used here and must hold no sheets; the measured time
// covers creating, filling and saving.
GeneratedProject GenerateProject(KernelHost& host, int blocks, int perSheet, const std::string& path,
                                 const char* device) {
    const auto start = std::chrono::steady_clock::now();
    TKernelOptions& k = host.kernel();
    require(k.NewProject && k.AddSheet && k.ResizeSheet && k.SheetDragDrop && k.SheetMouseDown && k.SheetMouseUp &&
                k.SetMode && k.SaveProject,
            "a slot the generator needs is not in the kernel record");
    require(host.sheetCount() == 0, "the model is not empty");
    require(k.NewProject("Bench", device) == 0, "NewProject refused");
    int typeCounter = 0;
    // Each sheet takes perSheet blocks and the last one takes the rest: 250 blocks at 100 per
    // sheet give 100, 100 and 50.
    for (int left = blocks; left > 0; left -= perSheet) {
        k.AddSheet();
        fillSheet(host, host.sheetCount() - 1, std::min(left, perSheet), typeCounter);
    }
    require(k.SaveProject(path.c_str()) == 0, "SaveProject refused");
    GeneratedProject out;
    out.sheets = host.sheetCount();
    out.blocks = host.totalBlocks();
    out.links = host.totalLinks();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The saved block count must equal the requested one; otherwise the call throws after the
    // counts are taken.
    require(out.blocks == blocks, "the project holds " + std::to_string(out.blocks) + " blocks");
    return out;
}

}  // namespace zo::bench
