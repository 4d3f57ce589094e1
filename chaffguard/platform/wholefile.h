// Whole-file reads and writes of the plug-in's small files (settings, flags,
// statistics, messages), each in as few system calls as the platform allows.
//
//   ReadWholeFile(path, out, limit)  reads at most `limit` bytes into `out`:
//       kOk, kCannotOpen (missing or not readable; `out` is empty) or
//       kFailed (a read error; `out` holds what was read)
//   OverwriteFile(path, data)  replaces the file (or creates it) with `data`
//       in one step: the bytes go to a new file beside it, created
//       exclusively under a name unique to this process and thread
//       ("<name>.<process>-<thread>-<n>.cgtmp"), every write checked, flushed
//       to the disk and closed, and only then renamed over `path` (the folder
//       flushed as well where the system allows). A reader sees the old file
//       or the new one, never a cut one. False on any failure; then the old
//       file is as it was and no temporary file is left. Writers that must not
//       lose each other's updates lock out each other around the whole
//       read-modify-write (filelock.h) with a lock file of its own: a lock
//       held on the file itself would stay with the replaced one.
//   AppendToFile(path, data)  creates the file when missing and appends `data`
//       in one write at its end, also while another process appends to it;
//       false on any failure
//   WriteNewFile(path, data)  makes a new file `path` holding `data`, never
//       replacing one: the bytes go to a new file beside it (named as
//       OverwriteFile's), flushed to the disk and closed, which then takes the
//       name only if it is free. Another process listing the folder sees the
//       file whole or not at all. kWritten, kExists (a file of that name
//       exists; nothing was touched) or kFailed; on kExists and kFailed
//       nothing is left behind under either name.
//   MoveFileReplacing(from, to)  renames `from` to `to` in one step, replacing
//       an existing `to`; false on failure
//   RemoveFile(path)  deletes the file; true when it is gone afterwards (also
//       when it did not exist), false when it is still there
//
// Each operation passes the test seam of file_faults.h, which can fail the
// nth write, read, rename, delete, close, flush or replacement.
//
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_faults.h"

namespace chaffguard {

enum class FileRead { kOk, kCannotOpen, kFailed };

FileRead ReadWholeFile(const std::string& path, std::string& out,
                       size_t limit = static_cast<size_t>(-1));
bool OverwriteFile(const std::string& path, std::string_view data);
bool AppendToFile(const std::string& path, std::string_view data);

enum class NewFile { kWritten, kExists, kFailed };
NewFile WriteNewFile(const std::string& path, std::string_view data);

bool MoveFileReplacing(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

}  // namespace chaffguard
