/*
 * Keeps the kernel's sheet list: it creates a sheet under a free name with its host window,
 * deletes an empty sheet and resizes a canvas. It also stores and reports a window's placement and
 * frees a sheet's lists, picture and extra data. Resizing works in whole grid cells. Every block
 * and connection is checked against the edges that shrink, then Width and Height change and the
 * contents shift by the left and top deltas. Freeing and deleting keep the other modules in step
 * by dropping pending pictures and the painted sheet, renumbering connections and emptying or
 * forgetting the inspector. Windows are created and shown through the host callbacks in Options().
 */
#include "kernel/Sheets.h"

#include "common/MenObj.h"
#include "kernel/BlockPrepare.h"
#include "kernel/ConnectionIndex.h"
#include "kernel/KernelLog.h"
#include "kernel/KernelState.h"
#include "kernel/PictureDeferral.h"
#include "kernel/ProjectTreeNodes.h"
#include "kernel/Selection.h"
#include "kernel/SheetIndex.h"
#include "platform/Cp1251.h"

#include <QImage>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace zo::kernel {

namespace {

// A new sheet's canvas and window.
constexpr uint16_t kNewWidth = 40;
constexpr uint16_t kNewHeight = 30;
constexpr int32_t kNewLeft = 50, kNewTop = 50, kNewRight = 150, kNewBottom = 100;
// The smallest canvas: more than 3 by 2 cells; the largest a Word holds.
constexpr int64_t kMinWidth = 4, kMinHeight = 3, kMaxSide = 65535;

std::string nameOf(const TSheetRecord& sheet) { return std::string(sheet.Name, strnlen(sheet.Name, sizeof sheet.Name)); }

// The whole field is zeroed and at most 60 bytes are copied, so the name always keeps a terminator
// and longer names are cut.
void copyName(char (&target)[61], const std::string& name) {
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min(name.size(), sizeof target - 1));
}

TBlockRecord* blockAt(const TMenObj* blocks, uint16_t i) { return static_cast<TBlockRecord*>(blocks->GetItem(i)); }
TConnectionRecord* linkAt(const TMenObj* links, uint16_t i) { return static_cast<TConnectionRecord*>(links->GetItem(i)); }

// Numbers are tried from 1 upward, and the first name that FindName does not find is returned.
// With sheets numbered 1 and 3 present, number 2 is chosen.
std::string freeSheetName() {
    const TMenObj& sheets = State().sheets;
    for (uint32_t n = 1;; ++n) {
        const std::string name = ZO_RU("Лист ") + std::to_string(n);
        uint16_t index = 0;
        if (!sheets.FindName(index, name.c_str())) return name;
    }
}

// -------- resizing

struct Move {
    // Filled from pixel deltas divided by kGridCell. A negative value shrinks that side.
    int32_t left, top, right, bottom;  // cells, outward positive
};

// Only negative deltas are tested, since growing removes no cell. For the right side the content
// shift cancels out: the block's right must stay below Width plus d.right. With Width 40 and
// d.right -5, Right 35 is refused (35 + 5 = 40), while Right 34 stays as the last cell of the new
// width 35.
bool blocksStay(const TSheetRecord& sheet, const Move& d) {
    const TMenObj* blocks = sheet.Blocks;
    for (uint16_t i = 0; blocks && i < blocks->Count; ++i) {
        const TBlockRecord* b = blockAt(blocks, i);
        const int64_t left = b->Left, top = b->Top, right = b->Right, bottom = b->Bottom;
        // Right and Bottom are inclusive: the last cell must stay inside.
        if (d.left < 0 && left + d.left < 0) return false;
        if (d.top < 0 && top + d.top < 0) return false;
        if (d.right < 0 && right - d.right >= sheet.Width) return false;
        if (d.bottom < 0 && bottom - d.bottom >= sheet.Height) return false;
    }
    return true;
}

// The same four tests as blocksStay, applied to the box spanned by both endpoints of each
// connection.
bool linksStay(const TSheetRecord& sheet, const Move& d) {
    const TMenObj* links = sheet.Links;
    for (uint16_t i = 0; links && i < links->Count; ++i) {
        const TConnectionRecord* l = linkAt(links, i);
        const TPackedPoint a = l->PointA, b = l->PointB;
        // Both points are tested: a segment stored right to left must not wrap
        // below cell 0 when it moves.
        const int64_t minX = std::min(PointX(a), PointX(b)), maxX = std::max(PointX(a), PointX(b));
        const int64_t minY = std::min(PointY(a), PointY(b)), maxY = std::max(PointY(a), PointY(b));
        if (d.left < 0 && minX + d.left < 0) return false;
        if (d.top < 0 && minY + d.top < 0) return false;
        if (d.right < 0 && maxX - d.right >= sheet.Width) return false;
        if (d.bottom < 0 && maxY - d.bottom >= sheet.Height) return false;
    }
    return true;
}

// Every block and both points of every connection shift, selected or not. Callers have already
// checked that nothing leaves the canvas.
void moveContents(TSheetRecord& sheet, int32_t dx, int32_t dy) {
    TMenObj* blocks = sheet.Blocks;
    for (uint16_t i = 0; blocks && i < blocks->Count; ++i) {
        TBlockRecord* b = blockAt(blocks, i);
        b->Left += dx;
        b->Right += dx;
        b->Top += dy;
        b->Bottom += dy;
    }
    TMenObj* links = sheet.Links;
    for (uint16_t i = 0; links && i < links->Count; ++i) {
        TConnectionRecord* l = linkAt(links, i);
        const TPackedPoint a = l->PointA, b = l->PointB;
        l->PointA = PackPoint(uint32_t(PointX(a) + dx), uint32_t(PointY(a) + dy));
        l->PointB = PackPoint(uint32_t(PointX(b) + dx), uint32_t(PointY(b) + dy));
    }
    MarkSheetsChanged();
}

}  // namespace

// Results: -1 for an unknown sheet or one with no block list, and -2 when the rectangle leaves the
// canvas (right and bottom must stay below Width and Height). -3 means it overlaps any block of
// the sheet according to RectsOverlap, and 0 means the place is free.
int CheckBlockPlace(const char* sheetName, const TZoRect& rect) {
    const TSheetRecord* sheet = FindSheet(sheetName);
    if (!sheet || !sheet->Blocks) return -1;
    if (rect.left < 0 || rect.top < 0 || rect.right >= sheet->Width || rect.bottom >= sheet->Height) return -2;
    const TMenObj* blocks = sheet->Blocks;
    for (uint16_t i = 0; i < blocks->Count; ++i) {
        const TBlockRecord* b = blockAt(blocks, i);
        const TZoRect placed{b->Left, b->Top, b->Right, b->Bottom};
        if (RectsOverlap(placed, rect)) return -3;
    }
    return 0;
}

void FreeSheetContents(TSheetRecord& sheet) {
    State().paintedSheet.Forget();
    if (TMenObj* blocks = sheet.Blocks) {
        // Pictures still pending for these blocks are dropped before the block records go away.
        ForgetPendingPictures(blocks);
        // The records leave the list before what they own is freed: a holder
        // of their addresses has let go of them by then.
        std::vector<TBlockRecord> gone(blocks->Count);
        for (uint16_t i = 0; i < blocks->Count; ++i) gone[i] = *blockAt(blocks, i);
        delete blocks;
        for (TBlockRecord& block : gone) ReleaseBlock(&block);
    }
    delete sheet.Links;
    delete static_cast<QImage*>(sheet.Picture);
    delete static_cast<TSheetExtra*>(sheet.Extra);
    // The fields are nulled so that a later free of the same record deletes nothing twice.
    sheet.Blocks = nullptr;
    sheet.Links = nullptr;
    sheet.Picture = nullptr;
    sheet.Extra = nullptr;
}

void ClearSheets() {
    TMenObj& sheets = State().sheets;
    // Only what each record owns is freed here; the records themselves leave with Clear.
    for (uint16_t i = 0; i < sheets.Count; ++i) FreeSheetContents(*static_cast<TSheetRecord*>(sheets.GetItem(i)));
    sheets.Clear();
}

}  // namespace zo::kernel

using namespace zo;
using namespace zo::kernel;

extern "C" void AddSheet() {
    // The sheet is built in a local record before it joins the list. Until AddItem succeeds, its
    // new lists belong to this function and are freed on each failure path.
    TSheetRecord sheet{};
    try {
        KernelState& s = State();
        const std::string name = freeSheetName();
        copyName(sheet.Name, name);
        sheet.Width = kNewWidth;
        sheet.Height = kNewHeight;
        sheet.Left = kNewLeft;
        sheet.Top = kNewTop;
        sheet.Right = kNewRight;
        sheet.Bottom = kNewBottom;
        sheet.Blocks = new TMenObj;
        sheet.Blocks->SetItemSize(kBlockItemSize);
        sheet.Links = new TMenObj;
        sheet.Links->SetItemSize(kConnectionItemSize);
        // When the list does not take the record, its lists are freed and no window, tree refresh
        // or log follows.
        if (s.sheets.AddItem(&sheet) != 1) {
            FreeSheetContents(sheet);
            return;
        }
        char hostName[61];
        copyName(hostName, name);
        const TCreateSchemeWindowProc create = Options().CreateSchemeWindow;
        create(hostName, nullptr, nullptr, nullptr);
        RefreshProjectTree();
        Log(ZO_RU("Добавлен новый лист: ") + Q + name + Q + ".", kLogInformation);
    } catch (const std::exception&) {
        // Out of memory before the sheet joined the list.
        if (!FindSheet(sheet.Name)) FreeSheetContents(sheet);
    }
}

extern "C" int32_t DeleteSheet(const char* sheetName) {
    uint16_t index = 0;
    // Only a sheet without blocks can be deleted; connections alone do not stop it.
    TSheetRecord* sheet = FindSheet(sheetName, &index);
    if (!sheet) return kDeleteNoSuchSheet;
    const std::string name = nameOf(*sheet);
    if (sheet->Blocks && sheet->Blocks->Count > 0) {
        Log(ZO_RU("Лист: ") + Q + name + Q + ZO_RU(" содержит FBD блоки, удаление невозможно."), kLogError);
        return kSheetHoldsBlocks;
    }
    const bool hadLinks = sheet->Links && sheet->Links->Count > 0;
    // Order matters: the contents are freed and the item removed before connections are reindexed
    // and the inspector is checked, so neither sees the deleted sheet.
    FreeSheetContents(*sheet);
    State().sheets.DeleteItem(index);
    if (hadLinks) IndexConnections();  // its nets are gone: the others are numbered without gaps
    EmptyInspector();
    if (!InspectedSheet()) ForgetInspectedSheet();  // its sheet went: none that comes later is taken for it
    Log(ZO_RU("Лист: ") + Q + name + Q + ZO_RU(" удаён."), kLogInformation);
    return kSheetDeleted;
}

extern "C" int32_t OpenSheetWindow(const char* sheetName) {
    if (!sheetName) return kOpenNoSuchSheet;
    const TPathProc show = Options().ShowSchemeWindow;
    // When the host reports that it is already showing a window of that name, no lookup or
    // creation happens. Otherwise the host's create result is returned.
    if (show(sheetName) == 0) return kOpenAlreadyShown;
    const TSheetRecord* sheet = FindSheet(sheetName);
    if (!sheet) return kOpenNoSuchSheet;
    // The host reads the placement; it gets aligned copies, since the record's
    // fields are packed and the host may call back into the kernel meanwhile.
    char name[61];
    // 61 bytes are copied and the last one is forced to a terminator.
    std::memcpy(name, sheet->Name, sizeof name);
    name[60] = 0;
    int32_t rect[4] = {sheet->Left, sheet->Top, sheet->Right, sheet->Bottom};
    int32_t scroll[2] = {sheet->HScroll, sheet->VScroll};
    float scale = sheet->Scale;
    const TCreateSchemeWindowProc create = Options().CreateSchemeWindow;
    return create(name, rect, scroll, &scale);
}

extern "C" int32_t ResizeSheet(const char* sheetName, int32_t dLeft, int32_t dTop, int32_t dRight, int32_t dBottom) {
    // Resizing is refused in debug mode. Pixel deltas smaller than one cell truncate to 0 on that
    // side.
    if (State().mode == kModeDebug) return kResizeRefused;
    TSheetRecord* sheet = FindSheet(sheetName);
    if (!sheet) return kResizeRefused;
    const Move d{dLeft / kGridCell, dTop / kGridCell, dRight / kGridCell, dBottom / kGridCell};
    if (!blocksStay(*sheet, d)) return kResizeLosesBlock;
    if (!linksStay(*sheet, d)) return kResizeLosesLink;
    // Widths are summed in 64 bits so that the bounds test sees the true value. For example, Width
    // 40 with d.left -2 and d.right 5 gives 43, and the contents shift 2 cells left.
    const int64_t width = int64_t(sheet->Width) + d.left + d.right;
    const int64_t height = int64_t(sheet->Height) + d.top + d.bottom;
    // The order of the checks decides the code: a lost block is reported before a lost connection,
    // and both before the size bounds.
    if (width < kMinWidth || height < kMinHeight || width > kMaxSide || height > kMaxSide) return kResizeOutOfBounds;
    sheet->Width = uint16_t(width);
    sheet->Height = uint16_t(height);
    // Only the left and top deltas shift the contents; the right and bottom deltas change the size
    // alone.
    moveContents(*sheet, d.left, d.top);
    Log(ZO_RU("Изменение размера холста: ") + Q + nameOf(*sheet) + Q + ZO_RU("  ширина-") + std::to_string(width) +
            ZO_RU(" высота-") + std::to_string(height),
        kLogMilestone);
    // The inspector shows the sheet's selection (or the sheet) as it is now.
    ShowSelectionProperties(sheet);
    return kSheetResized;
}

extern "C" int32_t SetSheetWindow(const char* sheetName, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  int32_t hScroll, int32_t vScroll, float scale) {
    uint16_t index = 0;
    // The placement is stored as given, without checks. An unknown name and a missing record give
    // different codes.
    if (!sheetName || !State().sheets.FindName(index, sheetName)) return kWindowNoSuchSheet;
    auto* sheet = static_cast<TSheetRecord*>(State().sheets.GetItem(index));
    if (!sheet) return kWindowNoRecord;
    sheet->Left = left;
    sheet->Top = top;
    sheet->Right = right;
    sheet->Bottom = bottom;
    sheet->HScroll = hScroll;
    sheet->VScroll = vScroll;
    sheet->Scale = scale;
    return kSheetWindowStored;
}

extern "C" int32_t GetSheetCount() { return State().sheets.Count; }

extern "C" TSheetRecord* GetSheet(int32_t index) {
    // Nil for any index outside 0..Count-1.
    if (index < 0 || index >= State().sheets.Count) return nullptr;
    return static_cast<TSheetRecord*>(State().sheets.GetItem(uint16_t(index)));
}
