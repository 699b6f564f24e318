// Sequences of editing calls through the kernel record on an example project:
// pointer gestures with Ctrl, keys and the clipboard, drops of library blocks,
// mode switches, sheets added, renamed and deleted, values typed into the
// inspector, the project tree, painting, resizing and the configuration file.
// The host plays the program's windows: its inspector and project tree read
// every field of what they are handed at each callback and after each call, as
// the program's do when they paint. After the sequence the project is saved,
// opened again and compared with the model it was saved from.
//
// Input: byte 0 picks the example project; then one operation a byte, each
// followed by the bytes of its arguments (missing bytes read as 0).

#include "common/MenObj.h"
#include "common/StringList.h"
#include "common/Struct.h"
#include "common/abi/BlockRecord.h"
#include "common/abi/ConnectionRecord.h"
#include "common/abi/DragObject.h"
#include "common/abi/KernelOptions.h"
#include "common/abi/KeyCodes.h"
#include "common/abi/ProjectTreeHost.h"
#include "common/abi/SheetRecord.h"
#include "kernel/KernelState.h"
#include "platform/KeyState.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zo;
using namespace zo::fuzz;

namespace fs = std::filesystem;

namespace {

// Every kernel call and host callback goes through this options table.
TKernelOptions& K() { return kernel::Options(); }

// ---- the input ----------------------------------------------------------------------------------

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    // Reading past the end gives 0, so a short input still runs its last operation with zero
    // arguments.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
    // Up to max bytes, as many as the first byte says: Windows-1251 letters,
    // digits and signs (control characters and the one byte Windows-1251
    // leaves undefined become blanks).
    std::string Text(size_t max) {
        // The length byte is taken modulo max+1 and cut to the bytes left: with max 24, a byte of
        // 30 gives 30 % 25 = 5 bytes.
        const size_t n = std::min<size_t>(Byte() % (max + 1), size_ - std::min(at_, size_));
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        for (char& c : s)
            if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F || uint8_t(c) == 0x98) c = ' ';
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// ---- the host's windows -------------------------------------------------------------------------

std::set<std::string> g_windows;
// The Ctrl state the kernel reads through setCtrlStateHook. pointer and gesture set it, and run
// resets it at the end.
bool g_ctrl = false;
bool ctrlHeld() { return g_ctrl; }

// Only the name is recorded; the placement arguments are ignored.
int32_t createWindow(const char* name, int32_t*, int32_t*, float*) {
    g_windows.insert(name);
    return 0;
}
// Unknown names give -1, here and in close and rename.
int32_t showWindow(const char* name) { return g_windows.count(name) ? 0 : -1; }
int32_t closeWindow(const char* name) { return g_windows.erase(name) ? 0 : -1; }
int32_t closeAllWindows() {
    g_windows.clear();
    return 0;
}
int32_t renameWindow(const char* oldName, const char* newName) {
    if (!g_windows.erase(oldName)) return -1;
    g_windows.insert(newName);
    return 0;
}
// The window's placement goes into the sheet record, as the scheme window stores it.
int32_t storeWindowState(const char* name) {
    const std::string copy = name;
    // Every stored window gets the same placement and a scale of 1.0.
    return K().SetSheetWindow(copy.c_str(), 0, 0, 640, 360, 12, 24, 1.0f);
}
// Returns the text's length, or 0 for a null text.
int32_t statusText(int32_t, const char* text) { return text ? int32_t(std::strlen(text)) : 0; }
void nothing() {}

// ---- the inspector: every field of every record it holds read at each callback ------------------

struct Shown {
    std::string caption;
    std::vector<TStructInstance> items;
    TPropertiesChangedProc change = nullptr;
};
// ReplaceElementProperties fills g_docked and ShowElementProperties fills g_floating.
Shown g_docked, g_floating;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Joins every text an accessor returns, so each accessor runs on every record. The inner loop
// stops at 65536 because the item index is 16 bits.
void readRecords(const Shown& shown) {
    const TInspectorRecord& r = K().Inspector;
    const TStructAccess& a = r.StructAccess;
    std::string all = shown.caption;
    for (const TStructInstance& item : shown.items) {
        all += text(r.GetStructPath(&item)) + text(a.GetStructName(&item)) + text(a.GetStructCaption(&item));
        const int32_t count = a.GetStructItemCount(&item);
        // The size is only read, never kept.
        a.GetStructSize(&item);
        for (int32_t k = 0; k < count && k < 65536; ++k) {
            const auto i = uint16_t(k);
            all += text(a.GetStructItemType(&item, i)) + text(a.GetStructItemName(&item, i)) +
                   text(a.GetStructItemCaption(&item, i)) + text(a.GetStructItemKind(&item, i)) +
                   text(a.GetStructItemList(&item, i)) + text(a.GetStructItemDefault(&item, i)) +
                   text(a.GetStructItemValue(&item, i));
        }
    }
    // The joined text must stay under 1 GiB.
    ZO_FUZZ_CHECK(all.size() < (size_t(1) << 30), "the inspector's texts");
}

void readInspectors() {
    readRecords(g_docked);
    readRecords(g_floating);
}

int32_t replaceProperties(const char* caption, int32_t count, const TStructInstance* items,
                          TPropertiesChangedProc change) {
    // The reset comes first, so a rejected call leaves the docked inspector empty, or holding only
    // the caption.
    g_docked = Shown{};
    if (!caption) return -2;
    g_docked.caption = caption;
    if (count <= 0 || !items) return -3;
    g_docked.items.assign(items, items + count);
    g_docked.change = change;
    readRecords(g_docked);
    return 0;
}

int32_t showProperties(const char* caption, int32_t count, const TStructInstance* items,
                       TPropertiesChangedProc change, int32_t, int32_t, int32_t, int32_t) {
    if (!caption) return -1;
    if (count <= 0 || !items) return -2;
    g_floating = Shown{caption, std::vector<TStructInstance>(items, items + count), change};
    readRecords(g_floating);
    return 0;
}

void repaintInspector() { readInspectors(); }

// ---- the project tree, read at each change ------------------------------------------------------

struct Node {
    std::string text;
    uint32_t data = 0;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};
std::vector<std::unique_ptr<Node>> g_roots;

std::vector<std::unique_ptr<Node>>& siblingsOf(Node* node) { return node->parent ? node->parent->children : g_roots; }

// Returns the node following the given one in the list, or null when it is last or absent.
TProjectTreeNode after(std::vector<std::unique_ptr<Node>>& list, Node* node) {
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].get() == node) return list[i + 1].get();
    return nullptr;
}

TProjectTreeNode firstNode(TProjectTreeHost*) { return g_roots.empty() ? nullptr : g_roots.front().get(); }
TProjectTreeNode nextSibling(TProjectTreeHost*, TProjectTreeNode node) {
    auto* n = static_cast<Node*>(node);
    return after(siblingsOf(n), n);
}
TProjectTreeNode firstChild(TProjectTreeHost*, TProjectTreeNode node) {
    auto* n = static_cast<Node*>(node);
    return n->children.empty() ? nullptr : n->children.front().get();
}
// A new node is appended to the end of its parent's children, or to the roots when the parent is
// null.
TProjectTreeNode addNode(TProjectTreeHost*, TProjectTreeNode parent, const char* label) {
    auto node = std::make_unique<Node>();
    node->text = text(label);
    node->parent = static_cast<Node*>(parent);
    std::vector<std::unique_ptr<Node>>& list = node->parent ? node->parent->children : g_roots;
    list.push_back(std::move(node));
    return list.back().get();
}
void setNode(TProjectTreeHost*, TProjectTreeNode node, const char* label, uint32_t data) {
    auto* n = static_cast<Node*>(node);
    n->text = text(label);
    n->data = data;
}
// Erasing the unique_ptr frees the node and its whole subtree.
void deleteNode(TProjectTreeHost*, TProjectTreeNode node) {
    auto* n = static_cast<Node*>(node);
    auto& list = siblingsOf(n);
    list.erase(std::remove_if(list.begin(), list.end(), [n](const auto& p) { return p.get() == n; }), list.end());
}
TProjectTreeHost g_tree{nullptr, firstNode, nextSibling, firstChild, addNode, setNode, deleteNode};
void* projectTree() { return &g_tree; }

// The nodes in order, as the host offers them to a click: (sheet name, data).
std::vector<std::pair<std::string, uint32_t>> treeNodes() {
    std::vector<std::pair<std::string, uint32_t>> nodes;
    for (const auto& sheet : g_roots) {
        nodes.emplace_back(sheet->text, sheet->data);
        for (const auto& block : sheet->children) nodes.emplace_back(sheet->text, block->data);
    }
    return nodes;
}

// ---- the model ----------------------------------------------------------------------------------

std::vector<std::string> sheetNames() {
    // strnlen reads at most 60 bytes, so a name that fills the field without a terminator is still
    // cut at 60.
    std::vector<std::string> names;
    for (int32_t i = 0; i < K().GetSheetCount(); ++i)
        if (const TSheetRecord* s = K().GetSheet(i)) names.emplace_back(s->Name, strnlen(s->Name, 60));
    return names;
}

std::string fieldsOf(const void* description, const void* record) {
    const auto* s = static_cast<const TStruct*>(description);
    std::string out;
    // Gives "name=value;" for each item; a null description or record gives an empty text.
    for (int k = 0; s && record && k < s->GetItemCount(); ++k) out += s->GetItemName(k) + "=" + s->GetValue(record, k) + ";";
    return out;
}

// Everything the project file keeps of the model, as text (but the project's
// name, which is its file's).
std::string model() {
    const kernel::KernelState& st = kernel::State();
    std::string out = std::string(st.deviceFileName) + "|" + st.deviceProgram + "|" +
                      std::to_string(st.configFileType) + "\n";
    for (uint16_t s = 0; s < st.sheets.Count; ++s) {
        const auto* sheet = static_cast<const TSheetRecord*>(st.sheets.GetItem(s));
        out += "sheet " + std::string(sheet->Name, strnlen(sheet->Name, 60)) + " " + std::to_string(sheet->Width) +
               "x" + std::to_string(sheet->Height) + "\n";
        for (uint16_t b = 0; sheet->Blocks && b < sheet->Blocks->Count; ++b) {
            const auto* block = static_cast<const TBlockRecord*>(sheet->Blocks->GetItem(b));
            out += " block " + std::string(block->Name, strnlen(block->Name, 60)) + " " +
                   std::string(block->DescriptionPath, strnlen(block->DescriptionPath, 260)) + " " +
                   std::to_string(block->Left) + "," + std::to_string(block->Top) + "," +
                   std::to_string(block->Right) + "," + std::to_string(block->Bottom) + " " +
                   std::to_string(block->Priority) + " " +
                   fieldsOf(block->Display.Struct, block->Display.Data) + " " +
                   fieldsOf(block->Block.Struct, block->Block.Data) + "\n";
        }
        for (uint16_t l = 0; sheet->Links && l < sheet->Links->Count; ++l) {
            TConnectionRecord link;
            // The link record is copied out of the list into a local before its fields are read.
            std::memcpy(&link, sheet->Links->GetItem(l), sizeof link);
            out += " link " + std::to_string(link.PointA) + "-" + std::to_string(link.PointB) + " " +
                   std::to_string(link.NetIndex) + "/" + std::to_string(link.Chain) + "/" +
                   std::to_string(link.LineType) + "\n";
        }
    }
    return out;
}

// ---- operations ---------------------------------------------------------------------------------

const char* const kBlocks[] = {
    "\\Library\\Logic.xml/FBD/Logic/AND",        "\\Library\\Logic.xml/FBD/Logic/OR",
    "\\Library\\Logic.xml/FBD/Logic/NOT",        "\\Library\\Logic.xml/FBD/Triggers/RS",
    "\\Library\\Math.xml/FBD/Math/ADD",          "\\Library\\Math.xml/FBD/Convert/INT2REAL",
    "\\Library\\Channels.xml/FBD/Channels/In",   "\\Library\\Channels.xml/FBD/Channels/Out",
    "\\Library\\Timers\\Timers.xml/FBD/Timers/TON", "\\Device\\OrvantaAVR.dev/FBD/AVR/PinIn",
    "\\Library\\Logic.xml/FBD/Logic",            "\\Library\\None.xml/FBD/Logic/AND",
};

const uint16_t kKeys[] = {kKeyDelete, kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyA, kKeyC, kKeyV, kKeyX, 27, 13, 0};

// A sheet's name, or now and then one that names no sheet.
std::string pickSheet(Reader& in) {
    const std::vector<std::string> names = sheetNames();
    const uint8_t b = in.Byte();
    // No sheets, or a byte of 255, gives a name that is not in the list.
    if (names.empty() || b == 255) return "Нет";
    return names[b % names.size()];
}

// A pixel of the sheet (a cell and a place in it), now and then outside it.
int32_t pickPixel(Reader& in, int32_t cells) {
    const uint8_t cell = in.Byte(), inCell = in.Byte();
    if (cell == 255) return 0xFFFF;
    return int32_t(cell % uint32_t(std::max(cells + 2, 1))) * 12 + inCell % 12;
}

void sheetSize(const std::string& name, int32_t& w, int32_t& h) {
    // An unknown name gives 30x30; if names repeat, the last match wins.
    w = h = 30;
    for (int32_t i = 0; i < K().GetSheetCount(); ++i) {
        const TSheetRecord* s = K().GetSheet(i);
        if (s && name == std::string(s->Name, strnlen(s->Name, 60))) {
            w = s->Width;
            h = s->Height;
        }
    }
}

void pointer(Reader& in, int what) {
    const std::string sheet = pickSheet(in);
    int32_t w, h;
    sheetSize(sheet, w, h);
    const int32_t x = pickPixel(in, w), y = pickPixel(in, h);
    const uint8_t flags = in.Byte();
    g_ctrl = flags & 1;
    // Bit 0 is Ctrl, and button 1 needs bits 1 and 2 both set: flags 7 gives Ctrl with button 1,
    // and flags 2 gives button 0.
    const uint8_t button = (flags & 6) == 6 ? 1 : 0;
    // Zeroed 261-byte buffers receive the kernel's status and hint texts.
    char status[261] = {}, hint[261] = {};
    uint8_t changed = 0;
    int16_t cursor = 0;
    if (what == 0) K().SheetMouseDown(sheet.c_str(), x, y, button, status, &changed);
    if (what == 1) K().SheetMouseMove(sheet.c_str(), x, y, status, hint, &cursor, &changed);
    if (what == 2) K().SheetMouseUp(sheet.c_str(), x, y, button, status, &changed);
}

// A press, a move and a release, as a drag with the mouse.
void gesture(Reader& in) {
    const std::string sheet = pickSheet(in);
    int32_t w, h;
    sheetSize(sheet, w, h);
    const int32_t x1 = pickPixel(in, w), y1 = pickPixel(in, h), x2 = pickPixel(in, w), y2 = pickPixel(in, h);
    g_ctrl = in.Byte() & 1;
    char status[261] = {}, hint[261] = {};
    uint8_t changed = 0;
    int16_t cursor = 0;
    // Both ends use button 0, and the inspectors are read between the steps, as painting would
    // read them.
    K().SheetMouseDown(sheet.c_str(), x1, y1, 0, status, &changed);
    readInspectors();
    K().SheetMouseMove(sheet.c_str(), x2, y2, status, hint, &cursor, &changed);
    readInspectors();
    K().SheetMouseUp(sheet.c_str(), x2, y2, 0, status, &changed);
}

void key(Reader& in) {
    const std::string sheet = pickSheet(in);
    const uint16_t code = kKeys[in.Byte() % std::size(kKeys)];
    // Only the low three bits go into the shift state.
    const uint8_t shift = in.Byte() & 7;
    uint8_t changed = 0;
    K().SheetKeyDown(sheet.c_str(), code, shift, &changed);
    readInspectors();
    K().SheetKeyUp(sheet.c_str(), code, shift, &changed);
}

void drop(Reader& in) {
    const std::string sheet = pickSheet(in);
    LibraryDrag drag(kBlocks[in.Byte() % std::size(kBlocks)]);
    int32_t w, h;
    sheetSize(sheet, w, h);
    const int32_t x = pickPixel(in, w), y = pickPixel(in, h);
    // Coordinates are cut to 16 bits, so the off-sheet value 0xFFFF arrives as 65535.
    K().SheetDragDrop(sheet.c_str(), drag.source(), uint16_t(x), uint16_t(y));
}

// A value for a field: its own, a number, a name already used, typed bytes.
std::string pickValue(Reader& in, const std::string& current) {
    switch (in.Byte() % 8) {
        case 0: return current;
        case 1: return "0";
        case 2: return "1";
        case 3: return "65535";
        case 4: return "-7";
        case 5: {
            const std::vector<std::string> names = sheetNames();
            // Takes one more byte to choose among the sheet names; with no sheets the value is
            // empty.
            return names.empty() ? std::string() : names[in.Byte() % names.size()];
        }
        case 6: return std::string();
        default: return in.Text(24);
    }
}

// What the inspector does when a value is typed into a row and Enter is
// pressed: only a field of kind VAR with a type, only a text its type takes.
void typeValue(Reader& in, Shown& shown) {
    if (shown.items.empty()) return;
    // The record is copied, since the kernel's callbacks during the change may replace what shown
    // holds.
    const TStructInstance item = shown.items[in.Byte() % shown.items.size()];
    const TStructAccess& a = K().Inspector.StructAccess;
    const int32_t count = a.GetStructItemCount(&item);
    if (count <= 0) return;
    const auto k = uint16_t(in.Byte() % count);
    const std::string type = text(a.GetStructItemType(&item, k));
    const std::string value = pickValue(in, text(a.GetStructItemValue(&item, k)));
    // The value's bytes are read before this check, so the same amount of input is used whatever
    // field was picked.
    if (text(a.GetStructItemKind(&item, k)) != "VAR" || type.empty()) return;
    const TConvertOptions* convert = Convert();
    // The buffer is at least 32768 bytes, or the type's size if that is larger.
    std::vector<char> scratch(size_t(std::max(32768, convert->TypeSize ? convert->TypeSize(type.c_str()) : 0)), 0);
    // A text the type's conversion rejects is never typed in.
    if (convert->TextToValue(type.c_str(), value.c_str(), scratch.data()) != 0) return;
    Note("value of " + text(a.GetStructName(&item)) + "." + text(a.GetStructItemName(&item, k)) + " := \"" + value + "\"");
    // The callback is taken before the value is set, since setting it may reset shown through
    // replaceProperties or showProperties.
    const TPropertiesChangedProc change = shown.change;
    a.SetStructItemValue(&item, k, value.c_str());
    if (change) change();
}

// A sheet shown in the inspector (Shift+A deselects all), then its name typed.
void renameSheet(Reader& in) {
    const std::string sheet = pickSheet(in);
    uint8_t changed = 0;
    K().SheetKeyDown(sheet.c_str(), kKeyA, kShiftBitShift, &changed);
    // Goes on only when exactly one record is docked.
    if (g_docked.items.size() != 1) return;
    const TStructInstance item = g_docked.items[0];
    const TStructAccess& a = K().Inspector.StructAccess;
    int16_t index = -1;
    // A record without a "Name" field stops the rename.
    if (a.FindStructItem(&item, "Name", &index) != 0 || index < 0) return;
    const std::string name = pickValue(in, sheet);
    const TPropertiesChangedProc change = g_docked.change;
    a.SetStructItemValue(&item, uint16_t(index), name.c_str());
    if (change) change();
}

void treeCall(Reader& in, bool deleteKey) {
    const auto nodes = treeNodes();
    if (nodes.empty()) return;
    const auto& [sheet, data] = nodes[in.Byte() % nodes.size()];
    // Delete is a click on the node, the inspectors read, then the key release of Delete on the
    // same node.
    if (deleteKey) {
        K().ProjectTreeClick(sheet.c_str(), data);
        readInspectors();
        K().ProjectTreeKeyUp(sheet.c_str(), data, kKeyDelete);
    } else {
        K().ProjectTreeClick(sheet.c_str(), data);
    }
}

void paint(Reader& in) {
    const std::string sheet = pickSheet(in);
    void* bitmap = nullptr;
    // The painted bitmap is never used.
    K().PaintScheme(sheet.c_str(), &bitmap);
}

void resize(Reader& in) {
    const std::string sheet = pickSheet(in);
    // byte % 9 - 4 gives -4..4 cells of 12 px: a byte of 0 gives -48, 4 gives 0 and 8 gives 48.
    auto delta = [&] { return (int32_t(in.Byte() % 9) - 4) * 12; };
    const int32_t l = delta(), t = delta(), r = delta(), b = delta();
    K().ResizeSheet(sheet.c_str(), l, t, r, b);
}

void configFile() {
    const std::string cfg = ProgramFile("Configuration/Edited.cfg");
    TStringListTable libraries;
    const int32_t result = K().CreateConfigFile(cfg.c_str(), "CreateConfig.log", libraries.List());
    // A failed run must leave no configuration file; the file is removed afterwards either way.
    ZO_FUZZ_CHECK(result == 0 || !FileThere(cfg), "a failed configuration run left a file");
    RemoveFile(cfg);
}

void header(Reader& in) {
    K().EditProjectHeader();
    typeValue(in, g_floating);
}

void run(Reader& in) {
    // Gesture and Key each have two codes, so they are drawn twice as often as the other
    // operations.
    enum Op : uint8_t {
        kDown, kMove, kUp, kGesture, kGesture2, kKey, kKey2, kDrop, kMode, kAddSheet, kDeleteSheet, kRename,
        kValue, kConfig, kTreeClick, kTreeDelete, kPaint, kResize, kHeader, kOpCount
    };
    int ops = 0;
    // At most 200 operations per input; bytes after that are ignored.
    while (in.More() && ++ops <= 200) {
        const uint8_t op = in.Byte() % kOpCount;
        Note("op " + std::to_string(op));
        switch (op) {
            case kDown: pointer(in, 0); break;
            case kMove: pointer(in, 1); break;
            case kUp: pointer(in, 2); break;
            case kGesture:
            case kGesture2: gesture(in); break;
            case kKey:
            case kKey2: key(in); break;
            case kDrop: drop(in); break;
            case kMode: K().SetMode(in.Byte() % 3); break;
            case kAddSheet: K().AddSheet(); break;
            case kDeleteSheet: {
                const std::string sheet = pickSheet(in);
                if (K().DeleteSheet(sheet.c_str()) == 0) K().CloseSchemeWindow(sheet.c_str());
                break;
            }
            case kRename: renameSheet(in); break;
            case kValue: typeValue(in, g_docked); break;
            case kConfig: configFile(); break;
            case kTreeClick: treeCall(in, false); break;
            case kTreeDelete: treeCall(in, true); break;
            case kPaint: paint(in); break;
            case kResize: resize(in); break;
            case kHeader: header(in); break;
            default: break;
        }
        // Both inspectors are read after every operation, as the host's windows would repaint.
        readInspectors();
    }
    // The reset means the next input starts without Ctrl.
    g_ctrl = false;
}

// ---- set-up -------------------------------------------------------------------------------------

void copyFolder(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    // skip_existing keeps files already in the target and copies only the missing ones.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// Every window, tree, status and inspector callback of the kernel is pointed at this file's
// functions.
void installHost() {
    TKernelOptions& k = K();
    k.CreateSchemeWindow = createWindow;
    k.ShowSchemeWindow = showWindow;
    k.CloseSchemeWindow = closeWindow;
    k.CloseAllSchemeWindows = closeAllWindows;
    k.RenameSchemeWindow = renameWindow;
    k.StoreSchemeWindowState = storeWindowState;
    k.RepaintSchemeWindows = nothing;
    k.UpdateActionStates = nothing;
    k.GetProjectTree = projectTree;
    k.SetStatusText = statusText;
    k.Inspector.SetStatusText = statusText;
    k.Inspector.ReplaceElementProperties = replaceProperties;
    k.Inspector.ShowElementProperties = showProperties;
    k.Inspector.RepaintInspector = repaintInspector;
    platform::setCtrlStateHook(ctrlHeld);
}

// The project closed, and with it every window that showed a part of it.
void closeProject(const std::string& path) {
    K().CloseProject(path.c_str());
    // The floating inspector and every window are forgotten; g_docked is kept until the input
    // ends.
    g_floating = Shown{};
    g_windows.clear();
}

}  // namespace

// Runs once per process: it starts the kernel, copies the library, device and example folders into
// the program folder, then installs the host.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartKernel();
    const std::string program = std::string(ZO_PROGRAM_DIR);
    copyFolder(program + "/Library", ProgramFile("Library"));
    copyFolder(program + "/Device", ProgramFile("Device"));
    copyFolder(program + "/Project", ProgramFile("Examples"));
    installHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const char* const examples[] = {"ExamplePLC.hc", "AvrDemo.hc"};
    // The first byte chooses one of the two examples.
    const std::string example = examples[in.Byte() % 2];
    const std::string input = ProgramFile("Project/Edited.hc");
    const std::string saved = ProgramFile("Project/Saved.hc");
    // Files left by the previous input are removed, so they do not carry over.
    for (const std::string& f : {saved, ProgramFile("Struct/Canals.xml")}) RemoveFile(f);
    // Each input edits a fresh copy of the example.
    WriteInputFile(input, ReadFile(ProgramFile("Examples/" + example)));
    // Any question the kernel asks is answered Ignore.
    Ui().answer = platform::Answer::Ignore;

    ZO_FUZZ_CHECK(K().OpenProject(input.c_str()) == 0, "an example project does not open");
    readInspectors();
    run(in);
    // Mode 0 is set before the model is taken and saved.
    K().SetMode(0);

    // The snapshot taken before saving must equal the model read back from the saved file.
    const std::string before = model();
    const int32_t savedResult = K().SaveProject(saved.c_str());
    Note("SaveProject " + std::to_string(savedResult) + "\n" + before);
    ZO_FUZZ_CHECK(savedResult == 0, "an edited project does not save");
    // The edited project is closed before the saved one is opened.
    closeProject(input);

    ZO_FUZZ_CHECK(K().OpenProject(saved.c_str()) == 0, "a saved project does not open again");
    const std::string reopened = model();
    if (reopened != before) Fail("the model opened again differs from the one saved", before + "----\n" + reopened);
    closeProject(saved);

    g_docked = Shown{};
    RestoreFolder();
    return 0;
}
