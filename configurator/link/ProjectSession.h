#pragma once
// The program's one project session: the only owner of the open project's
// folder and name, and the only holder of the kernel record outside link/'s
// own binders (the window links that take the record from it). The shell and
// the windows reach the kernel through its typed calls; texts are QString here
// and Windows-1251 on the kernel's side. Every call answers "not bound" (or an
// empty value) while no kernel is bound, as a missing slot does.
//
// A project is open while its name is not empty; a new, never saved project
// has an empty folder. The project file is folder + name + ".hc".

#include "common/abi/KernelOptions.h"
#include "common/abi/LogProc.h"
#include "common/KroKernelConfig.h"
#include "configurator/link/ProjectComparison.h"
#include "configurator/link/RecoveryCopies.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TZoStringList;

namespace zo::configurator {

class IHostServices;

// The kernel's editing modes (GetMode / SetMode).
enum class KernelMode : int { Select = 0, Connect = 2, Debug = 3 };

// What a session call came to.
enum class SessionResult {
    Done,      // the kernel did it (result 0)
    NotBound,  // no kernel, or the record lacks the slot
    Refused,   // the kernel answered a failure (it has logged why)
    Unnamable, // the path has characters the kernel's Windows-1251 cannot hold: nothing was done
    NotProject, // the file opened, but holds no project (OpenProject: no single root, no project record)
    // Save: nothing was written, because of what stands at the path:
    Changed,   // another program's file, not the one opened or last saved here (nor the one accepted)
    NotAFile,  // a folder, a pipe, a device, or a link to one
    Busy,      // another instance kept saving into the folder the whole wait
};

// The kernel's folders, each as the kernel names it.
enum class KernelFolder { Program, Device, Project, Struct, Upload, Configuration, DeviceRuntime };

// The kernel's LoadOptionBlock / SaveOptionBlock (description path, value path, block, size).
using TOptionBlockSlot = int32_t (*)(const char* descriptionPath, const char* valuePath, void* block, int32_t size);
// The kernel's CreateConfigFile, as a builder plug-in is handed it.
using TCreateConfigSlot = int32_t (*)(const char* cfgPath, const char* logName, TZoStringList* list);

// What a build reads of the open project and its device, once per build
// (Windows-1251 texts as the kernel gives them).
struct TBuildInputs {
    std::string ProjectName;
    std::string DeviceFilePath;
    std::string DeviceProgram;
    std::string ProgramFolder;
    std::string DeviceFolder;
    std::string DeviceRuntimeFolder;
    std::string ConfigurationFolder;
    std::string UploadFolder;
    TCreateConfigSlot CreateConfig = nullptr;
};

class TProjectSession : public QObject {
    Q_OBJECT
public:
    explicit TProjectSession(TKernelOptions* record = nullptr, QObject* parent = nullptr);
    ~TProjectSession() override;

    // -- The kernel ------------------------------------------------------------------------------
    // Binds the kernel library ("\system" of the current folder, else of the
    // registry's program folder) and takes its record; false when not bound.
    bool BindKernel(void* application, TLogProc log);
    // Forgets the record and unbinds the kernel library (KernelDone first).
    void UnbindKernel(TLogProc log);
    // A record bound elsewhere (a test's fake); nil forgets it. saveCopy is
    // the kernel's SaveProjectCopy (nil: no recovery copy can be written),
    // workText its ProjectWorkText (nil: every project counts as unsaved
    // work), openCopy its OpenProjectCopy (nil: no recovery copy can be opened).
    void SetRecord(TKernelOptions* record, TPathProc saveCopy = nullptr, TProjectWorkTextProc workText = nullptr,
                   TOpenProjectCopyProc openCopy = nullptr) {
        record_ = record;
        saveCopy_ = saveCopy;
        workText_ = workText;
        openCopy_ = openCopy;
    }
    bool Bound() const { return record_ != nullptr; }
    // For link/'s binders only (the window links and the host slots).
    TKernelOptions* Record() const { return record_; }
    // The variable holding the record, for a link that follows it (the scheme windows).
    TKernelOptions* const* RecordSource() const { return &record_; }

    // The kernel's own log lines into the program's log (the logging
    // library's WriteLine), the host slots aimed at services, the conversion
    // record, then KernelInit.
    void Start(IHostServices* services);

    // -- The open project ------------------------------------------------------------------------
    bool IsOpen() const { return !name_.isEmpty(); }
    QString Name() const { return name_; }
    // With its trailing separator; empty for a project never saved.
    QString Folder() const { return folder_; }
    // folder + name + ".hc"; empty while no project is open.
    QString FilePath() const;
    // The path the titles show: the file, or the name alone for a project never saved.
    QString ShownPath() const;
    // The device description's path as the kernel names it.
    QString DeviceFilePath() const;
    // Whether the kernel can be handed the path: every character of it in Windows-1251.
    static bool KernelCanName(const QString& path);
    // The project file a chosen path stands for: its folder (absolute, with its
    // separator) + its name without extension + ".hc".
    static QString ProjectFileOf(const QString& path);

    // NewProject: on success the project is open, never saved.
    SessionResult New(const std::string& name, const std::string& deviceFile);
    // OpenProject of <folder><name>.hc, whatever extension the path has; the
    // project is open (named by that file) only once the kernel has opened it.
    // On a failure the kernel's project is closed and none is open. A path the
    // kernel cannot name reaches no kernel call (Unnamable, no project).
    SessionResult Open(const QString& path);
    // SaveProject to path; on success the project's file is path. A path the
    // kernel cannot name is not saved to (Unnamable, nothing changed). The
    // save holds the folder it writes into against other instances' saves
    // from its look at the path until the new file is stamped (Busy when one
    // held it too long), and replaces neither anything but a regular file
    // (NotAFile) nor, at the project's own file, another program's file:
    // only the file opened or last saved here, or the file accepted (Changed,
    // with the file found there in *found, to be accepted after asking).
    SessionResult Save(const QString& path, const TFileStamp* accepted = nullptr, TFileStamp* found = nullptr);
    // CloseProject of the project's file; no project afterwards.
    void Close();
    // As the program ends: the kernel's project closed and none open, told by
    // Closing alone (the windows are going).
    void CloseForExit();
    // Whether the project holds work its file lacks: the kernel's work text of
    // it now against the one when it was opened or last saved, in memory. A
    // comparison that cannot be made (the kernel makes no text) is logged and
    // counts as a difference, so that no work is dropped unasked.
    bool DiffersFromFile() const;
    // Keeps the project's unsaved work in a new recovery copy (RecoveryCopies.h:
    // beside the project file, else in the user's private folder), the
    // project's own file and the channel base untouched: the copy's path,
    // empty when it could be written nowhere.
    QString SaveRecoveryCopy() const;
    // Opens a recovery copy as its project's unsaved state: the project is
    // the copy's project file (or, never saved, its name alone) and holds
    // work that file lacks. A failure leaves no project, as Open's does.
    SessionResult OpenRecovered(const TRecoveryCopy& copy);
    // After the work opened from a recovery copy was saved: the copy is
    // removed; its path, empty when there was none to remove. A copy now
    // standing at written (the file the work was just saved into) is kept.
    QString RetireRestoredCopy(const QString& written = {});

    // -- Sheets, header, library files -----------------------------------------------------------
    void AddSheet() const;
    void EditProjectHeader() const;
    int SheetCount() const;
    QString SheetName(int index) const;
    void OpenSheetWindow(const QString& sheet) const;
    int LibraryFileCount() const;
    QString LibraryFile(int index) const;

    // -- Folders and device ----------------------------------------------------------------------
    // As the kernel names it (Windows-1251); empty when unbound.
    std::string FolderText(KernelFolder folder) const;
    // The same as a path of this file system.
    QString FolderPath(KernelFolder folder) const;
    // The program folder + a Windows-style relative path, as a path of this file system.
    QString ProgramPath(const std::string& relative) const;
    std::string DeviceFilePathText() const;
    std::string DeviceProgramText() const;

    // -- Modes and builds ------------------------------------------------------------------------
    // -1 while unbound.
    int Mode() const;
    void SetMode(KernelMode mode);
    // The kernel's upload-folder build, logging into logName.
    SessionResult BuildProjectFolder(const char* logName) const;
    // The configuration file; libraries (when given) gets the code files of its blocks.
    SessionResult CreateConfigFile(const std::string& cfgPath, const char* logName,
                                   std::vector<std::string>* libraries) const;
    TBuildInputs BuildInputs() const;

    // -- Option blocks ---------------------------------------------------------------------------
    // The kernel's LoadOptionBlock / SaveOptionBlock; nil when unbound.
    TOptionBlockSlot LoadOptionBlockSlot() const;
    TOptionBlockSlot SaveOptionBlockSlot() const;

signals:
    // The open project's records (its header, sheets, blocks) are about to go:
    // a close, or an open or a new project in its place. A window that shows
    // one of them lets it go now, before the kernel frees it.
    void Closing();
    void Opened();
    void Closed();
    // The project is kept in another file now (saved, saved as, or first saved).
    void Renamed();
    // The kernel was asked to change its editing mode (SetMode).
    void ModeChanged();

private:
    void SetFile(const QString& path);
    void clear();
    // After an open the kernel refused: no project.
    SessionResult OpenFailed(int32_t result);
    // The work text's digest and the file's stamp the later comparisons start from.
    void Keep();
    // Whether a save to path may replace what stands there (Done), else why not.
    SessionResult MayReplace(const QString& path, const TFileStamp* accepted, TFileStamp* found) const;

    TKernelOptions* record_;
    TPathProc saveCopy_ = nullptr;
    TProjectWorkTextProc workText_ = nullptr;
    TOpenProjectCopyProc openCopy_ = nullptr;
    // The recovery copy the open project's work came from, until it is saved.
    std::optional<TRecoveryCopy> restored_;
    // The digest of the project's work text as opened or last saved.
    std::optional<QByteArray> baseline_;
    TFileStamp stamp_;
    QString folder_;
    QString name_;
};

}  // namespace zo::configurator
