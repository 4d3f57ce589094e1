// Whole-file reads and writes of the plug-in's small files (settings, flags,
// statistics, messages), each in as few system calls as the platform allows.
//
//   ReadWholeFile(path, out, limit)  reads at most `limit` bytes into `out`:
//       kOk, kCannotOpen (missing or not readable; `out` is empty) or
//       kFailed (a read error; `out` holds what was read)
//   OverwriteFile(path, data)  creates the file or writes over it from its
//       first byte and then cuts it to the size of `data`; false on any
//       failure. The file keeps its blocks where the new text fits in them, so
//       nothing is freed and allocated again as with truncating first; a
//       reader that is not locked out may see the new text followed by the old
//       tail for a moment, never an empty file.
//   AppendToFile(path, data)  creates the file when missing and appends `data`
//       in one write at its end, also while another process appends to it;
//       false on any failure
//   WriteNewFile(path, data)  creates the file exclusively and writes `data`:
//       kWritten, kExists (a file of that name exists; nothing was touched) or
//       kFailed (a partly written file may be left behind)
//   MoveFileReplacing(from, to)  renames `from` to `to` in one step, replacing
//       an existing `to`; false on failure
//   RemoveFile(path)  deletes the file; true when it is gone afterwards (also
//       when it did not exist), false when it is still there
//
// Each operation passes the test seam of file_faults.h, which can fail the
// nth write, read, rename, delete or close.
//
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "file_faults.h"

namespace chaffguard {

enum class FileRead { kOk, kCannotOpen, kFailed };

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit = static_cast<size_t>(-1));
bool OverwriteFile(const std::string& path, std::string_view data);
bool AppendToFile(const std::string& path, std::string_view data);

enum class NewFile { kWritten, kExists, kFailed };
NewFile WriteNewFile(const std::string& path, std::string_view data);

bool MoveFileReplacing(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

}  // namespace chaffguard
