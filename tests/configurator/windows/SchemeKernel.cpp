/*
 * Loads the real kernel library inside a fresh program folder and swaps the host slots that would
 * reach windows for recorders or stubs, so scheme tests get the kernel's own answers. SetUp builds
 * the folder, changes into it, loads the library, wires the conversion record and the host slots,
 * runs KernelInit and adds one sheet whose name tests use. TearDown unloads the library before
 * leaving the folder. The recorders write into the static calls, which every SetUp empties.
 */
#include "SchemeKernel.h"

#include "common/KroKernelConfig.h"
#include "common/MenObj.h"
#include "common/abi/SheetRecord.h"
#include "platform/Cp1251.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace zo::test {

// Static so the plain functions below, which the kernel calls with no test object, can record into
// it.
SchemeCalls SchemeKernel::calls;

namespace {

// A null text from the kernel is recorded as an empty string, not dereferenced.
std::string utf8(const char* text) { return platform::cp1251ToUtf8(text ? text : ""); }

int32_t statusText(int32_t panel, const char* text) {
    SchemeKernel::calls.status[panel].push_back(utf8(text));
    return 0;
}
void repaint() { ++SchemeKernel::calls.repaints; }
int32_t createWindow(const char*, int32_t*, int32_t*, float*) { return 0; }
int32_t showProperties(const char*, int32_t, const TStructInstance*, TPropertiesChangedProc, int32_t, int32_t,
                       int32_t, int32_t) {
    return 0;
}
int32_t replaceProperties(const char*, int32_t, const TStructInstance*, TPropertiesChangedProc) { return 0; }

}  // namespace

std::string SchemeCalls::lastStatus(int panel) const {
    const auto it = status.find(panel);
    return it == status.end() || it->second.empty() ? std::string("<none>") : it->second.back();
}

TKernelOptions& SchemeKernel::kernel() { return *KernelOptionsPtr; }

void SchemeKernel::SetUp() {
    // The record is shared by all tests, so it is emptied here or one test's status texts would
    // leak into the next.
    calls = SchemeCalls{};
    const std::string path = program_.str();
    writeBytes(path + "/Configurator", "");
    for (const char* d : {"Runtime", "Configuration", "Upload", "Project"}) fs::create_directory(path + "/" + d);
    for (const char* d : {"Struct", "Device", "Library"})
        fs::copy(std::string(ZO_PROGRAM_DIR) + "/" + d, path + "/" + d, fs::copy_options::recursive);
    fs::create_directory_symlink(std::string(ZO_PROGRAM_DIR) + "/System", path + "/System");
    cd_ = std::make_unique<ScopedCurrentDir>(path);

    // The path is resolved against the program folder that cd_ has just made current, so the
    // library is loaded only after the folder exists.
    LoadKernelLibrary("\\system", nullptr, nullptr, nullptr);
    ASSERT_NE(KernelOptionsPtr, nullptr);
    TKernelOptions& k = kernel();
    // Static: the conversion library is loaded once per process and kept for every later test.
    static LibraryRecord convert = LoadLibraryRecord("ZoConvert.so");
    k.ConvertOptions = static_cast<TConvertOptions*>(convert.record);
    k.CreateSchemeWindow = createWindow;
    k.SetStatusText = statusText;
    k.RepaintSchemeWindows = repaint;
    k.Inspector.ShowElementProperties = showProperties;
    k.Inspector.ReplaceElementProperties = replaceProperties;
    // KernelInit runs only after the slots are set, so the kernel starts with the recorders in
    // place.
    k.KernelInit();

    k.AddSheet();
    ASSERT_EQ(k.GetSheetCount(), 1);
    sheetName = platform::cp1251ToQString(k.GetSheet(0)->Name);
}

void SchemeKernel::TearDown() {
    // Unloaded while the temporary folder is still current; only then is the previous folder
    // restored.
    UnloadKernelLibrary(nullptr);
    cd_.reset();
}

TSheetRecord* SchemeKernel::sheet() { return kernel().GetSheetCount() > 0 ? kernel().GetSheet(0) : nullptr; }

int SchemeKernel::blockCount() {
    TSheetRecord* s = sheet();
    // Gives -1 when there is no sheet or no block list, which a test can tell apart from a sheet
    // with zero blocks.
    return s && s->Blocks ? s->Blocks->Count : -1;
}

}  // namespace zo::test
