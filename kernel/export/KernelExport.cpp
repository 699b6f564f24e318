// The exports of ZoKernelConfig: the record, the copy of the project that the
// program keeps unsaved work in, and the project's work text it compares.
#include "kernel/KernelLog.h"
#include "kernel/KernelRecord.h"
#include "kernel/ProjectFile.h"

extern "C" __attribute__((visibility("default"))) void GetInfo(void** record, int32_t* size) {
    zo::kernel::GetKernelInfo(record, size);
}

extern "C" __attribute__((visibility("default"))) int32_t SaveProjectCopy(const char* path) {
    using namespace zo::kernel;
    return ZO_KERNEL_SLOT(SaveProjectCopyTo, kSaveNoDescription)(path);
}

extern "C" __attribute__((visibility("default"))) int32_t ProjectWorkText(TTextSinkProc sink, void* context) {
    using namespace zo::kernel;
    return ZO_KERNEL_SLOT(WriteProjectWorkText, kSaveNoDescription)(sink, context);
}
