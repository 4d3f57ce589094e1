// File access on Windows: 64-bit stream positions and the file-system
// calls of the Win32 API (the file system compares names without case).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/fileio.h"

namespace foldmend {

const char kNativeSeparator = '\\';

bool File::append_range(File& from, std::uint64_t at, std::uint64_t n, std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
  return append_by_blocks(from, at, n, buf);
}

std::size_t File::read_at(std::uint64_t at, void* buf, std::size_t n) {
  if (!f_) return 0;
  if (fault(FileOp::kRead, path_)) return failed_ = true, 0;
  return seek(at) ? read(buf, n) : 0;
}

bool File::write_at(std::uint64_t at, const void* buf, std::size_t n) {
  if (!f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
  return seek(at) && write(buf, n) == n;
}

bool File::copy_at(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                   std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
  return copy_by_blocks(from, at, n, to_at, buf);
}

bool File::sync() {
  if (!flush()) return false;
  if (fault(FileOp::kSync, path_)) return failed_ = true, false;
  return _commit(_fileno(f_)) == 0;  // FlushFileBuffers
}

bool File::create_new(const std::string& path) {
  close();
  mutation_point();
  failed_ = false;
  path_ = path;
  if (fault(FileOp::kOpen, path)) return SetLastError(ERROR_ACCESS_DENIED), false;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileA(path.c_str());
    return false;
  }
  f_ = _fdopen(fd, "w+b");
  if (!f_) {
    _close(fd);
    DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

// NTFS keeps its directory entries in its journal: nothing to commit here.
bool fs_sync_dir(const std::string& dir) {
  if (fault(FileOp::kSync, dir)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return true;
}

bool File::seek(std::uint64_t pos) { return f_ && _fseeki64(f_, static_cast<long long>(pos), SEEK_SET) == 0; }
bool File::seek_end() { return f_ && _fseeki64(f_, 0, SEEK_END) == 0; }

std::uint64_t File::tell() {
  if (!f_) return 0;
  long long p = _ftelli64(f_);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

// Folders are read through positional reads here.
const unsigned char* map_read_only(File&, std::uint64_t) { return nullptr; }
void unmap(const unsigned char*, std::uint64_t) {}

std::string resolve_case(const std::string& p) { return p; }  // the file system does it

bool fs_exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool fs_is_file(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool fs_is_dir(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool fs_size(const std::string& p, std::uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &d)) return false;
  size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  return true;
}
// Without MOVEFILE_COPY_ALLOWED a rename between volumes fails
// (ERROR_NOT_SAME_DEVICE) instead of copying onto the target's name.
bool fs_rename(const std::string& from, const std::string& to) {
  mutation_point();
  if (fault(FileOp::kRename, from)) return SetLastError(ERROR_ACCESS_DENIED), false;
  if (fault(FileOp::kCrossVolume, from)) return SetLastError(ERROR_NOT_SAME_DEVICE), false;
  return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}
bool fs_last_error_is_cross_volume() { return GetLastError() == ERROR_NOT_SAME_DEVICE; }
bool fs_replace(const std::string& from, const std::string& to) {
  mutation_point();
  if (fault(FileOp::kRename, from)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
bool fs_remove(const std::string& p) {
  mutation_point();
  if (fault(FileOp::kRemove, p)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return DeleteFileA(p.c_str()) != 0;
}
bool fs_mkdir(const std::string& p) {
  mutation_point();
  if (fault(FileOp::kMkdir, p)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return CreateDirectoryA(p.c_str(), nullptr) != 0;
}
unsigned long fs_last_error() { return GetLastError(); }
std::string fs_error_text(unsigned long code) {
  char buf[512] = {0};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                 sizeof buf - 1, nullptr);
  return buf;
}

}  // namespace foldmend
