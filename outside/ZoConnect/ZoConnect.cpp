// Stand-in for the product's outside connection library ZoConnect (program update: check, download, apply).
//
// The update source is named by the settings' UpdateSource (filled at
// initialization from the user's registry value "source" of
// Software\Orvanta\Configurator\Update): a folder, a "file:" address or an
// "http:" / "https:" address. It holds update.xml (root UPDATE; each child an
// entry with VERSION, INFO, IM and FILE children naming its files by NAME,
// EXEC="1" for programs) and the files of each entry below "<entry>/".
//
// StartDownload runs one operation for TargetName on the library's worker
// thread and posts NotifyMessage (kind 1) to WindowHandle when it ends:
//   AskDownload 1: fetch the list into <UpdateFolder>/update.xml and tell
//                  whether the entry's version differs from the one applied;
//   AskDownload 0: fetch the entry's files into <UpdateFolder>/<entry>/ and
//                  set UpdateReady.
//   A file is streamed into its staging file and refused past 512 MB; a file
//   named twice (in any spelling of the same path) is fetched once. One
//   operation ends after an hour at most, however slowly its bytes come.
// ApplyUpdate moves the staged files into the program folder under a journal
// (UpdateApply.h); an apply found interrupted when the library is handed the
// program's folders is finished or rolled back, and ResumedApply tells which
// (or that its journal was refused); one another program is still applying is
// left to it. Finalization cancels the worker's transfer and waits for the
// worker, so the library is never unloaded under it and the program's end is
// never held by a slow source.

#include "common/FileReplacement.h"
#include "common/SlotBarrier.h"
#include "common/abi/ConnectOptions.h"
#include "common/abi/ConnectSettings.h"
#include "outside/ZoConnect/UpdateApply.h"
#include "outside/ZoConnect/UpdateFiles.h"
#include "outside/ZoConnect/UpdateSource.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using zo::configurator::TConnectSettings;
using zo::connect::FetchResult;

constexpr char kSourceKey[] = "Software\\Orvanta\\Configurator\\Update";

TConnectOptions g_record{};
std::mutex g_settingsMutex;  // guards g_settings
TConnectSettings g_settings{};
std::mutex g_jobMutex;       // held by the worker's operation and by an apply
std::mutex g_threadMutex;    // guards g_worker
std::thread g_worker;
std::atomic<bool> g_busy{false};
std::atomic<bool> g_cancel{false};  // set while the library ends: the worker's transfer stops
std::string g_resumeChecked;  // the folders an interrupted apply was last looked for in

// A worker still running when the process ends is waited for, not torn down.
struct JoinAtExit {
    ~JoinAtExit() {
        g_cancel = true;
        if (g_worker.joinable()) g_worker.join();
    }
} g_joinAtExit;

void log(const std::string& text, uint8_t level) {
    if (g_record.Log) g_record.Log(text.c_str(), level);
}

// The log takes Windows-1251: a folder or a name of this system (UTF-8) is converted.
std::string cp(const std::string& utf8) { return zo::platform::utf8ToCp1251(utf8); }
const std::string Q = "\"";

void reportFailure(const char* slot, const char* what) noexcept {
    try {
        log(ZO_RU("Сбой в ") + slot + ZO_RU(" библиотеки ZoConnect: ") + what, kLogError);
    } catch (...) {
    }
}

template <size_t N>
std::string field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

template <size_t N>
void setField(char (&target)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), n);
    std::memset(target + n, 0, N - n);
}

void joinWorker() {
    std::lock_guard lock(g_threadMutex);
    if (g_worker.joinable()) g_worker.join();
}

// What one operation works with, taken from the settings when it starts.
struct Job {
    std::string source;
    zo::configurator::TProxySettings proxy;
    std::string target;
    std::string updateFolder;  // native
    bool askDownload;
    uint32_t window;
    uint32_t message;
};

// The fields one operation sets.
struct Outcome {
    int32_t connectError = 0;
    int32_t available = 0;
    std::string info;  // Windows-1251
    uint8_t ready = 0;
    int32_t lastError = 0;
};

// What a log line adds to "not received" for the result of a fetch (Windows-1251).
std::string notReceivedDetail(FetchResult fetched) {
    switch (fetched) {
        case FetchResult::Refused:
            return ZO_RU(" (отклонён: не обычный файл или больше ") +
                   std::to_string(zo::connect::kMaxUpdateFileBytes) + ZO_RU(" байт)");
        case FetchResult::TimedOut:
            return ZO_RU(" (прервано: обновление длилось дольше ") +
                   std::to_string(std::chrono::duration_cast<std::chrono::minutes>(zo::connect::kMaxUpdateTime).count()) +
                   ZO_RU(" мин)");
        case FetchResult::Cancelled: return ZO_RU(" (отменено: библиотека выгружается)");
        default: return {};
    }
}

Outcome runJob(const Job& job) {
    Outcome out;
    const zo::connect::UpdateSource source(job.source, job.proxy, zo::connect::kMaxUpdateFileBytes,
                                           zo::connect::kMaxUpdateTime, &g_cancel);
    if (!zo::connect::ValidEntryName(job.target) || job.updateFolder.empty()) {
        log(ZO_RU("Невозможно загрузить обновление ") + Q + job.target + Q + ZO_RU(" в папку ") + Q +
                cp(job.updateFolder) + Q,
            kLogWarning);
        out.lastError = zo::configurator::kDownloadRefused;
        return out;
    }
    std::string list;
    const FetchResult got = source.Fetch("update.xml", &list);
    std::vector<zo::connect::UpdateEntry> entries;
    if (got != FetchResult::Ok || !zo::connect::ParseUpdateList(list, &entries)) {
        out.connectError = got == FetchResult::Ok ? 0 : 1;
        out.lastError = zo::configurator::kDownloadNotReceived;
        log(ZO_RU("Не получен список обновлений из ") + Q + job.source + Q + notReceivedDetail(got),
            got == FetchResult::Cancelled ? kLogInformation : kLogWarning);
        return out;
    }
    std::error_code ec;
    fs::create_directories(job.updateFolder, ec);
    if (!zo::connect::WriteBelow(job.updateFolder, "update.xml", list, 0644))
        log(ZO_RU("Не записан список обновлений в папку ") + Q + cp(job.updateFolder) + Q, kLogWarning);
    const zo::connect::UpdateEntry* entry = nullptr;
    for (const auto& candidate : entries)
        if (candidate.name == job.target) entry = &candidate;
    if (!entry) return out;
    const bool newer = !entry->version.empty() &&
                       entry->version != zo::connect::ReadInstalledVersion(job.updateFolder, job.target);
    if (!newer) return out;
    out.info = zo::platform::utf8ToCp1251(entry->info.empty() ? entry->caption + " " + entry->version : entry->info);
    out.available = 1;
    if (job.askDownload) return out;

    // The download: the staging folder afresh, the manifest last.
    const fs::path staging = fs::path(job.updateFolder) / job.target;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    zo::connect::Manifest manifest;
    manifest.version = entry->version;
    std::set<std::string> named;  // the files as the paths they name below the staging folder
    for (const auto& file : entry->files) {
        zo::connect::StagedFile staged;
        if (!zo::connect::ValidEntryPath(file.name, &staged.name) || staged.name == ".manifest") {
            log(ZO_RU("Недопустимое имя файла ") + Q + cp(file.name) + Q + ZO_RU(" в обновлении ") + Q + job.target + Q +
                    ZO_RU(", обновление отклонено"),
                kLogWarning);
            out.lastError = zo::configurator::kDownloadRefused;
            fs::remove_all(staging, ec);
            return out;
        }
        if (!named.insert(staged.name).second) {
            log(ZO_RU("Файл ") + Q + cp(staged.name) + Q + ZO_RU(" указан в обновлении ") + Q + job.target + Q +
                    ZO_RU(" дважды, загружается один раз"),
                kLogWarning);
            continue;
        }
        staged.mode = file.executable ? 0755 : 0644;
        // Streamed into the staging file: never held whole, and bounded by the source.
        const std::unique_ptr<zo::FileReplacement> into = zo::connect::OpenBelow(staging.string(), staged.name, 0644);
        FetchResult fetched = FetchResult::NotWritten;
        if (into)
            fetched = source.Fetch(job.target + "/" + staged.name,
                                   [&into](const char* data, size_t size) { return into->Write(data, size); });
        if (fetched == FetchResult::Ok && into->Commit() != zo::kReplaceOk) fetched = FetchResult::NotWritten;
        if (fetched != FetchResult::Ok) {
            log(ZO_RU("Не получен файл ") + Q + cp(staged.name) + Q + ZO_RU(" обновления ") + Q + job.target + Q +
                    notReceivedDetail(fetched),
                fetched == FetchResult::Cancelled ? kLogInformation : kLogWarning);
            out.connectError = fetched == FetchResult::NoConnection ? 1 : 0;
            out.lastError = fetched == FetchResult::Refused      ? zo::configurator::kDownloadRefused
                            : fetched == FetchResult::NotWritten ? zo::configurator::kDownloadNotWritten
                                                                 : zo::configurator::kDownloadNotReceived;
            fs::remove_all(staging, ec);
            return out;
        }
        manifest.files.push_back(staged);
    }
    if (!zo::connect::WriteManifest(staging.string(), manifest)) {
        out.lastError = zo::configurator::kDownloadNotWritten;
        return out;
    }
    out.ready = 1;
    return out;
}

void workerBody(Job job) {
    Outcome out;
    {
        std::lock_guard jobLock(g_jobMutex);
        try {
            out = runJob(job);
        } catch (const std::exception& e) {
            reportFailure("StartDownload", e.what());
            out.lastError = zo::configurator::kDownloadNotWritten;
        }
    }
    {
        std::lock_guard lock(g_settingsMutex);
        g_settings.ConnectError = out.connectError;
        g_settings.UpdateAvailable1 = out.available;
        g_settings.UpdateAvailable2 = 0;
        setField(g_settings.UpdateInfo, out.info);
        g_settings.UpdateReady = out.ready;
        g_settings.LastError = out.lastError;
    }
    g_busy = false;
    zo::platform::PostWindowMessage(job.window, job.message, zo::configurator::kConnectOperationEnded, 0);
}

void initialize() {
    std::lock_guard lock(g_settingsMutex);
    g_settings = TConnectSettings{};
    g_settings.NotifyMessage = zo::configurator::kConnectNotifyMessage;
    g_settings.AskDownload = 1;
    setField(g_settings.UpdateSource,
             zo::platform::readRegistry(zo::platform::RegistryRoot::CurrentUser, kSourceKey, "source").value_or(""));
}

void finalize() {
    g_cancel = true;
    joinWorker();
    g_cancel = false;
    g_resumeChecked.clear();
}

void getSettings(void* settings) {
    if (!settings) return;
    std::lock_guard lock(g_settingsMutex);
    std::memcpy(settings, &g_settings, sizeof g_settings);
}

// Once the library knows the program's folders: an apply that was interrupted
// there is finished or rolled back, and the settings tell which.
void resumeInterruptedApply() {
    std::string programFolder, updateFolder;
    {
        std::lock_guard lock(g_settingsMutex);
        programFolder = field(g_settings.ProgramFolder);
        updateFolder = field(g_settings.UpdateFolder);
    }
    if (programFolder.empty() || updateFolder.empty() || g_resumeChecked == programFolder + "\n" + updateFolder) return;
    g_resumeChecked = programFolder + "\n" + updateFolder;
    std::lock_guard jobLock(g_jobMutex);
    const zo::connect::ResumedApply resumed = zo::connect::ResumeInterruptedApply(
        zo::platform::nativePath(programFolder), zo::platform::nativePath(updateFolder));
    using zo::connect::ResumeResult;
    if (resumed.result == ResumeResult::None) {
        // A journal the update folder's lock could not be taken for stays for a later look.
        if (!resumed.reason.empty()) log(ZO_RU("Журнал обновления оставлен: ") + cp(resumed.reason), kLogWarning);
        return;
    }
    if (resumed.result == ResumeResult::Busy) {
        log(ZO_RU("Журнал обновления оставлен программе, которая его применяет: ") + cp(resumed.reason), kLogInformation);
        return;
    }
    const struct {
        ResumeResult result;
        uint8_t field;
        std::string done;
        uint8_t level;
    } outcomes[] = {
        {ResumeResult::Finished, zo::configurator::kResumedFinished, ZO_RU(" завершено"), kLogMilestone},
        {ResumeResult::RolledBack, zo::configurator::kResumedRolledBack, ZO_RU(" отменено"), kLogWarning},
        {ResumeResult::Refused, zo::configurator::kResumedRefused, ZO_RU(" не продолжено, его журнал удален"), kLogWarning},
    };
    for (const auto& o : outcomes) {
        if (o.result != resumed.result) continue;
        log(ZO_RU("Прерванное обновление ") + Q + resumed.entry + Q + o.done +
                (resumed.reason.empty() ? "" : ": " + cp(resumed.reason)),
            o.level);
        std::lock_guard lock(g_settingsMutex);
        g_settings.ResumedApply = o.field;
        setField(g_settings.ResumedTarget, resumed.entry);
    }
}

void setSettings(void* settings) {
    if (!settings) return;
    {
        std::lock_guard lock(g_settingsMutex);
        std::memcpy(&g_settings, settings, sizeof g_settings);
    }
    resumeInterruptedApply();
}

void startDownload() {
    if (g_busy.exchange(true)) {
        log(ZO_RU("Операция обновления уже выполняется"), kLogWarning);
        return;
    }
    Job job;
    {
        std::lock_guard lock(g_settingsMutex);
        job.source = field(g_settings.UpdateSource);
        job.proxy = g_settings.Proxy;
        job.target = field(g_settings.TargetName);
        job.updateFolder = zo::platform::nativePath(field(g_settings.UpdateFolder));
        if (field(g_settings.UpdateFolder).empty()) job.updateFolder.clear();
        job.askDownload = g_settings.AskDownload != 0;
        job.window = g_settings.WindowHandle;
        job.message = g_settings.NotifyMessage;
        g_settings.UpdateReady = 0;
    }
    joinWorker();
    std::lock_guard lock(g_threadMutex);
    try {
        g_worker = std::thread(workerBody, std::move(job));
    } catch (...) {
        g_busy = false;
        throw;
    }
}

int32_t applyUpdate(const char* targetName, const char* programFolder, const char* updateFolder) {
    if (!targetName || !programFolder || !updateFolder || !*programFolder || !*updateFolder)
        return zo::configurator::kApplyNothingStaged;
    std::lock_guard jobLock(g_jobMutex);
    std::string reason;
    const int32_t result = zo::connect::ApplyStaged(zo::platform::nativePath(programFolder),
                                                    zo::platform::nativePath(updateFolder), targetName, &reason);
    if (result == zo::configurator::kApplyOk) {
        log(ZO_RU("Обновление ") + Q + targetName + Q + ZO_RU(" установлено"), kLogInformation);
        std::lock_guard lock(g_settingsMutex);
        g_settings.UpdateReady = 0;
        g_settings.UpdateAvailable1 = 0;
        g_settings.LastError = 0;
    } else {
        log(ZO_RU("Обновление ") + Q + targetName + Q + ZO_RU(" не установлено: ") + cp(reason), kLogWarning);
        std::lock_guard lock(g_settingsMutex);
        g_settings.LastError = result;
    }
    return result;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GetInfo(void** record, int32_t* size) {
    const std::string& description = ZO_RU("Обновление из папки или по адресу");
    std::memset(g_record.Description, 0, sizeof g_record.Description);
    std::memcpy(g_record.Description, description.data(), std::min(description.size(), sizeof g_record.Description - 1));
    g_record.Initialize = zo::SlotBarrier<reportFailure, "Initialize", initialize>::Call;
    g_record.Finalize = zo::SlotBarrier<reportFailure, "Finalize", finalize>::Call;
    g_record.GetSettings = zo::SlotBarrier<reportFailure, "GetSettings", getSettings>::Call;
    g_record.SetSettings = zo::SlotBarrier<reportFailure, "SetSettings", setSettings>::Call;
    g_record.StartDownload = zo::SlotBarrier<reportFailure, "StartDownload", startDownload>::Call;
    g_record.ApplyUpdate =
        zo::SlotBarrier<reportFailure, "ApplyUpdate", applyUpdate, zo::configurator::kApplyFailed>::Call;
    *record = &g_record;
    *size = int32_t(sizeof(TConnectOptions));
}
