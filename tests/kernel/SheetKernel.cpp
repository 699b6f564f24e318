/*
 * Runs the kernel library against the device and element library folders copied into a temporary
 * program folder, with recorder functions in the window, inspector and project tree slots. Each
 * slot call lands in static vectors and sets that tests read afterwards. SetUp clears them and
 * restart() rebinds the kernel; tests can call restart() again to start from a fresh load. The
 * helpers look sheets and blocks up by their raw Windows-1251 names, drop library blocks by path,
 * add links straight to a sheet's list, and read or write record fields through the kernel's
 * structure accessors.
 */
#include "SheetKernel.h"

#include "common/MenObj.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace zo::test {

std::vector<SheetKernel::WindowCall> SheetKernel::created;
int32_t SheetKernel::createResult = 0;
std::set<std::string> SheetKernel::openWindows;
std::vector<std::string> SheetKernel::showAsked;
std::vector<SheetKernel::InspectorCall> SheetKernel::shown;
std::vector<SheetKernel::InspectorCall> SheetKernel::replaced;

namespace {

// Project tree handed to the kernel; valid only between SetUp and TearDown.
MemoryTree* g_tree = nullptr;

// Derives from the fixture only to reach its protected static recorders.
struct Host : SheetKernel {
    static int32_t createWindow(const char* name, int32_t* rect, int32_t* scroll, float* scale) {
        WindowCall call;
        call.name = name ? name : "";
        if (rect) {
            // placed stays false when the kernel passes no rectangle, so a test can tell a default
            // placement from a given one.
            call.placed = true;
            std::memcpy(call.rect, rect, sizeof call.rect);
        }
        if (scroll) std::memcpy(call.scroll, scroll, sizeof call.scroll);
        if (scale) call.scale = *scale;
        created.push_back(call);
        // A window counts as open only when creation succeeds, so a non-zero createResult also
        // makes later showWindow calls fail.
        if (createResult == 0) openWindows.insert(call.name);
        return createResult;
    }
    static int32_t showWindow(const char* name) {
        showAsked.push_back(name ? name : "");
        return openWindows.count(name ? name : "") ? 0 : -1;
    }
    static int32_t showProperties(const char* caption, int32_t count, const TStructInstance* items,
                                  TPropertiesChangedProc change, int32_t l, int32_t t, int32_t r, int32_t b) {
        // Records whether a change callback was passed, not the pointer itself.
        InspectorCall call{caption ? caption : "", count, {}, change != nullptr, {l, t, r, b}};
        // Copies the items, since the kernel's array need not outlive the call.
        for (int32_t i = 0; items && i < count; ++i) call.items.push_back(items[i]);
        shown.push_back(call);
        return 0;
    }
    static int32_t replaceProperties(const char* caption, int32_t count, const TStructInstance* items,
                                     TPropertiesChangedProc change) {
        // Same record as showProperties, with an empty rectangle.
        InspectorCall call{caption ? caption : "", count, {}, change != nullptr, {}};
        for (int32_t i = 0; items && i < count; ++i) call.items.push_back(items[i]);
        replaced.push_back(call);
        return 0;
    }
    static void repaintInspector() {}
    static void* projectTree() { return g_tree ? g_tree->host() : nullptr; }
};

}  // namespace

void SheetKernel::SetUp() {
    created.clear();
    createResult = 0;
    openWindows.clear();
    showAsked.clear();
    shown.clear();
    replaced.clear();
    g_tree = &tree_;
    // Copies the Device and Library folders, overwriting, before the first load reads them.
    for (const char* folder : {"Device", "Library"})
        fs::copy(std::string(ZO_PROGRAM_DIR) + "/" + folder, program_.sub(folder),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    restart();
}

void SheetKernel::restart() {
    // Unloads first, so every call loads a fresh kernel and rereads the descriptions.
    UnloadKernelLibrary(nullptr);
    LoadKernelLibrary("\\system", nullptr, nullptr, LogRecorder::Proc);
    ASSERT_NE(KernelOptionsPtr, nullptr);
    TKernelOptions& k = kernel();
    k.ConvertOptions = const_cast<TConvertOptions*>(ConvertOptions());
    k.SetLogCallback("Vezevire.log", LogRecorder::WriteProc);
    k.CreateSchemeWindow = Host::createWindow;
    k.ShowSchemeWindow = Host::showWindow;
    k.GetProjectTree = Host::projectTree;
    k.Inspector.ShowElementProperties = Host::showProperties;
    k.Inspector.ReplaceElementProperties = Host::replaceProperties;
    k.Inspector.RepaintInspector = Host::repaintInspector;
    // Slots are assigned before KernelInit, so start-up calls already reach the recorders.
    k.KernelInit();
}

void SheetKernel::TearDown() {
    UnloadKernelLibrary(nullptr);
    g_tree = nullptr;
}

std::string SheetKernel::addSheet() {
    const int32_t before = kernel().GetSheetCount();
    kernel().AddSheet();
    EXPECT_EQ(kernel().GetSheetCount(), before + 1);
    // Returns the name as the kernel stores it, empty when the new sheet is missing.
    return kernel().GetSheet(before) ? std::string(kernel().GetSheet(before)->Name) : std::string();
}

TSheetRecord* SheetKernel::sheet(const std::string& name) {
    for (int32_t i = 0; i < kernel().GetSheetCount(); ++i)
        if (name == kernel().GetSheet(i)->Name) return kernel().GetSheet(i);
    return nullptr;
}

TBlockRecord* SheetKernel::block(const std::string& sheetName, int index) {
    TSheetRecord* s = sheet(sheetName);
    return s ? static_cast<TBlockRecord*>(s->Blocks->GetItem(uint16_t(index))) : nullptr;
}

int SheetKernel::blockCount(const std::string& sheetName) {
    TSheetRecord* s = sheet(sheetName);
    return s ? s->Blocks->Count : -1;
}

std::string SheetKernel::blockName(const std::string& sheetName, int index) {
    const TBlockRecord* b = block(sheetName, index);
    // strnlen bounds the read to the Name array, so an unterminated name still yields a string;
    // "?" marks a missing block.
    return b ? std::string(b->Name, strnlen(b->Name, sizeof b->Name)) : std::string("?");
}

int32_t SheetKernel::drop(const std::string& sheetName, const char* path, uint16_t x, uint16_t y) {
    LibraryDrag drag(path);
    return kernel().SheetDragDrop(sheetName.c_str(), drag.source(), x, y);
}

void SheetKernel::addLink(const std::string& sheetName, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    TConnectionRecord l{};
    // Packs x into the low 16 bits and y into the high, e.g. x1 = 3, y1 = 5 gives 0x00050003.
    l.PointA = uint32_t(x1) | (uint32_t(y1) << 16);
    l.PointB = uint32_t(x2) | (uint32_t(y2) << 16);
    // The three indexes start at -1.
    l.NetIndex = -1;
    l.Chain = -1;
    l.LineType = -1;
    // Adds to the list directly, bypassing the mouse slots; the sheet must exist.
    sheet(sheetName)->Links->AddItem(&l);
}

std::string SheetKernel::value(const TStructInstance& instance, const char* field) {
    int16_t index = -1;
    if (kernel().StructAccess.FindStructItem(&instance, field, &index) != 1) return "<none>";
    const char* text = kernel().StructAccess.GetStructItemValue(&instance, uint16_t(index));
    return text ? text : "<nil>";
}

bool SheetKernel::setValue(const TStructInstance& instance, const char* field, const std::string& text) {
    int16_t index = -1;
    if (kernel().StructAccess.FindStructItem(&instance, field, &index) != 1) return false;
    // False when the field is missing or the kernel rejects the text.
    return kernel().StructAccess.SetStructItemValue(&instance, uint16_t(index), text.c_str()) == 1;
}

}  // namespace zo::test
