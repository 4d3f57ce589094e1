// Whole-file reads and writes with Win32 calls: see wholefile.h.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "common/text_encoding.h"
#include "platform/path_utf8.h"
#include "platform/wholefile.h"

namespace chaffguard {

namespace {
constexpr size_t kChunk = 16384;  // on the stack
// The byte locked while appending: at 2^63 - 2^32, past the end of any log.
constexpr DWORD kAppendLockOffsetHigh = 0x7FFFFFFF;

// Writes all of `data`; false on an error.
bool WriteBytes(HANDLE h, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(kChunk, data.size() - done));
    if (!WriteFile(h, data.data() + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}
// Writes all of `data`; false on an error (a failing write of the test seam
// puts half of the bytes in the file).
bool WriteAll(HANDLE h, std::string_view data) {
  if (!FileOpFails(FileOp::kWrite)) return WriteBytes(h, data);
  (void)WriteBytes(h, data.substr(0, data.size() / 2));
  return false;
}

// Closes `h`; false when the close (or the test seam) reports a failure.
bool Close(HANDLE h) {
  const bool fails = FileOpFails(FileOp::kClose);
  return CloseHandle(h) && !fails;
}
}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileRead::kCannotOpen;
  if (FileOpFails(FileOp::kRead)) {
    CloseHandle(h);
    return FileRead::kFailed;
  }
  FileRead result = FileRead::kOk;
  char buf[kChunk];
  while (out.size() < limit) {
    DWORD got = 0;
    if (!ReadFile(h, buf, static_cast<DWORD>(std::min(kChunk, limit - out.size())), &got,
                  nullptr)) {
      result = FileRead::kFailed;
      break;
    }
    if (got == 0) break;
    out.append(buf, got);
  }
  CloseHandle(h);
  return result;
}

namespace {
// Tries of names for the replacement file before giving up: a name is taken
// only by a file left behind by a process of another host with the same
// process and thread numbers.
constexpr unsigned kNameTries = 100;
// A reader of the old file (another thread or host) may hold it open for a
// moment while it is replaced: the rename is tried again for up to ~1 s.
constexpr int kReplaceTries = 50;
constexpr DWORD kReplacePauseMs = 20;
std::atomic<unsigned> g_replacement_serial{0};

// The plug-in's 8-bit path (ANSI code page) as the wide name the system
// keeps; empty when it cannot be converted.
std::wstring Widen(const std::string& path) { return common::AnsiToWideStrict(path); }

// "<path>.<process>-<thread>-<n>.cgtmp": beside the file, so that the rename
// stays within one volume.
std::wstring ReplacementName(const std::wstring& path) {
  return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetCurrentThreadId()) + L"-" +
         std::to_wstring(g_replacement_serial.fetch_add(1)) + L".cgtmp";
}

// Creates the replacement file exclusively under a new name;
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateReplacement(const std::wstring& path, std::wstring& temp) {
  for (unsigned i = 0; i < kNameTries; ++i) {
    temp = ReplacementName(path);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  temp.clear();
  return INVALID_HANDLE_VALUE;
}

// Commits the file's bytes to the disk; false on failure.
bool Flush(HANDLE h) { return !FileOpFails(FileOp::kFlush) && FlushFileBuffers(h); }

// Renames the finished replacement over `path`, written through to the disk;
// false on failure.
bool PutInPlace(const std::wstring& temp, const std::wstring& path) {
  if (FileOpFails(FileOp::kReplace)) return false;
  for (int i = 0;; ++i) {
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD err = GetLastError();
    if ((err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) || i + 1 >= kReplaceTries)
      return false;
    Sleep(kReplacePauseMs);
  }
}
}  // namespace

bool OverwriteFile(const std::string& path, std::string_view data) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  std::wstring temp;
  HANDLE h = CreateReplacement(wide, temp);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(h, data);
  ok = ok && Flush(h);
  ok = Close(h) && ok;
  ok = ok && PutInPlace(temp, wide);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // Append-only access makes each write land at the end of the file, where the
  // C run-time's "a" mode seeks and then writes. Wine too finds the end and
  // writes in two steps, so two processes appending at once overwrite each
  // other's lines there: every append also holds a lock on a byte far past the
  // end, which blocks no reads or writes of the file's bytes. (Read access is
  // what LockFileEx asks of the handle; the writes still go to the end.)
  HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  at.OffsetHigh = kAppendLockOffsetHigh;
  // Where the file system has no locks the line is still written.
  const bool locked = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
  DWORD put = 0;
  std::string_view bytes = data;
  const bool fails = FileOpFails(FileOp::kWrite);
  if (fails) bytes = data.substr(0, data.size() / 2);
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
            put == bytes.size() && !fails;
  if (locked) UnlockFileEx(h, 0, 1, 0, &at);  // closing the handle releases it as well
  return Close(h) && ok;
}

namespace {
// Gives the finished file `temp` the name `path` unless that name is taken
// (a rename without MOVEFILE_REPLACE_EXISTING never replaces).
NewFile PutInPlaceNew(const std::wstring& temp, const std::wstring& path) {
  if (FileOpFails(FileOp::kReplace)) return NewFile::kFailed;
  if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return NewFile::kWritten;
  const DWORD err = GetLastError();
  return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? NewFile::kExists
                                                                 : NewFile::kFailed;
}
}  // namespace

NewFile WriteNewFile(const std::string& path, std::string_view data) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return NewFile::kFailed;
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
    return NewFile::kExists;  // no bytes written
  std::wstring temp;
  HANDLE h = CreateReplacement(wide, temp);
  if (h == INVALID_HANDLE_VALUE) return NewFile::kFailed;
  bool ok = WriteAll(h, data);
  ok = ok && Flush(h);
  ok = Close(h) && ok;
  const NewFile result = ok ? PutInPlaceNew(temp, wide) : NewFile::kFailed;
  if (result != NewFile::kWritten) DeleteFileW(temp.c_str());
  return result;
}

std::string PathToUtf8(const std::string& path) {
  const std::string utf8 = common::AnsiToUtf8(path);
  return utf8.empty() ? path : utf8;  // empty only when it cannot be converted
}

bool RemoveFile(const std::string& path) {
  if (!FileOpFails(FileOp::kDelete) && DeleteFileA(path.c_str())) return true;
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD err = GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (FileOpFails(FileOp::kRename)) return false;
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace chaffguard
