/*
 * Lays connections on a sheet and edits its link list. Two gestures share Gesture(): LayingDown
 * records the start cell and sheet name, StraightMove or RoutedMove redraw the preview in
 * State().layingLink on each move, and StraightUp or RoutedUp clear the preview and, when the end
 * cell is accepted, split existing links at the new ends, append the new segments and call
 * MergeLinks. Routed laying first checks both ends with refusal(), then feeds the routing library
 * the sheet size, links and blocks as obstacles, and the two points, and reads back its segments.
 * RoutedMove caches its last search in g_memo, which LayingDown and RoutedUp invalidate.
 */
#include "kernel/Connections.h"

#include "common/Geometry.h"
#include "common/MenObj.h"
#include "common/Struct.h"
#include "kernel/ConnectionIndex.h"
#include "kernel/Gesture.h"
#include "kernel/KernelLog.h"
#include "kernel/KernelState.h"
#include "kernel/LinkMerge.h"
#include "kernel/OutsideLibraries.h"
#include "kernel/Selection.h"
#include "kernel/SheetIndex.h"
#include "platform/Cp1251.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace zo::kernel {

namespace {

// Items of sheet->Links are read as TConnectionRecord; callers keep i below Links->Count.
TConnectionRecord* linkAt(const TSheetRecord* sheet, uint16_t i) {
    return static_cast<TConnectionRecord*>(sheet->Links->GetItem(i));
}

bool hasLinks(const TSheetRecord* sheet) { return sheet && sheet->Links; }

// Orders two packed points by X, then by Y: (5,2) and (3,7) become a=(3,7), b=(5,2); (4,9) and
// (4,1) become a=(4,1), b=(4,9). Links and route segments are stored in this order, so one segment
// has one form.
void sortPoints(uint32_t& a, uint32_t& b) {
    if (PointX(b) < PointX(a) || (PointX(b) == PointX(a) && PointY(b) < PointY(a))) std::swap(a, b);
}

// Width and Height are exclusive bounds: on a sheet 10 cells wide X runs 0 to 9. Taking int64_t
// lets a negative value such as Left - 3 fail the test instead of wrapping.
bool insideSheet(const TSheetRecord* sheet, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < sheet->Width && y < sheet->Height;
}
bool insideSheet(const TSheetRecord* sheet, uint32_t p) { return insideSheet(sheet, PointX(p), PointY(p)); }

// A null item never matches, so a missing pin field counts as no kind.
bool isKind(const TStructItem* item, const char* kind) { return item && std::strcmp(item->Kind, kind) == 0; }

// What lies at one end of a connection being laid.
struct End {
    // What HitCell found at the end cell; the code treats a negative block, pin or link index as
    // nothing hit.
    THit hit;
    // A block hit with no pin means the cell lies in the block's body, which no connection may
    // cross.
    bool onBlockBody() const { return hit.block >= 0 && hit.pin < 0; }
    // The pin is hit and a link is already attached to it.
    bool pinTaken() const { return hit.pin >= 0 && hit.link >= 0; }
    // An output is either a pin field of kind OUT or, when the end lies on a link, the pin item
    // that link is bound to.
    bool output() const {
        return isKind(hit.PinField(), "OUT") || (hit.link >= 0 && isKind(hit.PinItem(), "OUT"));
    }
    // The data type of the pin, or of the pin bound to the connection; empty for none.
    std::string type() const {
        if (const TStructItem* f = hit.PinField()) return f->TypeName;
        if (hit.link >= 0)
            if (const TStructItem* f = hit.PinItem()) return f->TypeName;
        return {};
    }
};

// Null allows the connection; otherwise the message of the first check that fails, in this order:
// block body, taken pin, same net, two outputs, differing types. Types are compared only when both
// ends have one, so an end on an empty cell or an untyped pin accepts any type.
const char* refusal(const End& s, const End& e) {
    if (s.onBlockBody() || e.onBlockBody()) return RefusalThroughBlock();
    if (s.pinTaken() || e.pinTaken()) return RefusalPinTaken();
    // Both ends on links of the same net would join that net to itself.
    if (s.hit.link >= 0 && e.hit.link >= 0 && s.hit.Link()->NetIndex == e.hit.Link()->NetIndex)
        return RefusalSameNet();
    if (s.output() && e.output()) return RefusalTwoOutputs();
    const std::string ts = s.type(), te = e.type();
    if (!ts.empty() && !te.empty() && ts != te) return RefusalTypes();
    return nullptr;
}

// Number of items of the given kind in s; 0 for a null struct.
int countKind(const TStruct* s, const char* kind) {
    int n = 0;
    for (int k = 0; s && k < s->GetItemCount(); ++k) n += isKind(s->GetItem(k), kind);
    return n;
}

// Weighted cells beside a block's pin sides, so that routes keep off them.
void markBlockSides(const TTraceOptions& t, const TSheetRecord* sheet, const TBlockRecord* block) {
    const auto* s = static_cast<const TStruct*>(block->Block.Struct);
    const zo::TMenObj* pins = block->Pins;
    std::string turnText;
    // Nothing is marked for a block without pins or without a displayed Turn value.
    if (!pins || pins->Count == 0 || !DisplayValue(block, "Turn", turnText)) return;
    // Only the low byte of the parsed Turn counts; atoi gives 0 for text that is not a number,
    // which takes the turn-0 branch.
    const int turn = std::atoi(turnText.c_str()) & 0xFF;
    const bool ins = countKind(s, "IN") > 0, outs = countKind(s, "OUT") > 0;
    int dL = 1, dR = 1;
    // With turn 0, IN pins widen the left margin to 3 and OUT pins the right; turn 2 swaps the
    // sides; any other turn keeps a margin of 1 on both.
    if (turn == 0) {
        if (ins) dL = 3;
        if (outs) dR = 3;
    } else if (turn == 2) {
        if (ins) dR = 3;
        if (outs) dL = 3;
    }
    // Signed 64-bit so a block at Left 0 gives -1 or -3, which insideSheet rejects rather than
    // wrapping to a large cell.
    const int64_t left = int64_t(block->Left) - dL, right = int64_t(block->Right) + dR;
    for (int64_t y = block->Top; y <= block->Bottom; ++y) {
        for (int k = 1; k <= dL; ++k)
            if (insideSheet(sheet, left, y)) t.MarkCell(PackPoint(uint32_t(left), uint32_t(y)), uint32_t(k + 2));
        for (int k = 1; k <= dR; ++k)
            if (insideSheet(sheet, right, y)) t.MarkCell(PackPoint(uint32_t(right), uint32_t(y)), uint32_t(k + 2));
    }
}

// Passes every link as a line and every block that has a Cod item as a rectangle, plus weighted
// cells at its sides. The sheet size must already be set in the library.
void addObstacles(const TTraceOptions& t, const TSheetRecord* sheet) {
    for (uint16_t i = 0; i < sheet->Links->Count; ++i) {
        uint32_t a = linkAt(sheet, i)->PointA, b = linkAt(sheet, i)->PointB;
        sortPoints(a, b);
        // A link with either end off the sheet is not passed as an obstacle.
        if (insideSheet(sheet, a) && insideSheet(sheet, b)) t.AddLineObstacle(a, b);
    }
    for (uint16_t i = 0; sheet->Blocks && i < sheet->Blocks->Count; ++i) {
        const auto* block = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(i));
        const auto* s = static_cast<const TStruct*>(block->Block.Struct);
        int16_t cod = -1;
        // Blocks without a struct or without a Cod item get neither side marks nor a rectangle, so
        // routes may cross them.
        if (!s || !s->FindItem("Cod", cod)) continue;
        markBlockSides(t, sheet, block);
        TZoRect r;
        // The rectangle is normalised, then clamped to the sheet: a block spanning X 5 to 12 on a
        // sheet 10 wide is passed as X 5 to 9.
        NormalizeRect(TZoRect{block->Left, block->Top, block->Right, block->Bottom}, r);
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min<int32_t>(r.right, sheet->Width - 1);
        r.bottom = std::min<int32_t>(r.bottom, sheet->Height - 1);
        // A block wholly off the sheet ends with left above right or top above bottom after
        // clamping and is skipped.
        if (r.left <= r.right && r.top <= r.bottom)
            t.AddBlockObstacle(PackPoint(uint32_t(r.left), uint32_t(r.top)),
                               PackPoint(uint32_t(r.right), uint32_t(r.bottom)));
    }
}

// The segments of the route the routing library holds, checked: every point
// inside the sheet, every segment along X or along Y. False when any is not.
bool routeSegments(const TSheetRecord* sheet, std::vector<TConnectionRecord>& out) {
    // Cleared first so segments of an earlier route never precede these; on failure out may still
    // hold the segments read before the bad one.
    out.clear();
    const TTraceOptions* t = TraceOptions();
    if (!t || !t->GetRoutePointCount || !t->GetRoutePoint) return false;
    // The count is taken modulo 65536.
    const int32_t count = t->GetRoutePointCount() & 0xFFFF;
    for (int32_t i = 0; i < count; ++i) {
        const TTraceSegment* s = t->GetRoutePoint(i);
        if (!s) return false;
        TTraceSegment seg;
        std::memcpy(&seg, s, sizeof seg);
        uint32_t a = seg.PointA, b = seg.PointB;
        sortPoints(a, b);
        // One segment off the sheet or on neither axis rejects the whole route.
        if (!insideSheet(sheet, a) || !insideSheet(sheet, b) || SegmentDirection(TZoSegment{a, b}) == kSegmentNone)
            return false;
        TConnectionRecord item{};
        item.PointA = a;
        item.PointB = b;
        out.push_back(item);
    }
    return true;
}

// The straight segment between the two cells: (min X, min Y) to (max X, max Y).
TZoSegment straightSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Taking min and max per axis orders the ends: a drag from (7,4) to (2,4) gives (2,4)-(7,4). A
    // diagonal drag such as (2,1) to (7,4) gives a segment on neither axis, which validSegment
    // rejects.
    return TZoSegment{PackPoint(uint32_t(std::min(x1, x2)), uint32_t(std::min(y1, y2))),
                      PackPoint(uint32_t(std::max(x1, x2)), uint32_t(std::max(y1, y2)))};
}

bool validSegment(const TZoSegment& s) { return SegmentDirection(s) != kSegmentNone; }

void previewOne(const TZoSegment& s) {
    TConnectionRecord item{};
    item.PointA = s.first;
    item.PointB = s.second;
    // The segment goes into the preview list, not into the sheet.
    State().layingLink.AddItem(&item);
}

// The last route asked for while moving: the same cells give the same answer,
// so a pointer move within one cell does not search again.
struct RouteMemo {
    // False until a search is stored; LayingDown and RoutedUp set it back to false.
    bool valid = false;
    const TSheetRecord* sheet = nullptr;
    // The sheet's Links list pointer at search time; a different pointer forces a new search.
    const TMenObj* links = nullptr;
    uint32_t start = 0, end = 0;
    // Return of RouteConnection, or -1 when the cell was off the sheet or the segments failed the
    // check; only 0 means segments holds the route.
    int result = 0;
    std::string message;
    std::vector<TConnectionRecord> segments;
};
RouteMemo g_memo;

}  // namespace

// The messages refusal() returns and RouteConnection copies into the caller's buffer.
const char* RefusalThroughBlock() { return ZO_RU("Невозможно проложить линию через FBD блок").c_str(); }
const char* RefusalPinTaken() { return ZO_RU("Вывод FBD блока уже соеденен").c_str(); }
const char* RefusalSameNet() { return ZO_RU("Соеденение одной и тойже линии").c_str(); }
const char* RefusalTwoOutputs() { return ZO_RU("Обьеденение выводов FBD блоков").c_str(); }
const char* RefusalTypes() { return ZO_RU("Несоответствие типов").c_str(); }

// Copies at most 260 bytes and a terminator, so buffer must hold 261 bytes, as the message arrays
// here do; longer text is cut, and a null buffer is ignored.
void CopyText(char* buffer, const std::string& text) {
    if (!buffer) return;
    const size_t n = std::min<size_t>(text.size(), 260);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// Returns -1 when start equals end, the sheet lacks a links or blocks list, or the routing library
// lacks a needed function; -2 with the refusal copied into message; otherwise FindRoute's result.
// Callers read the route with routeSegments only after a 0.
int RouteConnection(TSheetRecord* sheet, uint32_t start, uint32_t end, char* message) {
    if (start == end || !hasLinks(sheet) || !sheet->Blocks) return -1;
    const End s{HitCell(sheet, PointX(start), PointY(start))};
    const End e{HitCell(sheet, PointX(end), PointY(end))};
    if (const char* reason = refusal(s, e)) {
        CopyText(message, reason);
        return -2;
    }
    const TTraceOptions* t = TraceOptions();
    // Every function is checked before the first call, so the library is never given half a setup.
    if (!t || !t->SetSheetSize || !t->AddBlockObstacle || !t->AddLineObstacle || !t->SetStartPoint ||
        !t->SetEndPoint || !t->MarkCell || !t->FindRoute)
        return -1;
    // Size first, then obstacles, then the two ends, then the search.
    t->SetSheetSize(sheet->Width, sheet->Height);
    addObstacles(*t, sheet);
    t->SetStartPoint(start);
    t->SetEndPoint(end);
    return t->FindRoute();
}

// Scans from the last link down and splits the first whose ordered segment contains point; both
// pieces keep the other fields. For a link (2,5)-(8,5) and point (4,5), item i becomes (4,5)-(8,5)
// and item i+1 (2,5)-(4,5). Returns 0 on a split, -1 when no link holds the point or the insert
// fails.
int SplitLinkAt(TSheetRecord* sheet, uint32_t point) {
    if (!hasLinks(sheet)) return -1;
    for (int32_t i = int32_t(sheet->Links->Count) - 1; i >= 0; --i) {
        TConnectionRecord old = *linkAt(sheet, uint16_t(i));
        uint32_t a = old.PointA, b = old.PointB;
        sortPoints(a, b);
        if (!PointOnSegment(TZoSegment{a, b}, point)) continue;
        TConnectionRecord second = old;
        second.PointA = point;
        second.PointB = b;
        if (!sheet->Links->InsertItem(uint16_t(i), &second)) return -1;
        // The insert moved the old record to i+1; it is fetched again there.
        TConnectionRecord* first = linkAt(sheet, uint16_t(i + 1));
        first->PointA = a;
        first->PointB = point;
        MarkSheetsChanged();
        return 0;
    }
    return -1;
}

// A link with both ends at point counts twice; 0 without a links list.
int CountLinkEnds(const TSheetRecord* sheet, uint32_t point) {
    if (!hasLinks(sheet)) return 0;
    int n = 0;
    for (uint16_t i = 0; i < sheet->Links->Count; ++i) {
        const TConnectionRecord* l = linkAt(sheet, i);
        n += (l->PointA == point) + (l->PointB == point);
    }
    return n;
}

// Tests links first to last, clamped to the list; an empty range gives false. While this sheet is
// being dragged, selected links are tested at their shifted position.
bool IsLinkEndInRange(const TSheetRecord* sheet, uint32_t point, int32_t first, int32_t last) {
    if (!hasLinks(sheet)) return false;
    int32_t dx = 0, dy = 0;
    const bool dragging = DragOffsetOn(sheet->Name, dx, dy);
    first = std::max(first, 0);
    last = std::min<int32_t>(last, int32_t(sheet->Links->Count) - 1);
    for (int32_t i = first; i <= last; ++i) {
        const TConnectionRecord* l = linkAt(sheet, uint16_t(i));
        uint32_t a = l->PointA, b = l->PointB;
        if (dragging && l->Selected) MoveSegment(TZoSegment{a, b}, dx, dy, a, b);
        if (a == point || b == point) return true;
    }
    return false;
}

// Chain of the first link of the net found, sheet by sheet in list order; 65535 when no link
// carries that net.
int32_t GetConnectionState(int32_t net) {
    const TMenObj& sheets = State().sheets;
    for (uint16_t s = 0; s < sheets.Count; ++s) {
        const auto* sheet = static_cast<const TSheetRecord*>(sheets.GetItem(s));
        for (uint16_t i = 0; hasLinks(sheet) && i < sheet->Links->Count; ++i)
            if (linkAt(sheet, i)->NetIndex == net) return linkAt(sheet, i)->Chain;
    }
    return 65535;
}

// Sets Chain on every link of the net on every sheet, truncated to 16 bits.
void SetConnectionState(int32_t net, int32_t value) {
    const TMenObj& sheets = State().sheets;
    for (uint16_t s = 0; s < sheets.Count; ++s) {
        const auto* sheet = static_cast<const TSheetRecord*>(sheets.GetItem(s));
        for (uint16_t i = 0; hasLinks(sheet) && i < sheet->Links->Count; ++i)
            if (linkAt(sheet, i)->NetIndex == net) linkAt(sheet, i)->Chain = int16_t(value);
    }
}

// Adds one link with ordered ends and -1 for NetIndex, Chain and LineType; false without a links
// list or when AddItem returns 0. The sheets are marked changed before the add, even if it fails.
bool AppendLink(TSheetRecord* sheet, uint32_t a, uint32_t b) {
    if (!hasLinks(sheet)) return false;
    sortPoints(a, b);
    TConnectionRecord item{};
    item.PointA = a;
    item.PointB = b;
    item.NetIndex = -1;
    item.Chain = -1;
    item.LineType = -1;
    MarkSheetsChanged();
    return sheet->Links->AddItem(&item) != 0;
}

// Starts a gesture only on a cell inside the sheet; the sheet name is kept to 60 characters.
void LayingDown(const char* sheetName, const TSheetRecord* sheet, int32_t cellX, int32_t cellY) {
    if (!insideSheet(sheet, cellX, cellY)) return;
    TGesture& g = Gesture();
    g.downX = cellX;
    g.downY = cellY;
    CopyText(g.downSheet, std::string(sheetName).substr(0, 60));
    g.layingLine = 1;
    // The next RoutedMove searches again instead of reusing a route from an earlier gesture.
    g_memo.valid = false;
}

void StraightMove(const char* sheetName, const TSheetRecord* sheet, int32_t cellX, int32_t cellY, uint8_t& changed) {
    TGesture& g = Gesture();
    // A move off the sheet or onto another sheet changes nothing and keeps the last preview.
    if (!insideSheet(sheet, cellX, cellY) || !SameSheetName(sheetName, g.downSheet)) return;
    g.currentX = cellX;
    g.currentY = cellY;
    State().layingLink.Clear();
    const TZoSegment s = straightSegment(g.downX, g.downY, cellX, cellY);
    // Only a segment along one axis is previewed; changed is set even when the preview stays
    // empty.
    if (validSegment(s)) previewOne(s);
    changed = 1;
}

// Ends the gesture on every path: selection at the up point, laying flag off, preview cleared,
// changed set. Returns kPointerRefused when the up cell is off the sheet, on another sheet, or not
// on one axis with the down cell.
int StraightUp(const char* sheetName, TSheetRecord* sheet, int32_t x, int32_t y, uint8_t& changed) {
    TGesture& g = Gesture();
    // x and y are pixels; integer division gives the cell.
    const int32_t cellX = x / kCellPixels, cellY = y / kCellPixels;
    const bool sameSheet = SameSheetName(sheetName, g.downSheet);
    SelectInRect(sheet, TZoRect{x, y, x, y});
    g.layingLine = 0;
    State().layingLink.Clear();
    changed = 1;
    if (!insideSheet(sheet, cellX, cellY) || !sameSheet) return kPointerRefused;
    g.currentX = cellX;
    g.currentY = cellY;
    const TZoSegment s = straightSegment(g.downX, g.downY, cellX, cellY);
    if (!validSegment(s)) return kPointerRefused;
    Log(ZO_RU("Добавляем соединение  ") + sheet->Name + ZO_RU(" позиция-(") + std::to_string(PointX(s.first)) +
            " ," + std::to_string(PointY(s.first)) + " ," + std::to_string(PointX(s.second)) + " ," +
            std::to_string(PointY(s.second)) + ")",
        kLogInformation);
    // Existing links are split at both new ends before the append, so the new link meets them at
    // link ends; MergeLinks then runs on the result.
    SplitLinkAt(sheet, s.first);
    SplitLinkAt(sheet, s.second);
    AppendLink(sheet, s.first, s.second);
    MergeLinks(sheet);
    RepaintInspector();
    return kPointerDone;
}

void RoutedMove(const char* sheetName, TSheetRecord* sheet, int32_t cellX, int32_t cellY, char* hint,
                int16_t& cursor, uint8_t& changed) {
    TGesture& g = Gesture();
    // Cleared and flagged before any check, so a move onto another sheet leaves no preview.
    State().layingLink.Clear();
    changed = 1;
    if (!SameSheetName(sheetName, g.downSheet)) return;
    const uint32_t start = PackPoint(uint32_t(g.downX), uint32_t(g.downY));
    const uint32_t end = PackPoint(uint32_t(cellX), uint32_t(cellY));
    RouteMemo& m = g_memo;
    // A new search only when the sheet, its Links list, the start or the end differs from the
    // stored one; a move within one cell reuses the result.
    if (!(m.valid && m.sheet == sheet && m.links == sheet->Links && m.start == start && m.end == end)) {
        m = RouteMemo{};
        char message[261] = {};
        // A cell off the sheet stores -1 with an empty message, without searching.
        m.result = insideSheet(sheet, cellX, cellY) ? RouteConnection(sheet, start, end, message) : -1;
        m.message = message;
        if (m.result == 0 && !routeSegments(sheet, m.segments)) m.result = -1;
        m.valid = true;
        m.sheet = sheet;
        m.links = sheet->Links;
        m.start = start;
        m.end = end;
    }
    // A failed search puts its message in hint, sets cursor to -18 and shows no preview.
    if (m.result != 0) {
        CopyText(hint, m.message);
        cursor = -18;
        return;
    }
    for (const TConnectionRecord& s : m.segments) State().layingLink.AddItem(&s);
}

// Ends the routed gesture on every path and always returns kPointerDone; the route is searched
// again here rather than taken from g_memo.
int RoutedUp(const char* sheetName, TSheetRecord* sheet, int32_t x, int32_t y, uint8_t& changed) {
    TGesture& g = Gesture();
    const int32_t cellX = x / kCellPixels, cellY = y / kCellPixels;
    const bool sameSheet = SameSheetName(sheetName, g.downSheet);
    SelectInRect(sheet, TZoRect{x, y, x, y});
    g.currentX = cellX;
    g.currentY = cellY;
    std::memset(g.downSheet, 0, sizeof g.downSheet);
    g.layingLine = 0;
    g_memo.valid = false;
    State().layingLink.Clear();
    changed = 1;
    if (sameSheet && insideSheet(sheet, cellX, cellY)) {
        const uint32_t start = PackPoint(uint32_t(g.downX), uint32_t(g.downY));
        const uint32_t end = PackPoint(uint32_t(cellX), uint32_t(cellY));
        if (const TTraceOptions* t = TraceOptions(); t && t->SetEndPoint) t->SetEndPoint(end);
        char message[261] = {};
        std::vector<TConnectionRecord> segments;
        // Committed only if the search returns 0 and every segment passes the check. Segments are
        // appended first, then existing links are split at the start and end, then merged.
        if (RouteConnection(sheet, start, end, message) == 0 && routeSegments(sheet, segments)) {
            for (const TConnectionRecord& s : segments) AppendLink(sheet, s.PointA, s.PointB);
            SplitLinkAt(sheet, start);
            SplitLinkAt(sheet, end);
            MergeLinks(sheet);
        } else if (message[0]) {
            Log(message, kLogWarning);
        }
    }
    RepaintInspector();
    return kPointerDone;
}

}  // namespace zo::kernel
