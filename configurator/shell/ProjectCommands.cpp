/*
 * Runs the main window's project commands (new, open, save, save as, close) and rebuilds the File
 * and Project menus each time one opens. All kernel work goes through TProjectSession, and every
 * command does nothing with it while it is unbound. An open passes CheckOpenedFile, then
 * ConfirmDrop (which may save), then OpenChecked, which first offers the project's recovery
 * copies. A save passes through SaveTo, which asks before replacing a file another program changed
 * and can fall back to SaveAs. asked_ records the recovery copies already asked about in this run,
 * so OfferPrivateCopies skips the copies OfferRecoveredWork has already offered.
 */
#include "configurator/shell/ProjectCommands.h"

#include "common/abi/NewProjectData.h"
#include "configurator/link/KroDialogs.h"
#include "configurator/link/KroLog.h"
#include "configurator/link/ProjectSession.h"
#include "configurator/shell/Actions.h"
#include "configurator/shell/InputWithFileListDialog.h"
#include "configurator/shell/ProgramFrame.h"
#include "configurator/shell/ProgramPanels.h"
#include "configurator/shell/RecentFiles.h"
#include "configurator/shell/StartUp.h"
#include "platform/Web.h"
#include "configurator/windows/ISchemeWindow.h"
#include "platform/Cp1251.h"
#include "platform/DialogHook.h"
#include "platform/Paths.h"
#include "platform/ProgramLocaleFileList.h"
#include "platform/UiServices.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QUrl>

#include <cstring>
#include <optional>

namespace zo::configurator {

using platform::ru;

namespace {

// ProjectNameError compares the byte length of the Windows-1251 name, one byte per character, so a
// 61-byte name is refused.
constexpr int kProjectNameMax = 60;
// The cell of the icon strip that the File menu's "Выход" shows.
constexpr int kExitIcon = 24;
// The quote that quoted and the chooser titles put around names and paths.
const char kQ = '"';

// Windows-1251 bytes of text: the form the kernel, the name checks and the recent-files list take.
std::string cp(const QString& text) { return platform::qstringToCp1251(text); }

// A separator is added only to a non-empty folder that ends in neither '/' nor '\\', so "C:\\P"
// becomes "C:\\P/" and an empty folder stays empty, making the result a relative name.
QString withSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
    return folder;
}

// An item of its own (its own enabled state) that triggers the window's action.
QAction* proxyItem(QMenu& menu, QAction* action) {
    // Only the item's own enabled state is set by the menus, which leaves the shared action and
    // its shortcut as they are.
    QAction* item = menu.addAction(action->icon(), action->text(), action, &QAction::trigger);
    return item;
}

// The open and save choosers: non-native, run through the dialog hook.
QString chooseFile(QWidget* owner, bool save, const QString& title, const QString& folder, const QString& name) {
    // The proxy model is parented to the dialog, so it goes with the dialog when this function
    // returns.
    QFileDialog dialog(owner, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new platform::ProgramLocaleFileList(&dialog));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter("Orvanta config (*.hc)");
    dialog.setDefaultSuffix("hc");
    if (!name.isEmpty()) dialog.selectFile(name);
    // Any answer other than Accepted, including closing the box, gives an empty string, which
    // callers treat as cancel.
    if (platform::runDialog(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    // A folder chosen in place of a file also yields empty, the same as cancel.
    if (files.isEmpty() || QFileInfo(files.first()).isDir()) return {};
    QString file = files.first();
    // The extension is appended only when the chosen name has no suffix at all, so "a" gets
    // kProjectExtension but "a.txt" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += kProjectExtension;
    return file;
}

// A Russian literal of the sources (UTF-8).

// A name or path between quotes, as the messages show it.
QString quoted(const QString& text) { return kQ + text + kQ; }
// The same with the characters Windows-1251 lacks, and control characters, named.
QString quotedReadably(const QString& text) { return quoted(platform::readable(text)); }

// Passes the text and level straight to LogLine.
void log(const QString& text, uint8_t level) { LogLine(text, level); }

// A file time (ns since the epoch) as the boxes show it.
QString timeText(int64_t ns) {
    // Integer division drops the sub-millisecond part: 1000000123456 ns gives 1000000 ms.
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000).toString("dd.MM.yyyy HH:mm:ss");
}

}  // namespace

namespace {
// Shared by ReportUnnamablePath and OpenedFileError, so the box and the refusal say the same
// thing.
QString unnamableText(const QString& path) {
    return ru("Путь ") + quotedReadably(path) +
           ru(" содержит символы, которых нет в кодировке Windows-1251: проект по этому пути "
              "не может быть открыт или сохранен.");
}
}  // namespace

// Only shows the error box; the caller decides what happens next.
void ReportUnnamablePath(const QString& path, const QString& caption) {
    platform::showMessage(unnamableText(path), caption, platform::MessageKind::Error);
}

// The kernel-naming check comes first, because cp would lose the very characters it reports. The
// name check runs on completeBaseName, so "a.b.hc" is checked as "a.b". A bad name is refused even
// when the file does not exist, and a folder is refused before the existence test.
QString OpenedFileError(const QString& path) {
    if (!TProjectSession::KernelCanName(path)) return unnamableText(path);
    const QString shown = quotedReadably(path);
    const QFileInfo info(path);
    if (const QString error = ProjectNameError(cp(info.completeBaseName())); !error.isEmpty())
        return ru("Файл ") + shown + ru(" не открыт: ") + error;
    if (info.isDir()) return ru("Файл ") + shown + ru(" не открыт: это папка, а не файл проекта.");
    if (!info.exists()) return ru("Файл ") + shown + ru(" не найден.");
    return {};
}

// The two ifs are independent and together cover only Unnamable and NotProject. Done and every
// other result show nothing here, so callers log or box them themselves.
void ReportOpenFailure(SessionResult result, const QString& path) {
    const QString caption = ru("Открытие проекта");
    if (result == SessionResult::Unnamable) ReportUnnamablePath(path, caption);
    if (result == SessionResult::NotProject)
        platform::showMessage(ru("Файл ") + quotedReadably(path) +
                                  ru(" не является файлом проекта: в нем нет элемента <Orvanta_config> с "
                                     "разделом <Проект>."),
                              caption, platform::MessageKind::Error);
}

// The refusal is logged as an error and then shown, so it stays in the log after the box is
// dismissed.
bool CheckOpenedFile(const QString& path) {
    const QString error = OpenedFileError(path);
    if (error.isEmpty()) return true;
    log(error, LogLevel::Error);
    platform::showMessage(error, ru("Открытие проекта"), platform::MessageKind::Error);
    return false;
}

// Tries Project1, Project2 and so on with no upper bound. With Project1 and Project2 present in
// the folder, Project3 is returned.
QString ProposedProjectName(const QString& projectFolder) {
    for (int n = 1;; ++n) {
        const QString name = QString("Project%1").arg(n);
        if (!QFileInfo::exists(withSeparator(projectFolder) + name + kProjectExtension)) return name;
    }
}

// Checks run on the Windows-1251 bytes. Empty is tested first because front() and back() need at
// least one byte.
QString ProjectNameError(const std::string& name) {
    if (name.empty()) return ru("Не задано имя проекта.");
    // A line feed or another control character is named, not written into the message.
    const QString shown = quotedReadably(platform::cp1251ToQString(name));
    // Bytes equal characters in Windows-1251, so a 60-character name passes and 61 fails.
    if (name.size() > size_t(kProjectNameMax)) return ru("Имя проекта длиннее 60 символов: ") + shown;
    // Refused examples: "a..b", "a/b", " a", "a " and "a."; "a.b" passes.
    if (name.find("..") != std::string::npos || name.find_first_of("\\/:*?\"<>|") != std::string::npos ||
        name.front() == ' ' || name.back() == ' ' || name.back() == '.')
        return ru("Недопустимое имя проекта: ") + shown;
    // Bytes below 32 and DEL are refused, so a name holding a tab or a line feed never reaches the
    // kernel.
    for (unsigned char c : name)
        if (c < 32 || c == 127) return ru("Недопустимое имя проекта: ") + shown;
    return {};
}


// The window is the QObject parent, so these commands are destroyed with the main window.
TProjectCommands::TProjectCommands(TProjectSession& session, TActions& actions, TProgramPanels& panels,
                                   QMdiArea& area, QWidget& window, QMenu& fileMenu, QMenu& projectMenu)
    : QObject(&window), session_(session), actions_(actions), panels_(panels), area_(area),
      window_(window), fileMenu_(fileMenu), projectMenu_(projectMenu) {
    setObjectName("ProjectCommands");
    // Each action id is bound to the member it triggers; the configurator and upload actions used
    // in the Project menu are not connected here.
    actions_.ConnectAll<TProjectCommands>(this, {
        {ActionId::NewProject, &TProjectCommands::NewProjectExecute},
        {ActionId::OpenProject, &TProjectCommands::OpenProjectExecute},
        {ActionId::SaveProject, &TProjectCommands::SaveProjectExecute},
        {ActionId::SaveProjectAs, &TProjectCommands::SaveProjectAsExecute},
        {ActionId::CloseProject, &TProjectCommands::CloseProjectExecute},
        {ActionId::ProjectAddList, &TProjectCommands::ProjectAddListExecute},
        {ActionId::ProjectParam, &TProjectCommands::ProjectParamExecute},
        {ActionId::ScalePl, &TProjectCommands::ScalePlExecute},
        {ActionId::ScaleMi, &TProjectCommands::ScaleMiExecute},
        {ActionId::Scale100, &TProjectCommands::Scale100Execute},
    });
    // The menus are rebuilt at each opening, so their items follow the session's current state and
    // the recent list.
    connect(&fileMenu_, &QMenu::aboutToShow, this, [this] { FilesClick(fileMenu_); });
    connect(&projectMenu_, &QMenu::aboutToShow, this, [this] { Project1Click(projectMenu_); });
    // The first fill puts items in the menus before either is first shown.
    FilesClick(fileMenu_);
    Project1Click(projectMenu_);
}

// An empty program folder leaves the process's current directory unchanged.
void TProjectCommands::SetProgramFolderCurrent() {
    const QString folder = session_.FolderPath(KernelFolder::Program);
    if (!folder.isEmpty()) QDir::setCurrent(folder);
}

// true means the project may be dropped. A project that is not open, not bound, or in a run ended
// by a signal is dropped without asking.
bool TProjectCommands::ConfirmDrop() {
    // A run ended by a signal asks and saves nothing.
    if (!session_.IsOpen() || TerminatedBySignal() || !session_.Bound()) return true;
    // A project never saved has no file to compare with: it is unsaved work.
    const bool saved = !session_.Folder().isEmpty();
    // A saved project whose file still matches its state needs no question.
    if (saved && !session_.DiffersFromFile()) return true;
    const QString text = ru("Проект ") + quoted(saved ? session_.FilePath() : session_.Name()) +
                             ru(" изменен. Сохранить изменения?");
    // Yes saves as the Save command does; No drops the work; Cancel or closing the box keeps the
    // project.
    switch (platform::ask(text, ru("Сохранение проекта"), platform::Buttons::YesNoCancel)) {
    case platform::Answer::Yes:
        switch (SaveProject()) {
        case SaveOutcome::Saved: return true;
        // A failed save leads to the loop that offers another location or dropping the work.
        case SaveOutcome::Failed: return AfterFailedSave();
        case SaveOutcome::Cancelled: return false;
        }
        // Reached only if SaveProject returns none of the three outcomes; the project is kept.
        return false;
    case platform::Answer::No: return true;
    default: return false;
    }
}

// Does nothing unless the project holds work its file lacks. Nothing is asked; the outcome goes
// only to the log.
void TProjectCommands::KeepUnsavedWork() {
    if (!session_.IsOpen() || !session_.Bound() || !session_.DiffersFromFile()) return;
    const QString project = session_.ShownPath();
    // An empty result means no recovery copy could be written.
    const QString copy = session_.SaveRecoveryCopy();
    if (!copy.isEmpty()) {
        log(ru("Программа завершена сигналом: несохраненные изменения проекта ") + quoted(project) +
                ru(" записаны в ") + quoted(copy),
            LogLevel::Warning);
        // The work opened from an earlier copy is in the new one as well.
        if (const QString retired = session_.RetireRestoredCopy(copy); !retired.isEmpty())
            log(ru("Копия ") + quoted(retired) + ru(" удалена: ее изменения записаны в ") + quoted(copy),
                LogLevel::Information);
    } else {
        // A never-saved project can only be written into the recovery folder; a saved one was
        // tried beside its file as well, and the message names both places.
        log(ru("Программа завершена сигналом: не удалось записать несохраненные изменения проекта ") +
                quoted(project) + (session_.Folder().isEmpty() ? ru(" в ") : ru(" ни рядом с ним, ни в ")) +
                quoted(RecoveryFolder()),
            LogLevel::Error);
    }
}

// Copies come in the order RecoveryCopiesOf gives them. No moves on to the next copy. A copy that
// fails to open ends the loop and returns nothing, so the project file itself is opened.
std::optional<SessionResult> TProjectCommands::OfferRecoveredWork(const QString& projectFile) {
    for (const TRecoveryCopy& copy : RecoveryCopiesOf(projectFile)) {
        // Ended by a signal: nobody answers any more, and no copy is touched.
        if (TerminatedBySignal()) break;
        // Recorded before asking, so OfferPrivateCopies does not ask about this copy again,
        // whatever the answer.
        asked_.insert(copy.Path);
        if (!AskToRestore(copy)) continue;
        if (const SessionResult restored = RestoreCopy(copy); restored == SessionResult::Done) return restored;
        break;
    }
    return std::nullopt;
}

// Restores at most one copy per call. After a Yes, ConfirmDrop may still keep the open project,
// and then no later copy is asked about.
void TProjectCommands::OfferPrivateCopies() {
    if (!session_.Bound()) return;
    for (const TRecoveryCopy& copy : PrivateRecoveryCopies()) {
        if (TerminatedBySignal()) break;
        if (asked_.contains(copy.Path)) continue;
        asked_.insert(copy.Path);
        if (!AskToRestore(copy)) continue;
        if (!ConfirmDrop()) break;
        panels_.ClearReplacementLists();
        // A never-opened but saved project also counts, matching what CloseProjectExecute closes.
        if (session_.IsOpen() || !session_.Folder().isEmpty()) CloseForOpen();
        // Its result is not used here; RestoreCopy has already reported any failure.
        RestoreCopy(copy);
        break;
    }
}

// The copy counts as older when the project file was modified after the copy was written: a file
// time of 2000 ns against a copy written at 1000 ns. A copy without a project file has a file time
// of 0 and so is never older.
bool TProjectCommands::AskToRestore(const TRecoveryCopy& copy) {
    const int64_t saved = copy.ProjectFile.isEmpty() ? 0 : ModifiedNsOf(copy.ProjectFile);
    const bool older = saved > copy.WrittenNs;
    const QString project = copy.ProjectFile.isEmpty() ? copy.Name : copy.ProjectFile;
    QString text = (older ? ru("Найдена копия изменений проекта ")
                              : ru("Найдена копия несохраненных изменений проекта ")) +
                       quoted(project) + ru(", записанная, когда программа была завершена сигналом (") +
                       timeText(copy.WrittenNs) + "): " + quoted(copy.Path) + ".";
    if (older)
        text += ru(" Копия старше последнего сохранения проекта (") + timeText(saved) +
                ru("): изменений, сохраненных после нее, в ней нет.");
    text += ru(" Открыть проект с изменениями из копии?\n\nДа: открыть их как несохраненные изменения проекта "
                  "(команда \"Сохранить проект\" запишет их в его файл).\nНет: ") +
            (older ? ru("удалить копию.") : ru("оставить копию на месте."));
    // The whole question is logged before it is shown, so the log keeps it whatever the answer.
    log(text, LogLevel::Warning);
    if (platform::ask(text, ru("Открытие проекта"), platform::Buttons::YesNo) == platform::Answer::Yes) return true;
    // A box closed by a signal answered nothing: the copy stays.
    if (older && !TerminatedBySignal() && RemoveRecoveryCopy(copy))
        log(ru("Копия ") + quoted(copy.Path) + ru(" удалена."), LogLevel::Information);
    return false;
}

// Each failure shows exactly one box: ReportOpenFailure covers Unnamable and NotProject, and the
// box below covers every other result. Every failure is logged.
SessionResult TProjectCommands::RestoreCopy(const TRecoveryCopy& copy) {
    const SessionResult restored = session_.OpenRecovered(copy);
    const QString project = copy.ProjectFile.isEmpty() ? copy.Name : copy.ProjectFile;
    if (restored == SessionResult::Done) {
        log(ru("Открыты несохраненные изменения проекта ") + quoted(project) + ru(" из копии ") +
                quoted(copy.Path),
            LogLevel::Warning);
        return restored;
    }
    ReportOpenFailure(restored, copy.Path);
    log(ru("Ошибка открытия копии ") + quoted(copy.Path), LogLevel::Error);
    if (restored != SessionResult::NotProject && restored != SessionResult::Unnamable)
        platform::showMessage(ru("Не удалось открыть копию ") + quoted(copy.Path),
                              ru("Открытие проекта"), platform::MessageKind::Error);
    return restored;
}

// Repeats until a save elsewhere succeeds (true), No (true, the work is dropped) or Cancel
// (false). A cancelled or failed Save As asks again.
bool TProjectCommands::AfterFailedSave() {
    const QString text = ru("Проект ") + quoted(session_.Name()) +
                             ru(" не сохранен. Сохранить его в другом месте? (Нет: закрыть без сохранения)");
    for (;;) {
        switch (platform::ask(text, ru("Сохранение проекта"), platform::Buttons::YesNoCancel)) {
        case platform::Answer::Yes:
            if (SaveAs() == SaveOutcome::Saved) return true;
            break;
        case platform::Answer::No: return true;
        default: return false;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// New, open, save, close

void TProjectCommands::NewProjectExecute() {
    // data is zero-filled, so strncpy copying at most size-1 bytes always leaves the name
    // terminated.
    panels_.ClearReplacementLists();
    TNewProjectData data{};
    // Project<N> is chosen among the files of the "Project" subfolder of the current directory.
    const std::string proposed = cp(ProposedProjectName(QDir::current().filePath("Project")));
    std::strncpy(data.ProjectName, proposed.c_str(), sizeof data.ProjectName - 1);
    std::string name;
    std::string device;
    {
        // The dialogs library is held only inside this block, and is released before the session
        // creates the project.
        ScopedDialogsLibrary dialogs("\\System", &WriteLog);
        // Any result below 1 from the library dialog, a cancel included, brings up the built-in
        // name-and-device box instead.
        if (CallOpenDialogOfType(window_.window(), "TNewConfiguratorProject", &data) >= 1) {
            // strnlen keeps the read inside the field even when the dialog left no terminator.
            name.assign(data.ProjectName, strnlen(data.ProjectName, sizeof data.ProjectName));
            device.assign(data.DeviceFile, strnlen(data.DeviceFile, sizeof data.DeviceFile));
        } else if (InputWithFileListDialog(ru("Новый проект"), ru("Имя проекта:"), ru("Устройство:"),
                                           device, name, "Device\\", "*.dev") < 1) {
            name.clear();
            device.clear();
        }
    }
    // A missing name or device, or an unbound session, ends the command silently; a cancelled box
    // arrives here with both cleared.
    if (name.empty() || device.empty() || !session_.Bound()) return;
    // The name is checked after the dialog, since either dialog returns whatever text was typed.
    if (const QString error = ProjectNameError(name); !error.isEmpty()) {
        platform::showMessage(error, ru("Новый проект"), platform::MessageKind::Error);
        return;
    }
    // A new project gets its first sheet only after the kernel reports Done.
    if (session_.New(name, device) == SessionResult::Done) {
        platform::showMessage(ru("Проект ") + platform::cp1251ToQString(name) + ru(" создан."), QString());
        session_.AddSheet();
    }
}

// Clears the source panel as well, so it shows nothing from the project just closed.
void TProjectCommands::CloseForOpen() {
    session_.Close();
    panels_.ClearSource();
}

// The checks short-circuit: a refused file never asks ConfirmDrop, and a kept project is never
// replaced. The folder reset happens whatever the outcome.
bool TProjectCommands::OpenProjectFile(const QString& file, bool keepFolder) {
    const QString path = TProjectSession::ProjectFileOf(file);
    const bool opened = CheckOpenedFile(path) && ConfirmDrop() && OpenChecked(path);
    if (!keepFolder) SetProgramFolderCurrent();
    return opened;
}

// The open project is closed before the bound check, so an unbound session returns false with
// nothing open.
bool TProjectCommands::OpenChecked(const QString& path) {
    panels_.ClearReplacementLists();
    if (session_.IsOpen()) CloseForOpen();
    if (!session_.Bound()) return false;
    const std::optional<SessionResult> restored = OfferRecoveredWork(path);
    // A restored copy takes the place of opening the file; otherwise the file itself is opened.
    const SessionResult opened = restored ? *restored : session_.Open(path);
    // Called for every result; it shows nothing for Done.
    ReportOpenFailure(opened, path);
    if (opened == SessionResult::Done) return true;
    log(ru("Ошибка открытия проекта ") + quoted(path), LogLevel::Error);
    return false;
}

void TProjectCommands::OpenProjectExecute() {
    const QString folder = session_.FolderPath(KernelFolder::Project);
    // The chooser title quotes the program caption.
    const QString title = QString::fromUtf8("Открытие проекта ") + kQ + kProgramCaption + kQ;
    const QString file = chooseFile(&window_, false, title, folder, {});
    // Reset after the chooser whether a file was chosen or not.
    SetProgramFolderCurrent();
    // Cancel leaves the open project (if any) as it was, in the program and the kernel.
    if (!file.isEmpty()) OpenProjectFile(file);
}

namespace {

// Why a save wrote nothing, as the box says it; empty for the kernel's own failures.
QString notSavedText(SessionResult result, const QString& path) {
    // Only NotAFile and Busy get their own text. An empty result makes SaveTo show a generic box
    // and log nothing.
    const QString file = quotedReadably(path);
    switch (result) {
    case SessionResult::NotAFile:
        return ru("Проект не сохранен: по пути ") + file +
               ru(" теперь не файл, а папка, канал или устройство. Сохраните проект в другом месте.");
    case SessionResult::Busy:
        return ru("Проект не сохранен: в файл ") + file +
               ru(" сейчас сохраняет проект другая программа. Повторите сохранение позже.");
    default: return {};
    }
}

}  // namespace

// The first attempt accepts no stamp. Changed returns the stamp found, and Yes retries with that
// stamp accepted. If the file changed again meanwhile, the stamp differs and the question comes
// back. No hands over to SaveAs, which may call SaveTo again for the new path.
TProjectCommands::SaveOutcome TProjectCommands::SaveTo(const QString& path) {
    const QString caption = ru("Сохранение проекта");
    // Another program (a second instance) may have saved over the file since
    // this one opened or saved it: its work is not replaced unasked. The
    // session looks at the file while its save holds the folder, so that a
    // save in the meantime is seen too: the file found is accepted only after
    // asking, and looked at again.
    std::optional<TFileStamp> accepted;
    for (;;) {
        TFileStamp found;
        const SessionResult saved = session_.Save(path, accepted ? &*accepted : nullptr, &found);
        switch (saved) {
        case SessionResult::Done:
            // Only a successful save enters the path in the closed-projects recent list.
            AddRecentFile(platform::RegistryRoot::CurrentUser, kClosedProjectsKey, cp(path));
            // A recovery copy the project was restored from is removed once its work is in the
            // saved file.
            if (const QString retired = session_.RetireRestoredCopy(); !retired.isEmpty())
                log(ru("Копия ") + quoted(retired) + ru(" удалена: ее изменения сохранены в ") + quoted(path),
                    LogLevel::Information);
            return SaveOutcome::Saved;
        case SessionResult::Changed: break;
        // The unnamable box shows its own text and is not logged here.
        case SessionResult::Unnamable: ReportUnnamablePath(path, caption); return SaveOutcome::Failed;
        default: {
            QString text = notSavedText(saved, path);
            if (text.isEmpty()) text = ru("Не удалось сохранить проект ") + quoted(path);
            else log(text, LogLevel::Error);
            platform::showMessage(text, caption, platform::MessageKind::Error);
            return SaveOutcome::Failed;
        }
        }
        const QString text =
            ru("Файл проекта ") + quoted(path) +
            ru(" изменен другой программой после того, как он был открыт или сохранен здесь. Заменить его? "
               "(Нет: сохранить проект в другом месте)");
        switch (platform::ask(text, caption, platform::Buttons::YesNoCancel)) {
        case platform::Answer::Yes: accepted = found; break;
        case platform::Answer::No: return SaveAs();
        default: return SaveOutcome::Cancelled;
        }
    }
}

// Unbound or no open project gives Failed without showing anything.
TProjectCommands::SaveOutcome TProjectCommands::SaveProject() {
    if (!session_.Bound() || !session_.IsOpen()) return SaveOutcome::Failed;
    QString folder = session_.Folder();
    if (folder.isEmpty()) {
        folder = withSeparator(session_.FolderPath(KernelFolder::Project));
        // A project never saved does not silently replace a file of the same name.
        const QString path = folder + session_.Name() + kProjectExtension;
        if (QFileInfo::exists(path) &&
            platform::ask(ru("Файл ") + quoted(path) + ru(" уже существует. Заменить его?"),
                          ru("Сохранение проекта"), platform::Buttons::YesNo) != platform::Answer::Yes)
            return SaveOutcome::Cancelled;
    }
    return SaveTo(folder + session_.Name() + kProjectExtension);
}

void TProjectCommands::SaveProjectExecute() { SaveProject(); }

// A chosen file starts out as Failed, so an unbound session or a refused name returns Failed, and
// only an empty choice returns Cancelled.
TProjectCommands::SaveOutcome TProjectCommands::SaveAs() {
    const QString programFolder = session_.FolderPath(KernelFolder::Program);
    const QString title = QString::fromUtf8("Сохранение проекта ") + kQ + kProgramCaption + kQ;
    // The chooser opens in the "Project" subfolder of the program folder, with the project's name
    // proposed.
    const QString file = chooseFile(&window_, true, title, withSeparator(programFolder) + "Project",
                                    session_.Name() + kProjectExtension);
    SaveOutcome saved = file.isEmpty() ? SaveOutcome::Cancelled : SaveOutcome::Failed;
    if (!file.isEmpty() && session_.Bound()) {
        SetProgramFolderCurrent();
        const QString path = TProjectSession::ProjectFileOf(file);
        // The chosen file's base name passes the same test as a new project's name; a refused name
        // saves nothing.
        if (const QString error = ProjectNameError(cp(QFileInfo(file).completeBaseName())); !error.isEmpty())
            platform::showMessage(error, ru("Сохранение проекта"), platform::MessageKind::Error);
        else
            saved = SaveTo(path);
    }
    // The program folder is made current again after SaveTo, which may have run another chooser.
    if (session_.Bound()) SetProgramFolderCurrent();
    return saved;
}

void TProjectCommands::SaveProjectAsExecute() { SaveAs(); }

void TProjectCommands::CloseProjectExecute() {
    // Runs the drop question only when there is something to close; the source panel is cleared in
    // every case.
    if (session_.Bound() && (session_.IsOpen() || !session_.Folder().isEmpty())) {
        if (!ConfirmDrop()) return;
        panels_.ClearReplacementLists();
        // Folder and name are read before the session is closed.
        const QString path = session_.Folder() + session_.Name() + kProjectExtension;
        const bool saved = !session_.Folder().isEmpty();
        session_.Close();
        // A project never saved has no file to remember.
        if (saved) AddRecentFile(platform::RegistryRoot::CurrentUser, kClosedProjectsKey, cp(path));
    }
    panels_.ClearSource();
}

// tag is the entry's index in the recent list; an empty entry does nothing.
void TProjectCommands::FastOpenPrjClick(int tag) {
    const std::string path = GetRecentFile(platform::RegistryRoot::CurrentUser, kClosedProjectsKey, tag);
    if (path.empty()) return;
    // The stored Windows-1251 path is turned into native form. keepFolder leaves the current
    // directory as it is.
    OpenProjectFile(QString::fromStdString(platform::nativePath(path)), true);
}

// ---------------------------------------------------------------------------------------------
// Sheets, header, zoom

void TProjectCommands::ProjectAddListExecute() { session_.AddSheet(); }

void TProjectCommands::ProjectParamExecute() { session_.EditProjectHeader(); }

// Acts only when the active child yields a scheme window; with no active child, or another kind,
// nothing happens.
void TProjectCommands::ScalePlExecute() {
    if (ISchemeWindow* w = schemeWindowOf(area_.activeSubWindow())) w->ScalePlus();
}
void TProjectCommands::ScaleMiExecute() {
    if (ISchemeWindow* w = schemeWindowOf(area_.activeSubWindow())) w->ScaleMinus();
}
void TProjectCommands::Scale100Execute() {
    if (ISchemeWindow* w = schemeWindowOf(area_.activeSubWindow())) w->Scale100();
}

// ---------------------------------------------------------------------------------------------
// Menus

void TProjectCommands::FilesClick(QMenu& menu) {
    // Clearing and rebuilding at each opening keeps New and Open disabled exactly while a project
    // is open.
    menu.clear();
    const bool open = session_.IsOpen();
    QAction* neu = proxyItem(menu, actions_[ActionId::NewProject]);
    QAction* opn = proxyItem(menu, actions_[ActionId::OpenProject]);
    neu->setObjectName("FileNewProject");
    opn->setObjectName("FileOpenProject");
    neu->setEnabled(!open);
    opn->setEnabled(!open);
    menu.addAction(actions_[ActionId::CloseProject]);
    menu.addSeparator();
    menu.addAction(actions_[ActionId::SaveProject]);
    menu.addAction(actions_[ActionId::SaveProjectAs]);
    menu.addSeparator();
    using platform::RegistryRoot;
    // The list is pruned and shown only when its first entry is present. Entries are numbered from
    // 0 and stop at the first empty one, up to kRecentFileCount.
    if (!GetRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, 0).empty()) {
        PruneRecentFiles(RegistryRoot::CurrentUser, kClosedProjectsKey);
        for (int n = 0; n < kRecentFileCount; ++n) {
            const std::string path = GetRecentFile(RegistryRoot::CurrentUser, kClosedProjectsKey, n);
            if (path.empty()) break;
            QAction* item = menu.addAction(QString::number(n) + ". " + platform::cp1251ToQString(path));
            item->setObjectName(QString("Recent%1").arg(n));
            item->setData(n);
            // Each item captures its own index, which FastOpenPrjClick reads again from the list
            // when clicked.
            connect(item, &QAction::triggered, this, [this, n] { FastOpenPrjClick(n); });
        }
        menu.addSeparator();
    }
    // Exit closes the main window, which goes through whatever its close handling asks.
    QAction* quit = menu.addAction(actions_.Icon(kExitIcon), QString::fromUtf8("Выход"), &window_, &QWidget::close);
    quit->setObjectName("FileExit");
}

void TProjectCommands::Project1Click(QMenu& menu) {
    // clear() removes the items but leaves submenus made by addMenu as children of the menu, so
    // they are deleted here, or every opening would add more.
    menu.clear();
    // The submenus of the last opening go with their items.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    const bool open = session_.IsOpen();
    QAction* add = proxyItem(menu, actions_[ActionId::ProjectAddList]);
    add->setObjectName("ProjectMenuAddList");
    add->setEnabled(open);
    // Sheet and library-file submenus appear only for an open project in a bound session, and only
    // when they would have items.
    if (open && session_.Bound()) {
        const int sheets = session_.SheetCount();
        if (sheets > 0) {
            QMenu* sub = menu.addMenu(QString::fromUtf8("Схемы"));
            sub->setObjectName("Shems");
            for (int i = 0; i < sheets; ++i) {
                QAction* item = sub->addAction(session_.SheetName(i));
                item->setData(i);
                connect(item, &QAction::triggered, this, [this, i] { OpenShemClick(i); });
            }
        }
        const int files = session_.LibraryFileCount();
        if (files > 0) {
            QMenu* sub = menu.addMenu(QString::fromUtf8("Описание FBD"));
            sub->setObjectName("LibraryFiles");
            for (int i = 0; i < files; ++i) {
                QAction* item = sub->addAction(session_.LibraryFile(i));
                item->setData(i);
                connect(item, &QAction::triggered, this, [this, i] { OpenXMLClick(i); });
            }
        }
    }
    menu.addSeparator();
    QMenu* config = menu.addMenu(QString::fromUtf8("Конфигурация"));
    config->setObjectName("Configuration");
    config->addAction(actions_[ActionId::ProjectCreateCFG]);
    config->addAction(actions_[ActionId::ProjectUpload]);
    config->addAction(actions_[ActionId::ProjectOpenUpload]);
    // The run and stop items are added only when the device's program text equals that one exact
    // name.
    if (session_.DeviceProgramText() == "VT_win.exe") {
        config->addSeparator();
        config->addAction(actions_[ActionId::ProjectRunUpload]);
        config->addAction(actions_[ActionId::ProjectStopUpload]);
    }
    menu.addSeparator();
    // Project parameters stay disabled while no project is open, like the add-sheet item.
    QAction* param = proxyItem(menu, actions_[ActionId::ProjectParam]);
    param->setObjectName("ProjectMenuParam");
    param->setEnabled(open);
}

// The sheet is looked up by index at click time, so the name is read from the session as it is
// then.
void TProjectCommands::OpenShemClick(int tag) {
    if (!session_.Bound()) return;
    session_.OpenSheetWindow(session_.SheetName(tag));
}

namespace {
// A local file in the desktop's browser.
void openUrl(const QString& path) {
    // The local path is turned into a file URL; an empty path opens nothing.
    if (!path.isEmpty()) platform::OpenUrlInBrowser(QUrl::fromLocalFile(path).toString());
}
}  // namespace

// An empty library-file name does nothing. The name is passed to ProgramPath in Windows-1251.
void TProjectCommands::OpenXMLClick(int tag) {
    if (session_.LibraryFile(tag).isEmpty()) return;
    openUrl(session_.ProgramPath(cp(session_.LibraryFile(tag))));
}

}  // namespace zo::configurator
