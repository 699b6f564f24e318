/*
 * Gives kernel editing tests a live kernel, a small block library and one-line helpers for
 * building sheets and driving the mouse. SetUp creates the kernel state, loads line types and the
 * graphic and trace libraries, and writes the library file; TearDown frees sheets and then
 * destroys the state, so the helpers only work between the two. The mouse helpers forward to
 * SheetMouseDown, SheetMouseMove and SheetMouseUp and keep the status, hint, cursor and changed
 * flag they return. Inspector callbacks record each call and keep the records shown, so a test can
 * check that those records still lie in live lists.
 */
#include "EditingFixture.h"

#include "common/Geometry.h"
#include "common/MenObj.h"
#include "common/Struct.h"
#include "kernel/BlockPrepare.h"
#include "kernel/Gesture.h"
#include "kernel/GraficServices.h"
#include "kernel/KernelLog.h"
#include "kernel/KernelRecord.h"
#include "kernel/KernelStart.h"
#include "kernel/KernelState.h"
#include "kernel/LineTypes.h"
#include "kernel/MouseEditing.h"
#include "kernel/OutsideLibraries.h"
#include "kernel/Selection.h"
#include "kernel/Sheets.h"
#include "platform/Cp1251.h"
#include "platform/KeyState.h"

#include <cstring>

using namespace zo::kernel;

namespace zo::test {

// Static because the kernel calls the inspector through plain function pointers that carry no
// fixture instance; SetUp empties them before each test.
std::vector<InspectorCall> EditingFixture::inspector;
int EditingFixture::inspectorRepaints = 0;
std::vector<TStructInstance> EditingFixture::held;

namespace {

// Read by ctrlHook, which SetUp installs as the platform's Ctrl-state hook; setCtrl sets it and
// SetUp resets it to false.
bool g_ctrl = false;
bool ctrlHook() { return g_ctrl; }

// Every field of every record held, as text.
void readHeld() {
    // Reads every field of every held record, the way a real inspector repaint would, so a record
    // that moved or was freed is touched here. Items with no struct or no data are skipped.
    for (const TStructInstance& item : EditingFixture::held) {
        const auto* s = static_cast<const TStruct*>(item.Struct);
        for (int k = 0; s && item.Data && k < s->GetItemCount(); ++k) s->GetValue(item.Data, k);
    }
}

// Logs the caption as UTF-8 (empty when null), the count and whether a change callback came. It
// then keeps copies of the items, or none when the caption or items are null or the count is not
// positive, and reads them at once.
int32_t replaceProperties(const char* caption, int32_t count, const TStructInstance* items,
                          TPropertiesChangedProc change) {
    EditingFixture::inspector.push_back({platform::cp1251ToUtf8(caption ? caption : ""), count, change != nullptr});
    EditingFixture::held.assign(items, items + (caption && items && count > 0 ? count : 0));
    readHeld();
    return 0;
}
// Drops its four trailing numbers and otherwise behaves exactly like replaceProperties.
int32_t showProperties(const char* caption, int32_t count, const TStructInstance* items, TPropertiesChangedProc change,
                       int32_t, int32_t, int32_t, int32_t) {
    return replaceProperties(caption, count, items, change);
}
// Counts the repaint and reads the held records again, as the next paint of a real inspector
// would.
void repaintInspector() {
    ++EditingFixture::inspectorRepaints;
    readHeld();
}

// True only when p points into the list's item buffer. For example, with Count 3 and ItemSize 40,
// offsets 0 to 119 from Data are inside and 120 is not; a null list or null Data gives false.
bool within(const void* p, const TMenObj* list) {
    const auto* at = static_cast<const uint8_t*>(p);
    return list && list->Data && at >= list->Data && at < list->Data + size_t(list->Count) * list->ItemSize;
}

// Written to Lib.xml in cp1251 by SetUp, and addBlock opens blocks from it by the path
// "/FBD/Test/<type>". AND has Bool pins and CNT has Int pins, so wiring one to the other is a type
// mismatch.
const char* kLibrary = R"(<?xml version="1.0" encoding="windows-1251"?>
<FBD>
  <GROUP NAME="Test">
    <BLOCK NAME="AND" IM="Логическое И">
      <IN NAME="A" TYPE="Bool" IM="вход А"/>
      <IN NAME="B" TYPE="Bool" IM="вход Б"/>
      <OUT NAME="Q" TYPE="Bool" IM="выход"/>
      <FIELD NAME="Cod" TYPE="Word" DEFAULT="1"/>
      <VAR NAME="IM" TYPE="String20" DEFAULT="и-блок"/>
    </BLOCK>
    <BLOCK NAME="CNT" IM="Счётчик">
      <IN NAME="C" TYPE="Int" IM="счёт"/>
      <OUT NAME="N" TYPE="Int" IM="число"/>
      <FIELD NAME="Cod" TYPE="Word" DEFAULT="2"/>
    </BLOCK>
    <BLOCK NAME="LONG" IM="Длинная подсказка">
      <FIELD NAME="Cod" TYPE="Word" DEFAULT="3"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
      <VAR NAME="ID" TYPE="String20" DEFAULT="01234567890123456789"/>
    </BLOCK>
    <BLOCK NAME="TAG" IM="Метка" Label="метка">
      <FIELD NAME="Cod" TYPE="Word" DEFAULT="4"/>
      <VAR NAME="Text" TYPE="String20" DEFAULT="текст"/>
    </BLOCK>
    <BLOCK NAME="NOTE" IM="Заметка">
      <VAR NAME="Text" TYPE="String20"/>
    </BLOCK>
  </GROUP>
</FBD>
)";

// The graphic library started and given the kernel's services, as KernelInit does.
void wireGrafic(TGraficOptions& g) {
    // A failed ASSERT here returns only from this helper, not from SetUp.
    ASSERT_EQ(g.GraficInit(&g), 0);
    WireGraficLibrary(g);
}

// Formats a segment as "x1,y1-x2,y2": ends (3,4) and (9,4) give "3,4-9,4", which is the form
// links() returns and the tests compare.
std::string segmentText(const TConnectionRecord& l) {
    return std::to_string(PointX(l.PointA)) + "," + std::to_string(PointY(l.PointA)) + "-" +
           std::to_string(PointX(l.PointB)) + "," + std::to_string(PointY(l.PointB));
}

}  // namespace

// The statics and the Ctrl flag are reset first so nothing from an earlier test leaks in.
void EditingFixture::SetUp() {
    inspector.clear();
    held.clear();
    inspectorRepaints = 0;
    g_ctrl = false;
    platform::setCtrlStateHook(ctrlHook);
    // The state must exist before State() and Options() are used below.
    CreateState();
    KernelState& s = State();
    s.structFolder = program_.path() + "\\Struct";
    s.structCache->ConvertOptions = ConvertOptions();
    s.convertOptions = ConvertOptions();
    FillKernelOptions(Options());
    // Routes inspector output to the recorders above in place of a real window.
    Options().Inspector.ReplaceElementProperties = replaceProperties;
    Options().Inspector.ShowElementProperties = showProperties;
    Options().Inspector.RepaintInspector = repaintInspector;
    SetLogCallback("test.log", LogRecorder::WriteProc);
    const std::string config = program_.sub("Struct/Config.xml");
    // The 12 is the cell size in pixels; the mouse helpers in the tests multiply cells by 12 for
    // the same reason.
    ASSERT_EQ(LoadLineTypes(config.c_str(), "Line_12px", "Line_12px_Mask", 12, &s.lineTypes), 0);
    CreateOutsideBindings();
    LoadGraficLibrary("\\System", nullptr, nullptr, nullptr);
    LoadTraceLibrary("System\\", nullptr);
    ASSERT_NE(GraficOptions(), nullptr);
    wireGrafic(*GraficOptions());
    ASSERT_NE(TraceOptions(), nullptr);
    // Clears any gesture and inspected sheet left over, so the first press starts fresh.
    ClearGestureState();
    ForgetInspectedSheet();
    libraryPath_ = program_.sub("Lib.xml");
    writeBytes(libraryPath_, cp(kLibrary));
}

// Each sheet's contents are freed before the list is cleared, and everything goes before
// DestroyState, which owns the lists.
void EditingFixture::TearDown() {
    TMenObj& sheets = State().sheets;
    for (uint16_t i = 0; i < sheets.Count; ++i) FreeSheetContents(*static_cast<TSheetRecord*>(sheets.GetItem(i)));
    sheets.Clear();
    ClearLineTypes(&State().lineTypes);
    ClearGestureState();
    ForgetInspectedSheet();
    DestroyOutsideBindings(nullptr);
    DestroyState();
    platform::setCtrlStateHook(nullptr);
}

// Fills a local record with fresh Blocks and Links lists and adds it. It returns the sheet found
// by name rather than the local r.
TSheetRecord* EditingFixture::addSheet(const std::string& name, uint16_t width, uint16_t height) {
    TSheetRecord r{};
    std::strncpy(r.Name, name.c_str(), 60);
    r.Width = width;
    r.Height = height;
    r.Blocks = new TMenObj;
    r.Blocks->SetItemSize(kBlockItemSize);
    r.Links = new TMenObj;
    r.Links->SetItemSize(kConnectionItemSize);
    State().sheets.AddItem(&r);
    return sheet(name);
}

TSheetRecord* EditingFixture::sheet(const std::string& name) { return FindSheet(name.c_str()); }

// The sheet must exist, since s is not checked. Blocks are released one by one before their list
// is cleared; links are plain records and are just cleared.
void EditingFixture::clearSheet(const std::string& name) {
    TSheetRecord* s = sheet(name);
    for (uint16_t i = 0; i < s->Blocks->Count; ++i) ReleaseBlock(static_cast<TBlockRecord*>(s->Blocks->GetItem(i)));
    s->Blocks->Clear();
    s->Links->Clear();
}

// PrepareBlock sizes the block from its description. A turn sets the "Turn" display field and
// redraws, so the width and height are measured after turning. The block then keeps its size and
// moves to left and top. The name counts from one, so the third block is "AND 3"; the result is
// the block's index.
int EditingFixture::addBlock(const std::string& sheetName, const std::string& type, int32_t left, int32_t top,
                             int turn) {
    TBlockRecord b{};
    const std::string path = libraryPath_ + "/FBD/Test/" + type;
    std::strncpy(b.DescriptionPath, path.c_str(), 260);
    EXPECT_EQ(PrepareBlock(&b), 0) << path;
    if (turn != 0) {
        auto* display = static_cast<TStruct*>(b.Display.Struct);
        int16_t index = -1;
        EXPECT_TRUE(display->FindItem("Turn", index));
        EXPECT_EQ(display->SetValue(b.Display.Data, index, std::to_string(turn).c_str()), 0);
        EXPECT_EQ(RedrawBlockPicture(&b), 0);
    }
    const int32_t w = b.Right - b.Left, h = b.Bottom - b.Top;
    b.Left = left;
    b.Top = top;
    b.Right = left + w;
    b.Bottom = top + h;
    TSheetRecord* s = sheet(sheetName);
    const std::string name = type + " " + std::to_string(s->Blocks->Count + 1);
    std::memset(b.Name, 0, sizeof b.Name);
    std::strncpy(b.Name, name.c_str(), 60);
    s->Blocks->AddItem(&b);
    return s->Blocks->Count - 1;
}

TBlockRecord* EditingFixture::block(const std::string& sheetName, int index) {
    return static_cast<TBlockRecord*>(sheet(sheetName)->Blocks->GetItem(uint16_t(index)));
}

// Scans all pins and the last pin with that name wins. The cell is the block origin plus the pin
// offset; when no pin matches, x stays -1 and the assertion fails.
void EditingFixture::pinCell(const std::string& sheetName, int index, const std::string& pinName, int32_t& x,
                             int32_t& y) {
    x = y = -1;
    const TBlockRecord* b = block(sheetName, index);
    const auto* s = static_cast<const TStruct*>(b->Block.Struct);
    for (uint16_t i = 0; i < b->Pins->Count; ++i) {
        TPinRecord p;
        std::memcpy(&p, b->Pins->GetItem(i), sizeof p);
        if (s->GetItemName(p.FieldIndex) == pinName) {
            x = b->Left + p.X;
            y = b->Top + p.Y;
        }
    }
    ASSERT_GE(x, 0) << "no pin " << pinName;
}

// Stores the ends exactly as given, even reversed or askew, with -1 for net, chain and line type,
// as unprepared file data would have them.
void EditingFixture::addLink(const std::string& sheetName, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TConnectionRecord l{};
    l.PointA = PackPoint(uint32_t(x1), uint32_t(y1));
    l.PointB = PackPoint(uint32_t(x2), uint32_t(y2));
    l.NetIndex = -1;
    l.Chain = -1;
    l.LineType = -1;
    sheet(sheetName)->Links->AddItem(&l);
}

std::vector<std::string> EditingFixture::links(const std::string& sheetName) {
    std::vector<std::string> out;
    const TMenObj* list = sheet(sheetName)->Links;
    for (uint16_t i = 0; i < list->Count; ++i) out.push_back(segmentText(link(sheetName, i)));
    return out;
}

// Returns a copy, so it stays valid after later edits reallocate the list.
TConnectionRecord EditingFixture::link(const std::string& sheetName, int index) {
    TConnectionRecord l;
    std::memcpy(&l, sheet(sheetName)->Links->GetItem(uint16_t(index)), sizeof l);
    return l;
}

// The status is prefilled with "junk" and changed_ with 7, so a test can tell whether the kernel
// wrote them.
int32_t EditingFixture::down(const std::string& sheetName, int32_t x, int32_t y, uint8_t button) {
    char status[261] = "junk";
    changed_ = 7;
    const int32_t r = SheetMouseDown(sheetName.c_str(), x, y, button, status, &changed_);
    status_ = platform::cp1251ToUtf8(status);
    return r;
}

// Also keeps the hint and cursor, which only a move reports.
int32_t EditingFixture::move(const std::string& sheetName, int32_t x, int32_t y) {
    char status[261] = "junk", hint[261] = "junk";
    changed_ = 7;
    const int32_t r = SheetMouseMove(sheetName.c_str(), x, y, status, hint, &cursor_, &changed_);
    status_ = platform::cp1251ToUtf8(status);
    hint_ = platform::cp1251ToUtf8(hint);
    return r;
}

int32_t EditingFixture::up(const std::string& sheetName, int32_t x, int32_t y, uint8_t button) {
    char status[261] = "junk";
    changed_ = 7;
    const int32_t r = SheetMouseUp(sheetName.c_str(), x, y, button, status, &changed_);
    status_ = platform::cp1251ToUtf8(status);
    return r;
}

void EditingFixture::setCtrl(bool down) { g_ctrl = down; }

// Each held record must lie inside the sheet list, inside some sheet's Blocks or Links buffer, or
// be a block's Block or Display data. Any miss gives false, and an empty hold gives true.
bool EditingFixture::inspectorHoldsLiveRecords() {
    const TMenObj& sheets = State().sheets;
    for (const TStructInstance& item : held) {
        bool live = within(item.Data, &sheets);
        for (uint16_t s = 0; !live && s < sheets.Count; ++s) {
            const auto* sheet = static_cast<const TSheetRecord*>(sheets.GetItem(s));
            live = within(item.Data, sheet->Blocks) || within(item.Data, sheet->Links);
            for (uint16_t b = 0; !live && sheet->Blocks && b < sheet->Blocks->Count; ++b) {
                const auto* block = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(b));
                live = item.Data == block->Block.Data || item.Data == block->Display.Data;
            }
        }
        if (!live) return false;
    }
    return true;
}

}  // namespace zo::test
