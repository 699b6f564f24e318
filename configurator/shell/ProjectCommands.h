#pragma once
// The project commands of the main window: new, open, save, save as, close,
// the File and Project menus rebuilt at each opening, the recent projects,
// the sheet and library-file items, the zoom of the active scheme window, a
// new sheet and the project header. They reach the kernel only through the
// project session and do nothing with it while it is unbound.

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

#include <functional>
#include <string>

class QMdiArea;
class QMenu;
class QWidget;

namespace zo::configurator {

enum class SessionResult;
struct TRecoveryCopy;
class TActions;
class TProgramPanels;
class TProjectSession;

// "Project" + the first N from 1 for which <folder>/Project<N>.hc does not exist.
QString ProposedProjectName(const QString& projectFolder);
// Empty when the name (Windows-1251, as the kernel is handed it) can be a
// project's file name, else the message: empty, longer than 60 characters,
// holding a separator, ".." or a character a file name cannot hold.
QString ProjectNameError(const std::string& name);
// The box that refuses a project path the kernel cannot name (characters
// outside Windows-1251), naming the path readably.
void ReportUnnamablePath(const QString& path, const QString& caption);
// Before a project file is opened (command line, open, recent list): empty
// when the kernel may be handed it, else the message that refuses it - a path
// outside Windows-1251, a file name New and Save As would refuse as a
// project's name, no such file, a folder.
QString OpenedFileError(const QString& path);
// Shows OpenedFileError's message when there is one; true when path may be opened.
bool CheckOpenedFile(const QString& path);
// The box for an open of path that came to Unnamable or NotProject; nothing for other results.
void ReportOpenFailure(SessionResult result, const QString& path);

class TProjectCommands : public QObject {
    Q_OBJECT
public:
    // Connects the commands to their actions and fills the two menus "Файл"
    // and "Проект" at each opening. The zoom commands act on the active child
    // of area; dialogs are owned by window.
    TProjectCommands(TProjectSession& session, TActions& actions, TProgramPanels& panels, QMdiArea& area,
                     QWidget& window, QMenu& fileMenu, QMenu& projectMenu);

    void NewProjectExecute();
    void OpenProjectExecute();
    void SaveProjectExecute();
    void SaveProjectAsExecute();
    void CloseProjectExecute();
    void ProjectAddListExecute();
    void ProjectParamExecute();
    void ScalePlExecute();
    void ScaleMiExecute();
    void Scale100Execute();

    void FilesClick(QMenu& menu);
    void Project1Click(QMenu& menu);
    void FastOpenPrjClick(int tag);
    void OpenShemClick(int tag);
    void OpenXMLClick(int tag);

    // The one way a project file is opened (the command line, the open
    // command, the recent list): the file is checked, the open project is
    // dropped (asking about its unsaved work), then the kernel opens
    // <folder><name>.hc; a failure is told, logged and leaves no project. A
    // file refused by the check or a kept project leaves the open project as
    // it was. The program folder is current afterwards unless keepFolder (the
    // recent list leaves the current folder as it is). true: the project opened.
    bool OpenProjectFile(const QString& file, bool keepFolder = false);

    // Before the open project is dropped (another opened, closed, the program
    // closed): Да/Нет/Отмена when it holds work its file lacks; Да saves it as
    // "Схранить проект" does (a project never saved into the kernel's project
    // folder, asking before it replaces a file). false: keep the project.
    bool ConfirmDrop();

    // As a signal ends the program: work the project's file lacks is written
    // into a new recovery copy, nothing asked, and the log says where.
    void KeepUnsavedWork();
    // Before the project file is opened: for each of its recovery copies
    // (newest first) asks whether to open its work instead; the open of the
    // copy the answer Да took (Done), or nothing when the file is to be opened.
    std::optional<SessionResult> OfferRecoveredWork(const QString& projectFile);
    // At start-up: asks the same of every copy in the user's private recovery
    // folder not asked of yet, whatever project is open; Да drops the open
    // project as closing it does and opens the copy's work.
    void OfferPrivateCopies();

    QMenu* FileMenu() const { return &fileMenu_; }
    QMenu* ProjectMenu() const { return &projectMenu_; }

private:
    enum class SaveOutcome { Saved, Failed, Cancelled };

    // Opens the checked project file path in place of the open project; false (and no project) on failure.
    bool OpenChecked(const QString& path);
    // The open project closed before another is opened.
    void CloseForOpen();
    // Save: to the project's file, or (never saved) into the kernel's project
    // folder, asking before it replaces a file there.
    SaveOutcome SaveProject();
    // Saves to path; a failure is reported and changes nothing else. Over the
    // project's own file changed since it was opened or saved here, asks first:
    // replace it, save elsewhere (the save-as chooser) or cancel.
    SaveOutcome SaveTo(const QString& path);
    // The save-as chooser and the save; Cancelled when the chooser was.
    SaveOutcome SaveAs();
    // After the save the drop question asked for failed: save elsewhere (Да),
    // drop the work (Нет) or keep the project (Отмена), until one is done.
    bool AfterFailedSave();
    void SetProgramFolderCurrent();
    // The question for one copy (Да/Нет; a copy older than its project's last
    // save says so, and Нет removes it); true: open its work.
    bool AskToRestore(const TRecoveryCopy& copy);
    // Opens the copy's work as its project's unsaved state; a failure is reported.
    SessionResult RestoreCopy(const TRecoveryCopy& copy);

    TProjectSession& session_;
    TActions& actions_;
    TProgramPanels& panels_;
    QMdiArea& area_;
    QWidget& window_;
    QMenu& fileMenu_;
    QMenu& projectMenu_;
    // The recovery copies asked of in this run.
    QSet<QString> asked_;
};

}  // namespace zo::configurator
