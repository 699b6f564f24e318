#pragma once
// Whole-buffer file writes, the recursive file search and the listing of an
// upload folder's clearing.

#include <cstddef>
#include <string>
#include <vector>

namespace zo {

// Result codes of the buffer writes: 0 done; negative on failure (nothing thrown).
enum FileWriteResult : int { kFileOk = 0, kFileOpenFailed = -1, kFileWriteFailed = -2 };

// Truncates or creates the file, then writes exactly count bytes.
int WriteFileBuffer(const std::string& fileName, const void* buffer, size_t count);
// Appends count bytes, creating the file when it is missing.
int AppendFileBuffer(const std::string& fileName, const void* buffer, size_t count);

// Adds folder + "\" + name of every entry matching the mask that has an
// extension; with recurse, sub-folders (names without an extension) first.
// The list is never cleared.
void FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& list, bool recurse);

// Adds folder + "\" + name of every file that the clearing of an upload
// folder removes, in the order of a folder listing: each entry with an
// extension (the mask "*.*"), and each program - a regular file with an
// execute bit, not reached through a link - whose name has none, as programs
// are named here without the ".exe" of their Windows names. Other names
// without an extension and the folders stay. The list is never cleared.
void FindUploadFiles(const std::string& folder, std::vector<std::string>& list);

}  // namespace zo
