// The exports of ZoKernelConfig: the record, the copy of the project that
// the program compares with and keeps unsaved work in, and the open of such a
// copy as its project's unsaved state.
#include "kernel/KernelLog.h"
#include "kernel/KernelRecord.h"
#include "kernel/ProjectFile.h"
#include "kernel/ProjectOpen.h"

extern "C" __attribute__((visibility("default"))) void GetInfo(void** record, int32_t* size) {
    zo::kernel::GetKernelInfo(record, size);
}

extern "C" __attribute__((visibility("default"))) int32_t SaveProjectCopy(const char* path) {
    using namespace zo::kernel;
    return ZO_KERNEL_SLOT(SaveProjectCopyTo, kSaveNoDescription)(path);
}

extern "C" __attribute__((visibility("default"))) int32_t OpenProjectCopy(const char* copyPath,
                                                                           const char* projectPath) {
    using namespace zo::kernel;
    return ZO_KERNEL_SLOT(OpenProjectCopyOf, kProjectFileUnreadable)(copyPath, projectPath);
}
