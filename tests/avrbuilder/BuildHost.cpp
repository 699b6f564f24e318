/*
 * Loads the builder plug-in from the program folder and connects a TBuildParams record to host
 * callbacks. The callbacks are plain functions with no context argument, so they reach the host
 * through the file-level g_host. The constructor sets g_host and the destructor clears it, so the
 * most recently constructed host receives every callback, and destroying any host cuts all of them
 * off. Log lines and command lines are recorded as UTF-8, while the record's text fields hold
 * Windows-1251 written by set or fillFrom.
 */
#include "BuildHost.h"

#include "configurator/shell/XmlQuery.h"
#include "configurator/shell/ZoConsole.h"
#include "platform/Cp1251.h"
#include "platform/DynLib.h"

#include <algorithm>
#include <cstring>

namespace zo::test {

namespace {

BuildHost* g_host = nullptr;

// A null text is logged as an empty line.
void logProc(const char* text, uint8_t level) {
    if (g_host) g_host->log.push_back({platform::cp1251ToUtf8(text ? text : ""), level});
}

// Answers -1 when no test callback is set. Otherwise, when the list has both Clear and Add, the
// libraries the callback filled replace whatever the plug-in's list held.
int32_t createConfigProc(const char* cfgPath, const char*, TZoStringList* list) {
    if (!g_host || !g_host->createConfig) return -1;
    std::vector<std::string> libraries;
    const int32_t rc = g_host->createConfig(cfgPath ? cfgPath : "", libraries);
    if (list && list->Clear && list->Add) {
        list->Clear(list);
        for (const std::string& l : libraries) list->Add(list, l.c_str());
    }
    return rc;
}

// The program's runner, recording each command line.
int32_t runProgram(const char* workFolder, const char* commandLine, TLogProc log) {
    // Records the line, then hands it to the program's own console runner, so the build really
    // runs the tools.
    if (g_host) g_host->commandLines.push_back(platform::cp1251ToUtf8(commandLine ? commandLine : ""));
    return RunProcessCallback(workFolder, commandLine, log);
}

}  // namespace

BuildHost::BuildHost() {
    g_host = this;
    // If loading fails or Build is not found, build_ stays null, bound() is false and run()
    // answers -100.
    library_ = platform::loadLibrary(std::string(ZO_PROGRAM_DIR) + "/System/ZoAVRbuilder.so");
    if (library_) build_ = reinterpret_cast<TBuildProc>(platform::findSymbol(library_, "Build"));
    params.Log = logProc;
    params.RunProgram = runProgram;
    params.ReadXmlList = XmlQueryListCallback;
    params.ReadXmlValue = XmlQueryValueCallback;
    params.CreateConfig = createConfigProc;
}

BuildHost::~BuildHost() {
    if (library_) platform::unloadLibrary(library_);
    g_host = nullptr;
}

namespace {

// Zero-fills the whole field and copies at most size-1 bytes, so the text is always terminated and
// a longer one is cut; size must be at least 1.
void copyText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text ? text : "", size - 1);
}

}  // namespace

void BuildHost::fillFrom(const TKernelOptions& k, const char* projectName, const char* deviceFilePath) {
    TBuildParams& p = params;
    copyText(p.ProjectName, sizeof p.ProjectName, projectName);
    copyText(p.DeviceFilePath, sizeof p.DeviceFilePath, deviceFilePath);
    copyText(p.DeviceProgram, sizeof p.DeviceProgram, k.GetDeviceProgram());
    copyText(p.ProgramFolder, sizeof p.ProgramFolder, k.GetProgramFolder());
    copyText(p.DeviceRuntimeFolder, sizeof p.DeviceRuntimeFolder, k.GetDeviceRuntimeFolder());
    copyText(p.UploadFolder, sizeof p.UploadFolder, k.GetUploadFolder());
    // Takes the kernel's configuration callback in place of createConfigProc set by the
    // constructor, so the test's createConfig is not reached after fillFrom.
    p.CreateConfig = k.CreateConfigFile;
}

// Unlike fillFrom, this converts from UTF-8 first. A character Windows-1251 lacks becomes '?', and
// a text longer than size-1 bytes is cut.
void BuildHost::set(char* field, size_t size, const std::string& utf8) {
    const std::string text = platform::utf8ToCp1251(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

int32_t BuildHost::run() { return build_ ? build_(&params) : -100; }

// Only an exact match of both the whole text and the level counts.
bool BuildHost::logged(const std::string& utf8, int level) const {
    for (const BuildLogLine& l : log)
        if (l.text == utf8 && l.level == level) return true;
    return false;
}

std::string BuildHost::logText() const {
    std::string out;
    for (const BuildLogLine& l : log) out += std::to_string(l.level) + ": " + l.text + "\n";
    return out;
}

}  // namespace zo::test
