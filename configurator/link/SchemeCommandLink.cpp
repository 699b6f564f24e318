/*
 * Forwards the scheme window's commands to entries of a kernel record. Sheet names and log lines
 * are converted from QString to Windows-1251 on the way in, and null kernel texts become empty
 * strings on the way out. Each method first checks that a record is bound and that its entry is
 * set; otherwise it answers -1, an empty string or a null image.
 */
#include "configurator/link/SchemeCommandLink.h"

#include "configurator/link/SchemeLink.h"

#include "platform/Cp1251.h"

namespace zo::configurator {

// The record pointer is copied once. If the scheme link later reaches another kernel, this object
// keeps the old record until SetRecord is called.
TSchemeCommandLink::TSchemeCommandLink(const SchemeLink& scheme) : record_(scheme.Record()) {}

namespace {

std::string textOf(const char* value) { return value ? std::string(value) : std::string(); }

}  // namespace

// When unbound, changed is not touched. When the kernel leaves the flag as it is, changed comes
// out true.
int32_t TSchemeCommandLink::KeyDown(const QString& sheet, uint16_t key, uint8_t shift, bool& changed) const {
    if (!record_ || !record_->SheetKeyDown) return -1;
    uint8_t flag = 1;
    const int32_t result = record_->SheetKeyDown(platform::qstringToCp1251(sheet).c_str(), key, shift, &flag);
    changed = flag != 0;
    return result;
}

int32_t TSchemeCommandLink::HitTest(const QString& sheet, int32_t x, int32_t y, Hit& hit) const {
    if (!record_ || !record_->SheetHitTest) return -1;
    // Cleared first, so any field the kernel leaves unset reads as no selection (0 counts, -1
    // indexes) rather than as the caller's old values.
    hit = Hit{};
    return record_->SheetHitTest(platform::qstringToCp1251(sheet).c_str(), x, y, &hit.selectedBlocks,
                                 &hit.selectedLinks, &hit.blockIndex, &hit.linkIndex);
}

std::string TSchemeCommandLink::BlockPath(const QString& sheet, int32_t blockIndex) const {
    if (!record_ || !record_->GetBlockPath) return {};
    return textOf(record_->GetBlockPath(platform::qstringToCp1251(sheet).c_str(), blockIndex));
}

std::string TSchemeCommandLink::BlockLibrary(const QString& sheet, int32_t blockIndex) const {
    if (!record_ || !record_->GetBlockLibrary) return {};
    return textOf(record_->GetBlockLibrary(platform::qstringToCp1251(sheet).c_str(), blockIndex));
}

QImage TSchemeCommandLink::BlockInfoBitmap(const std::string& blockPath) const {
    if (!record_ || !record_->GetBlockInfoBitmap) return {};
    void* picture = nullptr;
    QImage copy;
    // The copy is taken before the picture is handed back, so the returned image does not depend
    // on the kernel's object. A picture the kernel set is released even when its return code is
    // not 0.
    if (record_->GetBlockInfoBitmap(blockPath.c_str(), &picture) == 0 && picture)
        copy = static_cast<const QImage*>(picture)->copy();
    // The kernel's picture goes back to the kernel.
    if (picture && record_->ReleaseObject) record_->ReleaseObject(&picture);
    return copy;
}

std::string TSchemeCommandLink::ProgramFolder() const {
    return record_ && record_->GetProgramFolder ? textOf(record_->GetProgramFolder()) : std::string();
}
std::string TSchemeCommandLink::DeviceRuntimeFolder() const {
    return record_ && record_->GetDeviceRuntimeFolder ? textOf(record_->GetDeviceRuntimeFolder()) : std::string();
}
std::string TSchemeCommandLink::DeviceProgram() const {
    return record_ && record_->GetDeviceProgram ? textOf(record_->GetDeviceProgram()) : std::string();
}

void TSchemeCommandLink::Log(const std::string& text, uint8_t level) const {
    if (record_ && record_->KernelLog) record_->KernelLog(text.c_str(), level);
}

void TSchemeCommandLink::Log(const QString& text, uint8_t level) const { Log(platform::qstringToCp1251(text), level); }

}  // namespace zo::configurator
