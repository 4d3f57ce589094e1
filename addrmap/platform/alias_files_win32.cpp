/*
 * Windows half of alias_files.h, built on Win32 file handles. Attributes tell a path's kind, and a
 * volume serial number plus a 64-bit file index identify a file. A file made with CREATE_NEW is
 * wrapped into a C stream through a run-time descriptor. Error text comes from RunFile::LastError,
 * which formats GetLastError. FollowLink returns every path unchanged, and the replaced file's
 * permissions are not copied.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "platform/alias_files.h"
#include "platform/run_file.h"

namespace addrmap {

namespace {

// Maps a stream to its Win32 handle through the C run-time's descriptor; FileId checks the result
// before use.
HANDLE StreamHandle(std::FILE* f) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))); }

bool FileId(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, info) != 0;
}

}  // namespace

PathKind KindOf(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  if (attr & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  // Anything that is neither a folder nor a device counts as a file.
  if (attr & FILE_ATTRIBUTE_DEVICE) return PathKind::kOther;
  return PathKind::kFile;
}

bool IsSameFile(std::FILE* file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!FileId(StreamHandle(file), &a)) return false;
  // Asking for no access, with backup semantics, lets folders be opened too, only to read their
  // identity. The wide share flags keep other openers of the file from blocking this call.
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool known = FileId(h, &b);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  // The file index comes as two 32-bit halves, so both halves and the volume must match.
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

namespace sys {

std::string FollowLink(const std::string& path) { return path; }

std::FILE* CreateNewStream(const std::string& path, const std::string&, bool* taken,
                           std::string* why) {
  *taken = false;
  // CREATE_NEW fails on any existing name and follows no link.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The code is read before anything else can change it. The LastError call below depends on it
    // being unchanged.
    DWORD e = GetLastError();
    *taken = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    *why = extsort::RunFile::LastError();  // the system's text for e
    return nullptr;
  }
  // Once this succeeds the descriptor owns the handle, which is why the later failure path calls
  // _close and not CloseHandle.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    *why = std::strerror(errno);
    // No descriptor was made, so the handle is still separate and is closed directly.
    CloseHandle(h);
    DeleteFileA(path.c_str());
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "w+b");
  if (!f) {
    *why = std::strerror(errno);
    // _close also closes the handle under the descriptor, and the file is then deleted so its name
    // is not left taken.
    _close(fd);
    DeleteFileA(path.c_str());
  }
  return f;
}

bool SyncStream(std::FILE* f, std::string* why) {
  if (FlushFileBuffers(StreamHandle(f))) return true;
  *why = extsort::RunFile::LastError();
  return false;
}

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  // MOVEFILE_REPLACE_EXISTING lets the new file take the place of an existing alias file.
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *why = extsort::RunFile::LastError();
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

}  // namespace sys

}  // namespace addrmap
