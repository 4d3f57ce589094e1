/*
 * Windows half of RunFile and the seek helpers, with a Win32 HANDLE kept in handle_. Failed calls
 * leave GetLastError set, and LastError turns it into text, so LastError must come before any
 * other system call. MaxOpen gives a fixed count.
 */
#include <windows.h>

#include <cstdio>

#include "platform/run_file.h"

namespace extsort {

namespace {
HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

RunFile::CreateResult RunFile::CreateNew(const std::string& path) {
  Close();
  // CREATE_NEW fails on any existing name, links included, and follows none.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // Both codes count as taken, whichever one the system reports for an existing name.
    return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? CreateResult::kTaken
                                                               : CreateResult::kFailed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return CreateResult::kCreated;
}

bool RunFile::OpenRead(const std::string& path, OpenError* why) {
  Close();
  // Other processes may read the run but not write it. The sequential-scan flag suits a merge that
  // reads each run from front to back.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    *why = (e == ERROR_TOO_MANY_OPEN_FILES || e == ERROR_NOT_ENOUGH_MEMORY)
               ? OpenError::kTooManyOpen
               : OpenError::kOther;
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  *why = OpenError::kNone;
  return true;
}

long RunFile::Read(void* buf, std::size_t len) {
  DWORD got = 0;
  // A single ReadFile call, so the count can be below len before the end. A successful read of
  // zero bytes means end of file.
  if (!ReadFile(H(handle_), buf, static_cast<DWORD>(len), &got, nullptr)) return -1;
  return static_cast<long>(got);
}

bool RunFile::Write(const void* buf, std::size_t len) {
  const char* p = static_cast<const char*>(buf);
  while (len > 0) {
    DWORD put = 0;
    if (!WriteFile(H(handle_), p, static_cast<DWORD>(len), &put, nullptr)) return false;
    if (put == 0) {
      // A successful write of zero bytes leaves no error code, so disk-full is set for LastError.
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += put;
    len -= put;
  }
  return true;
}

bool RunFile::Close() {
  if (handle_ == kNoHandle) return true;
  bool ok = CloseHandle(H(handle_)) != 0;
  // The handle is forgotten even when CloseHandle fails, so it is never closed twice.
  handle_ = kNoHandle;
  return ok;
}

std::string RunFile::LastError() {
  // The code is captured first, since FormatMessageA can itself change the last error.
  const DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  // Trailing line breaks, spaces and periods are stripped so the text can sit inside a longer
  // message.
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '.'))
    s.pop_back();
  // When the system has no text, FormatMessageA writes nothing, and the number itself is shown
  // instead, e.g. "system error 1234".
  if (s.empty()) s = "system error " + std::to_string(code);
  return s;
}

void RunFile::Remove(const std::string& path) { DeleteFileA(path.c_str()); }

// A fixed count, the same as the cap the POSIX half applies.
std::size_t RunFile::MaxOpen() { return 16384; }

// _fseeki64 takes a 64-bit offset, so files over 2 GiB can be positioned.
bool SeekTo(std::FILE* f, std::int64_t pos) { return _fseeki64(f, pos, SEEK_SET) == 0; }

std::int64_t FileLength(std::FILE* f) {
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  return _ftelli64(f);
}

}  // namespace extsort
