/*
 * Binds the kernel library and publishes its record and two optional exports through the global
 * pointers, which stay null whenever the library is not bound.
 */
#include "common/KroKernelConfig.h"

#include "common/LibraryBinding.h"
#include "platform/Cp1251.h"
#include "platform/DynLib.h"

namespace zo {

TKernelOptions* KernelOptionsPtr = nullptr;
TPathProc SaveProjectCopyPtr = nullptr;
TOpenProjectCopyProc OpenProjectCopyPtr = nullptr;

namespace {

TLibraryBinding& binding() {
    // Built on first use and kept for the program's life, so every load and unload works on the
    // one binding.
    static TLibraryBinding b(LibraryBindingSpec{
        "ZoKernelConfig.so", "TKernelOptions", kKernelOptionsSize, true, true, " ", "",
        ZO_RU("Выгружена библиотека ") + "\"ZoKernelConfig.so\""});
    return b;
}

}  // namespace

void LoadKernelLibrary(const std::string& subfolder, void* application, void* screen, TLogProc log) {
    // Cleared first, so a failed load leaves every pointer null.
    KernelOptionsPtr = nullptr;
    SaveProjectCopyPtr = nullptr;
    OpenProjectCopyPtr = nullptr;
    if (!binding().Load(subfolder, log, application, screen)) return;
    KernelOptionsPtr = static_cast<TKernelOptions*>(binding().Record());
    SaveProjectCopyPtr = reinterpret_cast<TPathProc>(platform::findSymbol(binding().Handle(), "SaveProjectCopy"));
    OpenProjectCopyPtr =
        reinterpret_cast<TOpenProjectCopyProc>(platform::findSymbol(binding().Handle(), "OpenProjectCopy"));
}

void UnloadKernelLibrary(TLogProc log) {
    if (!binding().Bound()) return;
    // KernelDone is called before the unload, while the library's code is still loaded.
    if (KernelOptionsPtr && KernelOptionsPtr->KernelDone) KernelOptionsPtr->KernelDone();
    SaveProjectCopyPtr = nullptr;
    OpenProjectCopyPtr = nullptr;
    binding().Unload(log);
    KernelOptionsPtr = nullptr;
}

}  // namespace zo
