/*
 * Ties the program's open project to the kernel library. It binds the kernel, copies its slot
 * pointers, and drives the kernel's new, open, save and close entries. It also keeps the project's
 * folder and name, a digest of its work text (baseline_) and a stamp of its file. Opening or
 * saving records both through Keep, so DiffersFromFile can compare the current digest with the
 * baseline, and Save, through MayReplace, can refuse to overwrite a file another program changed.
 * The remaining members forward to kernel slots and answer empty, zero, -1 or NotBound when the
 * record or slot is nil.
 */
#include "configurator/link/ProjectSession.h"

#include "common/FolderLock.h"
#include "common/KroKernelConfig.h"
#include "common/StringList.h"
#include "common/abi/KernelOptions.h"
#include "common/abi/SheetRecord.h"
#include "configurator/link/HostSlots.h"
#include "configurator/link/KroConvert.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectComparison.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

namespace zo::configurator {

namespace {

// ProjectFileOf and FilePath always put this extension on the base name.
constexpr char kExtension[] = ".hc";

// A kernel text, copied at once (the next call may overwrite it); empty for nil.
std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

std::string cp(const QString& text) { return platform::qstringToCp1251(text); }

// Appends '/' unless the folder is empty or already ends with either separator; an empty folder
// stays empty.
QString withSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
    return folder;
}

// Any nonzero kernel code counts as Refused.
SessionResult resultOf(int32_t code) { return code == 0 ? SessionResult::Done : SessionResult::Refused; }

// OpenProject's answers for a file that parsed but is no project.
constexpr int32_t kOpenRootNotOne = -2;
constexpr int32_t kOpenNoProjectRecord = -3;

// How long a save waits for another instance's save into the same folder.
constexpr std::chrono::milliseconds kSaveLockWait{5000};

// Whether two paths name one file (through links), or the same path where neither exists yet.
bool sameFile(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a path that does not exist; then both sides are compared by
    // absolute path instead.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() : ca == cb;
}

void logLine(const std::string& text, uint8_t level) { WriteLog(text.c_str(), level); }

}  // namespace

// record may be nil until BindKernel replaces it; every member checks it before use.
TProjectSession::TProjectSession(TKernelOptions* record, QObject* parent) : QObject(parent), record_(record) {
    setObjectName("ProjectSession");
}

TProjectSession::~TProjectSession() = default;

bool TProjectSession::BindKernel(void* application, TLogProc log) {
    // The loader publishes its record and procedure pointers in globals, and the session copies
    // them right after loading; the return value is Bound()'s after the copy.
    LoadKernelLibrary("\\system", application, nullptr, log);
    record_ = KernelOptionsPtr;
    saveCopy_ = SaveProjectCopyPtr;
    openCopy_ = OpenProjectCopyPtr;
    workText_ = ProjectWorkTextPtr;
    return Bound();
}

void TProjectSession::UnbindKernel(TLogProc log) {
    // The copies are cleared before the library is unloaded, so no member calls into it
    // afterwards.
    record_ = nullptr;
    saveCopy_ = nullptr;
    openCopy_ = nullptr;
    workText_ = nullptr;
    UnloadKernelLibrary(log);
}

// Does nothing without a record. KernelInit runs last, after the log callback, host services, host
// slots and convert options are in place.
void TProjectSession::Start(IHostServices* services) {
    if (!record_) return;
    TKernelOptions& k = *record_;
    if (LogsOptionsPtr && LogsOptionsPtr->WriteLine && k.SetLogCallback)
        k.SetLogCallback(kProgramLogName, LogsOptionsPtr->WriteLine);
    SetHostServices(services);
    WriteHostSlots(k);
    if (ConvertOptionsPtr) k.ConvertOptions = ConvertOptionsPtr;
    if (k.KernelInit) k.KernelInit();
}

// ---------------------------------------------------------------------------------------------
// The open project

QString TProjectSession::FilePath() const { return name_.isEmpty() ? QString() : folder_ + name_ + kExtension; }

// A project made by New has a name but no folder, so only its name is shown.
QString TProjectSession::ShownPath() const { return folder_.isEmpty() ? name_ : FilePath(); }

QString TProjectSession::DeviceFilePath() const { return platform::cp1251ToQString(DeviceFilePathText()); }

// The kernel takes Windows-1251 names, so a path with characters outside that code page cannot be
// handed to it.
bool TProjectSession::KernelCanName(const QString& path) {
    bool lossless = true;
    platform::qstringToCp1251(path, &lossless);
    return lossless;
}

// Keeps the folder and strips only the last suffix. Example: "/a/x.txt" becomes "/a/x.hc", and
// "/a/x.old.hc" keeps "x.old".
QString TProjectSession::ProjectFileOf(const QString& path) {
    const QFileInfo info(path);
    return withSeparator(info.absolutePath()) + info.completeBaseName() + kExtension;
}

void TProjectSession::SetFile(const QString& path) {
    const QFileInfo info(path);
    folder_ = withSeparator(info.absolutePath());
    name_ = info.completeBaseName();
}

// Without a baseline, DiffersFromFile reports the project as changed.
void TProjectSession::clear() {
    folder_.clear();
    name_.clear();
    baseline_.reset();
    stamp_ = {};
    restored_.reset();
}

// Taken after the kernel has opened or saved. When no text can be had, baseline_ stays empty and
// the project counts as changed.
void TProjectSession::Keep() {
    stamp_ = StampOf(FilePath());
    baseline_ = WorkDigest(workText_);
    if (!baseline_)
        logLine(ZO_RU("Не удалось получить текст проекта ") + "\"" + cp(ShownPath()) + "\"" +
                ZO_RU(" для сравнения с его файлом: проект будет считаться измененным"),
            LogLevel::Warning);
}

SessionResult TProjectSession::New(const std::string& name, const std::string& deviceFile) {
    if (!record_ || !record_->NewProject) return SessionResult::NotBound;
    // Closing is emitted before the kernel is asked, also when it refuses; the session's state is
    // then left as it was.
    emit Closing();
    if (record_->NewProject(name.c_str(), deviceFile.c_str()) != 0) return SessionResult::Refused;
    clear();
    name_ = platform::cp1251ToQString(name);
    emit Opened();
    return SessionResult::Done;
}

// The .hc name is built first. Without a record, the state is cleared and no signal is emitted. An
// unnamable path clears the state and emits Closed without asking the kernel.
SessionResult TProjectSession::Open(const QString& path) {
    const QString file = ProjectFileOf(path);
    if (!record_) {
        clear();
        return SessionResult::NotBound;
    }
    if (!KernelCanName(file)) {
        clear();
        emit Closed();
        return SessionResult::Unnamable;
    }
    emit Closing();
    // A missing OpenProject slot is treated as result -1: the failure path still closes and
    // clears, but the answer is NotBound.
    const int32_t r = record_->OpenProject ? record_->OpenProject(cp(file).c_str()) : -1;
    if (r != 0) {
        const SessionResult failed = OpenFailed(r);
        return record_->OpenProject ? failed : SessionResult::NotBound;
    }
    SetFile(file);
    Keep();
    emit Opened();
    return SessionResult::Done;
}

// Requires a non-nil record. The kernel is told to close with an empty name; -2 and -3 mean the
// file parsed but is no project, and any other code means Refused.
SessionResult TProjectSession::OpenFailed(int32_t result) {
    if (record_->CloseProject) record_->CloseProject("");
    clear();
    emit Closed();
    return result == kOpenRootNotOne || result == kOpenNoProjectRecord ? SessionResult::NotProject
                                                                        : SessionResult::Refused;
}

// Keep is not called, so there is no baseline and the project counts as changed until saved. The
// file's stamp is still taken, so a save over its own file is checked against it.
SessionResult TProjectSession::OpenRecovered(const TRecoveryCopy& copy) {
    if (!record_ || !openCopy_) return SessionResult::NotBound;
    if (!KernelCanName(copy.ProjectFile)) {
        clear();
        emit Closed();
        return SessionResult::Unnamable;
    }
    if (const int32_t r = OpenRecoveryCopy(openCopy_, copy.Path, cp(copy.ProjectFile)); r != 0) return OpenFailed(r);
    clear();
    if (copy.ProjectFile.isEmpty()) name_ = copy.Name;
    else SetFile(copy.ProjectFile);
    // No text to compare with: the project holds work its file lacks until it is saved.
    if (!folder_.isEmpty()) stamp_ = StampOf(FilePath());
    // Set after clear(), which resets it; RetireRestoredCopy uses it after the next save.
    restored_ = copy;
    emit Opened();
    return SessionResult::Done;
}

// Forgets the restored copy in every case. It removes the copy unless that copy is the file just
// written, and returns the removed path, or empty when nothing was removed.
QString TProjectSession::RetireRestoredCopy(const QString& written) {
    if (!restored_) return {};
    const TRecoveryCopy copy = *restored_;
    restored_.reset();
    if (copy.Path == written) return {};
    return RemoveRecoveryCopy(copy) ? copy.Path : QString();
}

SessionResult TProjectSession::MayReplace(const QString& path, const TFileStamp* accepted, TFileStamp* found) const {
    const TFileStamp none;
    const bool own = !folder_.isEmpty() && sameFile(path, FilePath());
    // Another file than the project's own: whatever regular file stands there was accepted.
    const TFileStamp& expected = accepted ? *accepted : own ? stamp_ : none;
    switch (CheckFile(expected, path)) {
    case FileCheck::Same: return SessionResult::Done;
    case FileCheck::NotAFile: return SessionResult::NotAFile;
    case FileCheck::Changed: break;
    }
    if (!accepted && !own) return SessionResult::Done;
    // The current stamp lets the caller show what is there and pass it back as accepted.
    if (found) *found = StampOf(path);
    return SessionResult::Changed;
}

SessionResult TProjectSession::Save(const QString& path, const TFileStamp* accepted, TFileStamp* found) {
    if (!record_ || !record_->SaveProject) return SessionResult::NotBound;
    if (!KernelCanName(path)) return SessionResult::Unnamable;
    // Held until the new file is stamped: another instance's save into the
    // folder comes wholly before or after, and its look at the file sees this one's.
    const FolderLock lock(QFile::encodeName(path).toStdString(), kSaveLockWait);
    if (lock.Busy()) return SessionResult::Busy;
    if (const SessionResult may = MayReplace(path, accepted, found); may != SessionResult::Done) return may;
    if (record_->SaveProject(cp(path).c_str()) != 0) return SessionResult::Refused;
    // SetFile comes before Keep so that the stamp is taken of the new path. Renamed is emitted
    // even when the path is unchanged.
    SetFile(path);
    Keep();
    emit Renamed();
    return SessionResult::Done;
}

void TProjectSession::Close() {
    emit Closing();
    // The kernel is given the project's file name; CloseForExit gives an empty name and emits no
    // Closed.
    if (record_ && record_->CloseProject) record_->CloseProject(cp(folder_ + name_ + kExtension).c_str());
    clear();
    emit Closed();
}

void TProjectSession::CloseForExit() {
    emit Closing();
    if (record_ && record_->CloseProject) record_->CloseProject("");
    clear();
}

// True without a baseline or when no current text can be had (logged); otherwise the digests are
// compared.
bool TProjectSession::DiffersFromFile() const {
    if (!baseline_) return true;  // never saved, or no text when it was kept (logged then)
    const std::optional<QByteArray> now = WorkDigest(workText_);
    if (!now)
        logLine(ZO_RU("Не удалось сравнить проект ") + "\"" + cp(ShownPath()) + "\"" +
                ZO_RU(" с его файлом: проект считается измененным"),
            LogLevel::Warning);
    return !now || *now != *baseline_;
}

QString TProjectSession::SaveRecoveryCopy() const {
    // Nothing without a project. A project never saved passes an empty file path along with its
    // name.
    if (name_.isEmpty()) return {};
    return WriteRecoveryCopy(saveCopy_, folder_.isEmpty() ? QString() : FilePath(), name_);
}

// ---------------------------------------------------------------------------------------------
// Sheets, header, library files

void TProjectSession::AddSheet() const {
    if (record_ && record_->AddSheet) record_->AddSheet();
}

void TProjectSession::EditProjectHeader() const {
    if (record_ && record_->EditProjectHeader) record_->EditProjectHeader();
}

int TProjectSession::SheetCount() const {
    // Only the low 16 bits of the kernel's count are used, giving 0 to 65535.
    return record_ && record_->GetSheetCount ? int(record_->GetSheetCount() & 0xFFFF) : 0;
}

QString TProjectSession::SheetName(int index) const {
    const TSheetRecord* sheet = record_ && record_->GetSheet ? record_->GetSheet(int16_t(index)) : nullptr;
    if (!sheet) return {};
    // Name may fill its field with no terminator; the zeroed buffer one byte longer ends the text
    // at the field's end.
    char name[sizeof sheet->Name + 1] = {};
    std::memcpy(name, sheet->Name, sizeof sheet->Name);
    return platform::cp1251ToQString(name);
}

void TProjectSession::OpenSheetWindow(const QString& sheet) const {
    if (record_ && record_->OpenSheetWindow) record_->OpenSheetWindow(cp(sheet).c_str());
}

int TProjectSession::LibraryFileCount() const {
    return record_ && record_->LibraryFileCount ? record_->LibraryFileCount() : 0;
}

QString TProjectSession::LibraryFile(int index) const {
    if (!record_ || !record_->GetLibraryFile) return {};
    const char* file = record_->GetLibraryFile(index);
    return file ? platform::cp1251ToQString(file) : QString();
}

// ---------------------------------------------------------------------------------------------
// Folders and device

std::string TProjectSession::FolderText(KernelFolder folder) const {
    // Each kind maps to its own getter. The text is copied at once; it is empty without a record
    // or slot.
    if (!record_) return {};
    TGetTextProc slot = nullptr;
    switch (folder) {
    case KernelFolder::Program: slot = record_->GetProgramFolder; break;
    case KernelFolder::Device: slot = record_->GetDeviceFolder; break;
    case KernelFolder::Project: slot = record_->GetProjectFolder; break;
    case KernelFolder::Struct: slot = record_->GetStructFolder; break;
    case KernelFolder::Upload: slot = record_->GetUploadFolder; break;
    case KernelFolder::Configuration: slot = record_->GetConfigurationFolder; break;
    case KernelFolder::DeviceRuntime: slot = record_->GetDeviceRuntimeFolder; break;
    }
    return slot ? copied(slot()) : std::string();
}

QString TProjectSession::FolderPath(KernelFolder folder) const {
    const std::string text = FolderText(folder);
    // An empty text stays an empty path rather than going through nativePath.
    return text.empty() ? QString() : QString::fromStdString(platform::nativePath(text));
}

QString TProjectSession::ProgramPath(const std::string& relative) const {
    if (!record_ || !record_->GetProgramFolder) return {};
    // Empty without the GetProgramFolder slot; relative is appended to the kernel's text before
    // the path is made native.
    return QString::fromStdString(platform::nativePath(FolderText(KernelFolder::Program) + relative));
}

std::string TProjectSession::DeviceFilePathText() const {
    return record_ && record_->GetDeviceFilePath ? copied(record_->GetDeviceFilePath()) : std::string();
}

std::string TProjectSession::DeviceProgramText() const {
    return record_ && record_->GetDeviceProgram ? copied(record_->GetDeviceProgram()) : std::string();
}

// ---------------------------------------------------------------------------------------------
// Modes and builds

int TProjectSession::Mode() const { return record_ && record_->GetMode ? record_->GetMode() : -1; }

void TProjectSession::SetMode(KernelMode mode) {
    if (!record_ || !record_->SetMode) return;
    // ModeChanged is emitted whenever the slot exists, after the kernel is asked.
    record_->SetMode(uint8_t(mode));
    emit ModeChanged();
}

SessionResult TProjectSession::BuildProjectFolder(const char* logName) const {
    if (!record_ || !record_->BuildProjectFolder) return SessionResult::NotBound;
    return resultOf(record_->BuildProjectFolder(logName));
}

SessionResult TProjectSession::CreateConfigFile(const std::string& cfgPath, const char* logName,
                                                std::vector<std::string>* libraries) const {
    // Cleared first, so the list is empty on NotBound. The kernel's list is taken even when it
    // fails.
    if (libraries) libraries->clear();
    if (!record_ || !record_->CreateConfigFile) return SessionResult::NotBound;
    if (!libraries) return resultOf(record_->CreateConfigFile(cfgPath.c_str(), logName, nullptr));
    TStringListTable list;
    const int32_t rc = record_->CreateConfigFile(cfgPath.c_str(), logName, list.List());
    *libraries = list.Items();
    return resultOf(rc);
}

// A snapshot of copied texts, so later kernel calls cannot overwrite them; CreateConfig is nil
// without a record.
TBuildInputs TProjectSession::BuildInputs() const {
    TBuildInputs in;
    in.ProjectName = cp(name_);
    in.DeviceFilePath = DeviceFilePathText();
    in.DeviceProgram = DeviceProgramText();
    in.ProgramFolder = FolderText(KernelFolder::Program);
    in.DeviceFolder = FolderText(KernelFolder::Device);
    in.DeviceRuntimeFolder = FolderText(KernelFolder::DeviceRuntime);
    in.ConfigurationFolder = FolderText(KernelFolder::Configuration);
    in.UploadFolder = FolderText(KernelFolder::Upload);
    in.CreateConfig = record_ ? record_->CreateConfigFile : nullptr;
    return in;
}

// ---------------------------------------------------------------------------------------------
// Option blocks

TOptionBlockSlot TProjectSession::LoadOptionBlockSlot() const { return record_ ? record_->LoadOptionBlock : nullptr; }
// Both option block slots are nil without a record.
TOptionBlockSlot TProjectSession::SaveOptionBlockSlot() const { return record_ ? record_->SaveOptionBlock : nullptr; }

}  // namespace zo::configurator
