/*
 * Binds the logging library through one lazily built TLibraryBinding and publishes its record
 * twice. LogsOptionsPtr serves code on the GUI thread, and an atomic copy serves WriteLog from any
 * thread. Loading first unbinds a library that is already bound.
 */
#include "configurator/link/KroLog.h"

#include "common/LibraryBinding.h"
#include "platform/Cp1251.h"

#include <atomic>

namespace zo::configurator {

TLogsOptions* LogsOptionsPtr = nullptr;

namespace {

// WriteLog may run on a library's thread while the GUI thread binds or unbinds.
std::atomic<TLogsOptions*> g_logs{nullptr};

TLibraryBinding& binding() {
    // Built on first use: the spec names the library file, its record and the record's size, and
    // asks for the life slots to be called.
    static TLibraryBinding b([] {
        LibraryBindingSpec spec;
        spec.fileName = "ZoLogs.so";
        spec.recordName = "TLogsOptions";
        spec.recordSize = int32_t(sizeof(TLogsOptions));
        spec.callLifeSlots = true;
        return spec;
    }());
    return b;
}

}  // namespace

void LoadLogsLibrary(const std::string& subfolder, void* application, void* screen) {
    if (binding().Bound()) UnloadLogsLibrary();
    if (binding().Load(subfolder, nullptr, application, screen)) {
        LogsOptionsPtr = static_cast<TLogsOptions*>(binding().Record());
        g_logs.store(LogsOptionsPtr);
    }
}

void UnloadLogsLibrary() {
    // Both pointers are cleared before Unload, so a WriteLog that starts afterwards finds nil
    // rather than the record being unloaded.
    g_logs.store(nullptr);
    LogsOptionsPtr = nullptr;
    binding().Unload(nullptr);
}

bool LogsLibraryBound() { return LogsOptionsPtr != nullptr; }

extern "C" void WriteLog(const char* text, uint8_t level) {
    TLogsOptions* logs = g_logs.load();
    // A nil text is logged as an empty line; nothing is written when no record is bound or it has
    // no WriteLine.
    if (logs && logs->WriteLine) logs->WriteLine(kProgramLogName, text ? text : "", 3, level);
}

void LogLine(const QString& text, uint8_t level) { LogLine(&WriteLog, text, level); }

void LogLine(TLogProc log, const QString& text, uint8_t level) {
    if (log) log(platform::qstringToCp1251(text).c_str(), level);
}

}  // namespace zo::configurator
