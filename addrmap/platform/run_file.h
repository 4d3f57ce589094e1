// RunFile: a plain unbuffered file handle for run files, outside the C
// run-time's FILE table (whose size would otherwise cap how many runs can be
// merged at once). Native handles on Windows, file descriptors elsewhere;
// the per-system halves are run_file_win32.cpp and run_file_posix.cpp.
//
// Run files live in a temporary folder that other processes (and other
// users) may share, so a run file is only ever created new: a name that is
// taken by anything, a link included, is reported as taken and never opened.
//
// The same halves supply the few other system calls the sort needs on the
// file being sorted (64-bit seek and length) and the folder separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/path_rules.h"

namespace extsort {

class RunFile {
 public:
  enum class OpenError { kNone, kTooManyOpen, kOther };
  enum class CreateResult { kCreated, kTaken, kFailed };

  RunFile() = default;
  ~RunFile() { Close(); }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  RunFile(RunFile&& other) noexcept;
  RunFile& operator=(RunFile&& other) noexcept;

  // Creates `path` for writing only when nothing exists under that name
  // (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW): kTaken when a file, folder or
  // link is already there, kFailed for any other failure (see LastError).
  CreateResult CreateNew(const std::string& path);
  // Opens `path` for reading; `why` tells a handle shortage from other failures.
  bool OpenRead(const std::string& path, OpenError* why);
  // Reads up to `len` bytes; returns the count (0 at end of file), -1 on error.
  long Read(void* buf, std::size_t len);
  // Writes all `len` bytes; false on any error or short write.
  bool Write(const void* buf, std::size_t len);
  bool Close();  // false when the close reported an error
  bool IsOpen() const { return handle_ != kNoHandle; }

  // The system's text for the last failed call of this class, in this thread.
  static std::string LastError();
  static void Remove(const std::string& path);
  // Raises the process's open-file limit as far as allowed and returns how
  // many run files may be open at once.
  static std::size_t MaxOpen();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a HANDLE on Windows, a descriptor elsewhere
};

// The separator put between the temporary folder and a run file's name: the
// common library's (common/path_rules.h).
inline char DirSeparator() { return common::kPathSeparator; }
// Positions `f` at byte `pos`; false on failure (errno tells why).
bool SeekTo(std::FILE* f, std::int64_t pos);
// The length of `f` (its position is left at the end); -1 on failure.
std::int64_t FileLength(std::FILE* f);

}  // namespace extsort
