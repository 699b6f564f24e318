/*
 * Wraps the kernel record's entries for the element library window. Each method calls one entry
 * when both the record and that entry are set; otherwise it answers a fixed fallback: -1 for the
 * list edits, 0 for the count, empty texts and null images. Kernel texts come back as Windows-1251
 * bytes, with null turned into empty. text and Cp1251 convert between those bytes and QString for
 * callers.
 */
#include "configurator/link/SourceLink.h"

#include "configurator/link/VisibleOptionsLink.h"

#include "platform/Cp1251.h"

namespace zo::configurator {

namespace {
// std::string cannot be built from a null pointer, so a null answer from the kernel becomes an
// empty string.
std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }
}  // namespace

int SourceLink::ClearLibraryFiles() {
    return kernel_ && kernel_->ClearLibraryFiles ? kernel_->ClearLibraryFiles() : -1;
}

int SourceLink::AddLibraryFile(const std::string& path) {
    return kernel_ && kernel_->AddLibraryFile ? kernel_->AddLibraryFile(path.c_str()) : -1;
}

// Answers 0 when unbound, so a loop over LibraryFile from 0 to count-1 runs no times.
int SourceLink::LibraryFileCount() {
    return kernel_ && kernel_->LibraryFileCount ? kernel_->LibraryFileCount() : 0;
}

std::string SourceLink::LibraryFile(int index) {
    return kernel_ && kernel_->GetLibraryFile ? textOf(kernel_->GetLibraryFile(index)) : std::string();
}

std::string SourceLink::ProgramFolder() {
    return kernel_ && kernel_->GetProgramFolder ? textOf(kernel_->GetProgramFolder()) : std::string();
}

std::string SourceLink::DeviceProgram() {
    return kernel_ && kernel_->GetDeviceProgram ? textOf(kernel_->GetDeviceProgram()) : std::string();
}

std::string SourceLink::DeviceFilePath() {
    return kernel_ && kernel_->GetDeviceFilePath ? textOf(kernel_->GetDeviceFilePath()) : std::string();
}

QImage SourceLink::BlockPreview(const std::string& blockPath) {
    if (!kernel_ || !kernel_->GetBlockPreview) return {};
    void* picture = nullptr;
    // A failed call or a null picture returns at once, without calling FreeBlockPreview.
    if (kernel_->GetBlockPreview(blockPath.c_str(), &picture) != 0 || !picture) return {};
    // A deep copy is made before FreeBlockPreview, so the returned image outlives the kernel's
    // picture.
    QImage copy = static_cast<const QImage*>(picture)->copy();
    if (kernel_->FreeBlockPreview) kernel_->FreeBlockPreview(&picture);
    return copy;
}

QImage SourceLink::BlockInfoBitmap(const std::string& blockPath) {
    if (!kernel_ || !kernel_->GetBlockInfoBitmap) return {};
    void* picture = nullptr;
    if (kernel_->GetBlockInfoBitmap(blockPath.c_str(), &picture) != 0 || !picture) return {};
    QImage copy = static_cast<const QImage*>(picture)->copy();
    // This picture goes back through ReleaseObject, while previews go back through
    // FreeBlockPreview.
    if (kernel_->ReleaseObject) kernel_->ReleaseObject(&picture);
    return copy;
}

bool SourceLink::HintsShown() const { return VisibleOptionsOf(kernel_).ShowHints != 0; }

void SourceLink::SetStatusText(int panel, const QString& text) {
    if (kernel_ && kernel_->SetStatusText) kernel_->SetStatusText(panel, Cp1251(text).c_str());
}

void SourceLink::Log(const QString& text, uint8_t level) {
    if (kernel_ && kernel_->KernelLog) kernel_->KernelLog(Cp1251(text).c_str(), level);
}

QString SourceLink::text(const std::string& cp1251Text) { return platform::cp1251ToQString(cp1251Text); }

std::string SourceLink::Cp1251(const QString& text) { return platform::qstringToCp1251(text); }

}  // namespace zo::configurator
