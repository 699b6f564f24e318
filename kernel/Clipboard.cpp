/*
 * Copies the selected blocks and connections of a sheet into the kernel state's clipboard lists,
 * and pastes them back at the pointer's cell. Copying empties the old clipboard, clones each
 * selected block with its data record, display record and pin list, and shifts the group so its
 * top-left lies at cell 0, 0. Pasting clones every clipboard block again, renames any clashing
 * block, offsets everything by the current cell kept within the sheet, then merges connections and
 * refreshes the views. ClearClipboard releases the clipboard blocks' records before the lists are
 * emptied.
 */
#include "kernel/Clipboard.h"

#include "common/Geometry.h"
#include "common/MenObj.h"
#include "common/Struct.h"
#include "common/abi/ConnectionRecord.h"
#include "kernel/BlockPrepare.h"
#include "kernel/Gesture.h"
#include "kernel/KernelState.h"
#include "kernel/LinkMerge.h"
#include "kernel/ProjectTreeNodes.h"
#include "kernel/Selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace zo::kernel {

namespace {

TBlockRecord* blockAt(const TMenObj* list, uint16_t i) { return static_cast<TBlockRecord*>(list->GetItem(i)); }
TConnectionRecord* linkAt(const TMenObj* list, uint16_t i) {
    return static_cast<TConnectionRecord*>(list->GetItem(i));
}

// A copy of a value record of the structure; nil for no record or an unknown size.
void* copyRecord(const void* structure, const void* record, bool& failed) {
    const auto* description = static_cast<const TStruct*>(structure);
    if (!record || !description) return nullptr;
    const int size = description->GetSize();
    // A structure with zero or negative size gives nil data without setting failed, so the clone
    // still succeeds.
    if (size <= 0) return nullptr;
    void* copy = std::malloc(size_t(size));
    if (!copy) {
        // Only an allocation failure sets the flag, which all copies of one CloneBlock share, so
        // one failure fails the whole clone.
        failed = true;
        return nullptr;
    }
    std::memcpy(copy, record, size_t(size));
    return copy;
}

TMenObj* copyPins(const TMenObj* pins, bool& failed) {
    if (!pins) return nullptr;
    // nothrow lets an allocation failure reach the caller through the flag instead of an
    // exception.
    auto* copy = new (std::nothrow) TMenObj;
    if (!copy) {
        failed = true;
        return nullptr;
    }
    // The item size is set before any item is added, so each added item has the source's width.
    copy->SetItemSize(pins->ItemSize);
    for (uint16_t i = 0; i < pins->Count; ++i)
        if (!copy->AddItem(pins->GetItem(i))) failed = true;
    // A list with a refused item is still returned; the caller sees failed and releases it with
    // the rest of the copy.
    return copy;
}

// Whether the block list holds a block of that name (case-insensitive for Latin letters).
bool hasBlockNamed(const TMenObj* blocks, const std::string& name) {
    uint16_t index = 0;
    return blocks && blocks->FindName(index, name.c_str());
}

// A pasted block whose name the sheet already holds is named after its
// structure with the first free number.
void giveFreeName(const TMenObj* blocks, TBlockRecord& block) {
    // A name that does not clash is kept. The field need not end in a zero, so strnlen bounds the
    // read.
    if (!hasBlockNamed(blocks, std::string(block.Name, strnlen(block.Name, sizeof block.Name)))) return;
    const auto* description = static_cast<const TStruct*>(block.Block.Struct);
    const std::string base = description ? description->GetName() : std::string();
    // For example, with structure "AND" and the sheet holding "AND" and "AND 1", the block becomes
    // "AND 2". If every candidate clashes, the block keeps its name.
    for (uint32_t n = 1; n <= TMenObj::kMaxCount + 1; ++n) {
        // The name is cut one short of the field so that a terminating zero always fits.
        const std::string name = (base + " " + std::to_string(n)).substr(0, sizeof block.Name - 1);
        if (!hasBlockNamed(blocks, name)) {
            // Zero filling clears what is left of a longer old name and terminates the new one.
            std::memset(block.Name, 0, sizeof block.Name);
            std::memcpy(block.Name, name.data(), name.size());
            return;
        }
    }
}

void copySelectedBlocks(const TMenObj* blocks, TMenObj& clip) {
    for (uint16_t i = 0; blocks && i < blocks->Count; ++i) {
        const TBlockRecord* block = blockAt(blocks, i);
        if (!block->Selected) continue;
        TBlockRecord copy{};
        // A block that fails to clone is skipped; CloneBlock has already released its partial
        // copy.
        if (!CloneBlock(*block, copy)) continue;
        // If the list refuses the clone, its records are released so they are not lost.
        if (!clip.AddItem(&copy)) ReleaseBlock(&copy);
    }
}

// Connections are added unchanged, with no clone step; a refused add is ignored.
void copySelectedLinks(const TMenObj* links, TMenObj& clip) {
    for (uint16_t i = 0; links && i < links->Count; ++i)
        if (linkAt(links, i)->Selected) clip.AddItem(links->GetItem(i));
}

// Moves the copied group so that its top-left item starts at cell (0, 0):
// the smallest Left/Top of the blocks and X/Y of the connections' first points.
void makeRelative(TMenObj& blocks, TMenObj& links) {
    // Both start at the largest value so that any item lowers them; an empty group moves nothing.
    uint16_t minX = 0xFFFF;
    uint16_t minY = 0xFFFF;
    auto lower = [](uint16_t& min, uint16_t value) {
        if (value < min) min = value;
    };
    for (uint16_t i = 0; i < blocks.Count; ++i) {
        // For example, a block at Left 5, Top 3 and a connection starting at (2, 7) give a minimum
        // of (2, 3), so the block moves to Left 3, Top 0.
        lower(minX, uint16_t(blockAt(&blocks, i)->Left));
        lower(minY, uint16_t(blockAt(&blocks, i)->Top));
    }
    for (uint16_t i = 0; i < links.Count; ++i) {
        lower(minX, PointX(linkAt(&links, i)->PointA));
        lower(minY, PointY(linkAt(&links, i)->PointA));
    }
    for (uint16_t i = 0; i < blocks.Count; ++i) {
        TBlockRecord* b = blockAt(&blocks, i);
        b->Left -= minX;
        b->Right -= minX;
        b->Top -= minY;
        b->Bottom -= minY;
    }
    for (uint16_t i = 0; i < links.Count; ++i) {
        TConnectionRecord* l = linkAt(&links, i);
        TPackedPoint a = 0, b = 0;
        MoveSegment(TZoSegment{l->PointA, l->PointB}, -int32_t(minX), -int32_t(minY), a, b);
        l->PointA = a;
        l->PointB = b;
    }
}

void pasteBlocks(TSheetRecord* sheet, int32_t dx, int32_t dy) {
    const TMenObj& clip = State().clipboardBlocks;
    for (uint16_t i = 0; i < clip.Count; ++i) {
        TBlockRecord block{};
        // Each paste clones again, so the clipboard keeps its own records and can be pasted any
        // number of times.
        if (!CloneBlock(*blockAt(&clip, i), block)) continue;
        // The check also sees blocks pasted earlier in this loop, so two pasted copies never share
        // a name.
        giveFreeName(sheet->Blocks, block);
        // CloneBlock leaves Picture nil, so the pasted block gets a picture of its own here.
        RedrawBlockPicture(&block);
        block.Left += dx;
        block.Right += dx;
        block.Top += dy;
        block.Bottom += dy;
        if (!sheet->Blocks->AddItem(&block)) ReleaseBlock(&block);
    }
}

void pasteLinks(TSheetRecord* sheet, int32_t dx, int32_t dy) {
    const TMenObj& clip = State().clipboardLinks;
    for (uint16_t i = 0; i < clip.Count; ++i) {
        // The link is taken by value, so moving it leaves the clipboard record at cell 0, 0.
        TConnectionRecord link = *linkAt(&clip, i);
        TPackedPoint a = 0, b = 0;
        MoveSegment(TZoSegment{link.PointA, link.PointB}, dx, dy, a, b);
        link.PointA = a;
        link.PointB = b;
        sheet->Links->AddItem(&link);
    }
}

// The far cell of the clipboard's group (its top-left is cell 0, 0).
void groupExtent(int32_t& right, int32_t& bottom) {
    // An empty clipboard gives an extent of 0, 0.
    right = bottom = 0;
    const TMenObj& blocks = State().clipboardBlocks;
    for (uint16_t i = 0; i < blocks.Count; ++i) {
        right = std::max(right, ZO_FIELD(*blockAt(&blocks, i), Right));
        bottom = std::max(bottom, ZO_FIELD(*blockAt(&blocks, i), Bottom));
    }
    const TMenObj& links = State().clipboardLinks;
    for (uint16_t i = 0; i < links.Count; ++i) {
        const TConnectionRecord* l = linkAt(&links, i);
        // Both ends of each connection count here, while makeRelative uses only first points.
        right = std::max({right, int32_t(PointX(l->PointA)), int32_t(PointX(l->PointB))});
        bottom = std::max({bottom, int32_t(PointY(l->PointA)), int32_t(PointY(l->PointB))});
    }
}

// The pointer may last have stood over another, larger sheet, or near this
// one's edge: the group is moved back within the canvas where it fits, so no
// pasted item lies beyond it, out of sight and out of the pointer's reach.
int32_t keptInside(int32_t offset, int32_t extent, uint16_t size) {
    // For example, offset 50, extent 10 and size 40 give min(50, 29) = 29. When the group is at
    // least as large as the sheet, the result is 0.
    return std::max<int32_t>(0, std::min<int32_t>(offset, int32_t(size) - 1 - extent));
}

}  // namespace

bool CloneBlock(const TBlockRecord& source, TBlockRecord& copy) {
    // Until the owned pointers are replaced below, the copy shares them with the source.
    copy = source;
    copy.Picture = nullptr;
    bool failed = false;
    copy.Block.Data = copyRecord(source.Block.Struct, source.Block.Data, failed);
    copy.Display.Data = copyRecord(source.Display.Struct, source.Display.Data, failed);
    copy.Pins = copyPins(source.Pins, failed);
    // On any failure the partial copy is released and must not be used.
    if (failed) ReleaseBlock(&copy);
    return !failed;
}

void ClearClipboard() {
    if (!StateExists()) return;
    TMenObj& blocks = State().clipboardBlocks;
    // Clear only drops the entries, so each block's records are released first.
    for (uint16_t i = 0; i < blocks.Count; ++i) ReleaseBlock(blockAt(&blocks, i));
    blocks.Clear();
    State().clipboardLinks.Clear();
}

int CopySelection(TSheetRecord* sheet) {
    if (!sheet) return -1;
    // The old clipboard is discarded even when nothing is selected, so copying an empty selection
    // empties it.
    ClearClipboard();
    TMenObj& blocks = State().clipboardBlocks;
    TMenObj& links = State().clipboardLinks;
    copySelectedBlocks(sheet->Blocks, blocks);
    copySelectedLinks(sheet->Links, links);
    makeRelative(blocks, links);
    return 0;
}

int PasteClipboard(TSheetRecord* sheet) {
    if (!sheet) return -1;
    if (!sheet->Blocks || !sheet->Links) return -1;
    // Pasting an empty clipboard changes nothing, not even the selection.
    if (State().clipboardBlocks.Count == 0 && State().clipboardLinks.Count == 0) return 0;
    // Clones keep the Selected flags their sources had, and only selected items were copied, so
    // after this the pasted items are the selection.
    ClearAllSelections();
    int32_t dx = 0, dy = 0;
    CurrentCell(dx, dy);
    int32_t right = 0, bottom = 0;
    groupExtent(right, bottom);
    dx = keptInside(dx, right, sheet->Width);
    dy = keptInside(dy, bottom, sheet->Height);
    pasteBlocks(sheet, dx, dy);
    pasteLinks(sheet, dx, dy);
    // Runs only once all pasted connections are on the sheet.
    MergeLinks(sheet);
    // The pasted blocks and connections are the selection the inspector shows.
    ShowSelectionProperties(sheet);
    if (auto repaint = Options().RepaintSchemeWindows) repaint();
    RefreshProjectTree();
    return 0;
}

}  // namespace zo::kernel
