#pragma once
// Copies of unsaved work written as a signal ends the program, and finding
// them again.
//
// A copy of the project <folder>/<name>.hc goes beside it as
// <name>.hc.recovery, or <name>.hc.<n>.recovery (n from 2) when that name is
// taken: a copy never replaces a file, a link or another copy. The kernel
// writes it into a folder of its own made beside (0700), from where it is
// given its final name only where that name is free; it gets the project
// file's permission bits. Where nothing can be written beside the project
// (a read-only or full file system), and always for a project never saved,
// the copy goes into the user's private folder (RecoveryFolder, 0700) under
// the same names, with a note <copy>.project that names the project's file.
// Only regular files count as copies.

#include "common/abi/KernelOptions.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zo::configurator {

struct TRecoveryCopy {
    QString Path;
    // The project's file; empty for a project never saved.
    QString ProjectFile;
    // The project's name (its file name without ".hc").
    QString Name;
    int64_t WrittenNs = 0;
    // In the user's private folder rather than beside the project.
    bool Private = false;
};

// $XDG_STATE_HOME/Configurator/recovery (~/.local/state when unset or not absolute).
QString RecoveryFolder();

// Writes the project's text through saveCopy (the kernel's SaveProjectCopy)
// into a new copy for the project file projectFile (empty: never saved,
// named name): beside it, else in RecoveryFolder. The copy's path, or empty
// when it could be written nowhere.
QString WriteRecoveryCopy(TPathProc saveCopy, const QString& projectFile, const QString& name);

// The copies of the project file (beside it and in RecoveryFolder), newest first.
std::vector<TRecoveryCopy> RecoveryCopiesOf(const QString& projectFile);
// Every copy in RecoveryFolder, newest first.
std::vector<TRecoveryCopy> PrivateRecoveryCopies();
// The file's modification time (ns since the epoch), 0 when it is no regular file.
int64_t ModifiedNsOf(const QString& path);
// Removes the copy (and its note); false when it could not be removed.
bool RemoveRecoveryCopy(const TRecoveryCopy& copy);

}  // namespace zo::configurator
