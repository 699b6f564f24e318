/*
 * Connects the program to the update library reached through ConnectOptionsPtr. The library's
 * state lives in a TConnectSettings record that is fetched, changed and handed back with
 * SetSettings. StartConnectSession loads the library on first use and fills the record with the
 * program folder, the target and the message window. The library's notices then arrive as window
 * messages and run UpdateComplit, which asks whether to download or apply and reports failures.
 * Menu items start a download for the program or for an entry of the update list, and a journal
 * left by an interrupted apply is reported once at start-up.
 */
#include "configurator/shell/ProgramUpdate.h"

#include "common/abi/ConnectOptions.h"
#include "configurator/link/KroConnect.h"
#include "configurator/link/KroLog.h"
#include "configurator/shell/MenuXml.h"
#include "configurator/shell/MessageDlgWithCaptions.h"
#include "configurator/shell/Options.h"
#include "platform/Web.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "platform/WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <ctime>

namespace zo::configurator {

using platform::ru;

namespace {

constexpr char kProgramTarget[] = "Configurator";

template <size_t N>
void setField(char (&target)[N], const std::string& text) {
    // Copies at most N - 1 bytes and zero-fills the rest, so the field always ends in a zero: with
    // N = 8, a 12-byte text keeps its first 7 bytes.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), n);
    std::memset(target + n, 0, N - n);
}

template <size_t N>
std::string field(const char (&text)[N]) {
    // Reads up to the first zero, or all N bytes when there is no zero.
    return std::string(text, strnlen(text, N));
}

// A field of the library's record, quoted, for a message.
template <size_t N>
QString quotedField(const char (&text)[N]) {
    return platform::quotedWord(field(text));
}

bool libraryUsable() {
    return ConnectOptionsPtr && ConnectOptionsPtr->GetSettings && ConnectOptionsPtr->SetSettings;
}

TConnectSettings fetchSettings() {
    TConnectSettings s{};
    // Starts from a zeroed record; every caller runs only after libraryUsable held, because
    // GetSettings is called without a test.
    ConnectOptionsPtr->GetSettings(&s);
    return s;
}

}  // namespace

// With a UTC local zone, unixSeconds 0 gives local midnight of 1970-01-01, localSeconds 0 and a
// result of 25569.0; noon of that day gives 25569.5. In other zones the zone's offset is folded
// into the result.
double DaysSince1899(int64_t unixSeconds) {
    const time_t t = time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // The local clock reading taken as if it were UTC, then counted from 1899-12-30.
    std::tm asUtc = local;
    const int64_t localSeconds = int64_t(timegm(&asUtc));
    constexpr int64_t kEpochOffsetDays = 25569;  // 1899-12-30 .. 1970-01-01
    return double(kEpochOffsetDays) + double(localSeconds) / 86400.0;
}

TProgramUpdate::TProgramUpdate(TProjectSession& session, std::function<void(int, const QString&)> status, QObject* parent)
    : QObject(parent), session_(session), status_(std::move(status)) {
    // Notices carry their kind in wParam; other message numbers are ignored.
    token_ = platform::RegisterMessageWindow(this, [this](uint32_t message, intptr_t wParam, intptr_t) {
        if (message == kConnectNotifyMessage) UpdateComplit(wParam);
    });
    // Once the main window is up and the kernel knows the program folder.
    QTimer::singleShot(0, this, &TProgramUpdate::ReportResumedApply);
}

void TProgramUpdate::ReportResumedApply() {
    const std::string folder = session_.FolderText(KernelFolder::Program);
    // At start-up, only a journal left in the Update folder loads the library; StartConnectSession
    // then reports the interrupted apply.
    if (!folder.empty() && platform::fileExists(folder + "\\Update\\apply.journal")) StartConnectSession();
}

void TProgramUpdate::TellResumedApply() {
    TConnectSettings s = fetchSettings();
    if (s.ResumedApply == kResumedNone) return;
    // Any state other than none, finished or refused is reported as rolled back.
    const bool finished = s.ResumedApply == kResumedFinished;
    QString text = ru("Прерванное обновление ") + quotedField(s.ResumedTarget);
    if (finished)
        text += ru(" завершено.");
    else if (s.ResumedApply == kResumedRefused)
        text += ru(" не продолжено: его журнал указывает на файлы вне папки программы. Журнал удален, файлы не "
                   "изменены.");
    else
        text += ru(" отменено: восстановлены прежние файлы программы.");
    LogLine(text, finished ? kLogMilestone : kLogWarning);
    platform::showMessage(text, {}, finished ? platform::MessageKind::Information : platform::MessageKind::Warning);
    // Clearing the state and writing it back keeps the notice from showing again on the next load.
    s.ResumedApply = kResumedNone;
    ConnectOptionsPtr->SetSettings(&s);
}

void TProgramUpdate::TellDownloadFailed(const TConnectSettings& s) {
    QString why;
    // A connection error is reported first, before LastError is looked at.
    if (s.ConnectError != 0) why = ru("нет соединения с источником обновлений.");
    else if (s.LastError == kDownloadRefused)
        why = ru("источник обновлений передал недопустимый файл или файл больше 512 МБ.");
    else why = ru("файл обновления не получен или не записан.");
    const QString text = ru("Обновление ") + quotedField(s.TargetName) + ru(" не загружено: ") + why;
    LogLine(text, kLogWarning);
    platform::showMessage(text, {}, platform::MessageKind::Warning);
}

TProgramUpdate::~TProgramUpdate() { platform::UnregisterMessageWindow(token_); }

std::string TProgramUpdate::UpdateListFile() const {
    const std::string folder = session_.FolderText(KernelFolder::Program);
    return folder.empty() ? std::string() : folder + "\\Update\\update.xml";
}

bool TProgramUpdate::StartConnectSession() {
    // Once the library is loaded this only checks that it is usable; the record is set up, and the
    // resumed apply reported, only on the first load.
    if (ConnectOptionsPtr) return libraryUsable();
    LoadConnectLibrary("\\system", qApp, nullptr, &WriteLog);
    if (!libraryUsable()) return false;
    TConnectSettings s = fetchSettings();
    // The library notifies through the registered message window with kConnectNotifyMessage, which
    // the constructor's callback turns into an UpdateComplit call.
    s.WindowHandle = token_;
    s.NotifyMessage = kConnectNotifyMessage;
    const std::string folder = session_.FolderText(KernelFolder::Program);
    setField(s.ProgramFolder, folder);
    setField(s.UpdateFolder, folder.empty() ? std::string() : folder + "\\Update");
    setField(s.TargetName, kProgramTarget);
    s.AskDownload = 1;
    s.UpdateReady = 0;
    s.Proxy = ProgramOptionBlocks().Connect;
    ConnectOptionsPtr->Log = &WriteLog;
    ConnectOptionsPtr->SetSettings(&s);
    TellResumedApply();
    return true;
}

void TProgramUpdate::AddUpdateMenu(QMenu* menu) {
    if (!menu || !StartConnectSession()) return;
    const std::string list = UpdateListFile();
    if (!list.empty() && UpdateMenuExists(list)) {
        // A separator is added only when the menu already has items.
        if (!menu->actions().isEmpty()) menu->addSeparator();
        QMenu* updates = menu->addMenu(QString::fromUtf8("Обновить"));
        updates->setObjectName("UpdateMenu");
        // The list's entries go into this submenu, and their clicks are passed to UpdateClick.
        LoadUpdateMenu(list, updates, [this](QAction* item) { UpdateClick(item); });
        QAction* show = menu->addAction(QString::fromUtf8("Структура обновления"), this,
                                        &TProgramUpdate::OpenUpdateXMLClick);
        show->setObjectName("OpenUpdateXML");
    } else {
        QAction* update = menu->addAction(QString::fromUtf8("Обновить Orvanta Configurator"), this,
                                          &TProgramUpdate::UpdateConfiguratorClick);
        update->setObjectName("UpdateConfigurator");
    }
}

void TProgramUpdate::StartTarget(const std::string& target) {
    TConnectSettings s = fetchSettings();
    setField(s.TargetName, target);
    s.AskDownload = 1;
    s.UpdateReady = 0;
    ConnectOptionsPtr->SetSettings(&s);
    // StartDownload may be absent; then only the settings are written.
    if (ConnectOptionsPtr->StartDownload) ConnectOptionsPtr->StartDownload();
}

void TProgramUpdate::UpdateConfiguratorClick() {
    if (StartConnectSession()) StartTarget(kProgramTarget);
}

void TProgramUpdate::UpdateClick(QAction* sender) {
    // A tag of -1 (no sender, or an item without a block) starts nothing.
    const int tag = sender ? MenuItemTag(sender) : -1;
    if (tag == -1 || !StartConnectSession()) return;
    // The entry the item showed, even when the list was rewritten since.
    std::string name;
    const QVariant kept = sender->property(kUpdateEntryProperty);
    if (kept.isValid())
        name = platform::qstringToCp1251(kept.toString());
    else
        GetUpdateEntryName(UpdateListFile(), tag, &name);
    if (!name.empty()) StartTarget(name);
}

void TProgramUpdate::OpenUpdateXMLClick() {
    const std::string list = UpdateListFile();
    if (list.empty()) return;
    platform::OpenUrlInBrowser(QUrl::fromLocalFile(QString::fromStdString(platform::nativePath(list))).toString());
}

void TProgramUpdate::UpdateComplit(intptr_t kind) {
    // A notice that comes while a question is open is not asked about again:
    // the open question's answer acts on the library's state.
    if (asking_) return;
    if (!StartConnectSession()) return;
    TConnectSettings s = fetchSettings();
    bool downloadStarted = false;
    if (kind == kConnectOperationEnded) {
        if (s.ConnectError != 0) {
            // The reset connection state is written back by the final SetSettings below.
            s.ConnectState = 0;
            if (status_) status_(3, ru("нет соеденения"));
            LogLine(ru("Отсутствует соединения с интернетом."), kLogWarning);
        } else {
            const QString target = quotedField(s.TargetName);
            std::string info = field(s.UpdateInfo);
            // Asked only while the library still wants confirmation; a yes clears AskDownload, so
            // a later notice goes on to the apply question.
            if ((s.UpdateAvailable1 != 0 || s.UpdateAvailable2 != 0) && s.AskDownload != 0) {
                asking_ = true;
                const int answer = MessageDlgWithCaptions(
                    ru("Доступно обновление ") + target + "\n\r" + platform::cp1251ToQString(info) + "\n\r" +
                        ru("загрузить обновление?"),
                    ru("Загрузить обновление программы?"), TMsgDlgType::mtCustom, ru("да,нет"),
                    DlgButton(mbYes) | DlgButton(mbNo));
                asking_ = false;
                if (answer == mrYes && libraryUsable()) {
                    s.AskDownload = 0;
                    s.UpdateReady = 0;
                    ConnectOptionsPtr->SetSettings(&s);
                    if (ConnectOptionsPtr->StartDownload) ConnectOptionsPtr->StartDownload();
                    downloadStarted = true;
                }
            }
            // Reached when no download started on this notice and the record shows one that was
            // confirmed (AskDownload 0) and is ready (UpdateReady set).
            if (!downloadStarted && s.AskDownload == 0 && s.UpdateReady != 0) {
                if (info.size() > 255) info.resize(255);  // of the record's bytes
                asking_ = true;
                const int answer = MessageDlgWithCaptions(
                    platform::cp1251ToQString(info) + "\n\r" + ru("применить обновление?"),
                    ru("Применить обновление программы?"), TMsgDlgType::mtCustom, ru("да,нет"), DlgButton(mbYes) | DlgButton(mbNo));
                asking_ = false;
                if (answer == mrYes && libraryUsable() && ConnectOptionsPtr->ApplyUpdate) {
                    const int32_t applied = ConnectOptionsPtr->ApplyUpdate(s.TargetName, s.ProgramFolder, s.UpdateFolder);
                    // The library's own fields changed with the apply: continue from them.
                    const uint8_t connectState = s.ConnectState;
                    // ConnectState keeps its value from before the apply, while every other field
                    // is fetched again.
                    s = fetchSettings();
                    s.ConnectState = connectState;
                    if (applied == kApplyOk) {
                        platform::showMessage(ru("Обновление программы будут\n\rдоступны после перезапуска\n\rпрограммы."),
                                              QString());
                        const double now = DaysSince1899(int64_t(std::time(nullptr)));
                        // Only after a successful apply, the current time as days since 1899-12-30
                        // is written into the Update option block at byte 8.
                        std::memcpy(ProgramOptionBlocks().Update + 8, &now, sizeof now);
                    } else {
                        const QString text = ru("Обновление ") + target + ru(" не применено.");
                        LogLine(text, kLogWarning);
                        platform::showMessage(text, {}, platform::MessageKind::Warning);
                    }
                }
            }
        }
    }
    // A download the user asked for that ended without an update to apply.
    if (kind == kConnectOperationEnded && !downloadStarted && s.AskDownload == 0 && s.UpdateReady == 0 &&
        (s.ConnectError != 0 || s.LastError != 0))
        TellDownloadFailed(s);
    // After a download has started the library's worker owns the settings:
    // handing the record of before back would undo what it sets.
    if (!downloadStarted && libraryUsable()) ConnectOptionsPtr->SetSettings(&s);
}

}  // namespace zo::configurator
