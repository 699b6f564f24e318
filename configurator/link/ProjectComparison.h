#pragma once
// Whether the open project holds work its file lacks, and whether its file is
// still the one the program opened or saved, found without writing any file.
// The kernel, which alone knows the project file's format, hands over the
// project's work text in memory (its ProjectWorkText export: the text a save
// would write, what is not the user's work at fixed values); its digest is
// compared with the one kept when the project was opened or last saved. The
// file at the project's name is only looked at while it is a regular file,
// opened without waiting and read no further than the size it had.

#include "common/abi/ProjectWorkText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zo::configurator {

// The digest of the project's work text now; nothing when the kernel could
// make no text (it has logged why) or none is bound.
std::optional<QByteArray> WorkDigest(TProjectWorkTextProc workText);

// What a project file was when the program opened or saved it: which file
// stood at the path, its size and time, and the digest of its bytes.
struct TFileStamp {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    QByteArray Digest;  // what "the same bytes" compares with; empty when it could not be read
};

// The stamp of the regular file at path now (through its links); Exists
// false when there is none, or something else stands there.
TFileStamp StampOf(const QString& path);

// What stands at a path compared with a stamp.
enum class FileCheck {
    Same,      // the file stamped, or one with the same bytes; or none at all (nobody's work is lost)
    Changed,   // another file: another program's work
    NotAFile,  // a folder, a pipe, a device (or a link to one): nothing to read or replace
};
FileCheck CheckFile(const TFileStamp& kept, const QString& path);

}  // namespace zo::configurator
