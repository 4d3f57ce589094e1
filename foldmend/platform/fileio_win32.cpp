// File access on Windows: 64-bit stream positions and the file-system
// calls of the Win32 API (the file system compares names without case).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/fileio.h"

namespace foldmend {

bool File::AppendRange(File& from, std::uint64_t at, std::uint64_t n,
                       std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
  // No kernel copy here: the whole range goes through the buffer at the stream's current position.
  return AppendByBlocks(from, at, n, buf);
}

std::size_t File::ReadAt(std::uint64_t at, void* buf, std::size_t n) {
  if (!f_) return 0;
  if (Fault(FileOp::kRead, path_)) return failed_ = true, 0;
  // Positional access here is a seek plus a stream read, so it moves the stream position, unlike
  // pread on POSIX.
  return Seek(at) ? Read(buf, n) : 0;
}

bool File::WriteAt(std::uint64_t at, const void* buf, std::size_t n) {
  if (!f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
  // True only when all n bytes were accepted by the stream.
  return Seek(at) && Write(buf, n) == n;
}

bool File::CopyAt(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                  std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
  return CopyByBlocks(from, at, n, to_at, buf);
}

bool File::Sync() {
  if (!Flush()) return false;
  if (Fault(FileOp::kSync, path_)) return failed_ = true, false;
  // _commit flushes the system's buffers for the descriptor; stdio's buffer was already flushed by
  // Flush.
  return _commit(_fileno(f_)) == 0;  // FlushFileBuffers
}

bool File::CreateNew(const std::string& path) {
  Close();
  MutationPoint();
  failed_ = false;
  path_ = path;
  // The injected fault sets a Win32 error, so FsLastError reports it like a real failure.
  if (Fault(FileOp::kOpen, path)) return SetLastError(ERROR_ACCESS_DENIED), false;
  // CREATE_NEW fails if any entry of the name exists, and the file system ignores case, so another
  // case also counts; the share flags let other handles read and write meanwhile.
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The handle becomes a CRT descriptor and then a stdio stream; once that succeeds, the
  // descriptor owns the handle.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    // The handle is still owned directly here, so it is closed itself and the new file deleted.
    CloseHandle(h);
    DeleteFileA(path.c_str());
    return false;
  }
  f_ = _fdopen(fd, "w+b");
  if (!f_) {
    // _close also closes the handle the descriptor owns.
    _close(fd);
    DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

// NTFS keeps its directory entries in its journal: nothing to commit here.
bool FsSyncDir(const std::string& dir) {
  // Only the fault hook can make this fail.
  if (Fault(FileOp::kSync, dir)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return true;
}

bool File::Seek(std::uint64_t pos) {
  // _fseeki64 and _ftelli64 take 64-bit offsets, beyond the range of long.
  return f_ && _fseeki64(f_, static_cast<long long>(pos), SEEK_SET) == 0;
}
bool File::SeekEnd() { return f_ && _fseeki64(f_, 0, SEEK_END) == 0; }

std::uint64_t File::Tell() {
  if (!f_) return 0;
  long long p = _ftelli64(f_);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

// Folders are read through positional reads here.
const unsigned char* MapReadOnly(File&, std::uint64_t) { return nullptr; }
void Unmap(const unsigned char*, std::uint64_t) {}

std::string ResolveCase(const std::string& p) { return p; }  // the file system does it

bool FsExists(const std::string& p) {
  // Names go straight to the system, which matches them without regard to case.
  return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool FsIsFile(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool FsIsDir(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool FsSize(const std::string& p, std::uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &d)) return false;
  // The size arrives as two 32-bit halves: high 1 and low 16 give 4294967312.
  size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  return true;
}
// Without MOVEFILE_COPY_ALLOWED a rename between volumes fails
// (ERROR_NOT_SAME_DEVICE) instead of copying onto the target's name.
bool FsRename(const std::string& from, const std::string& to) {
  MutationPoint();
  if (Fault(FileOp::kRename, from)) return SetLastError(ERROR_ACCESS_DENIED), false;
  if (Fault(FileOp::kCrossVolume, from)) return SetLastError(ERROR_NOT_SAME_DEVICE), false;
  // Flags 0 mean neither replacing nor copying, so an existing target or another volume makes the
  // move fail.
  return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}
// Reads the thread's last Win32 error, so it must be asked straight after FsRename, before another
// call sets it.
bool FsLastErrorIsCrossVolume() { return GetLastError() == ERROR_NOT_SAME_DEVICE; }
bool FsReplace(const std::string& from, const std::string& to) {
  MutationPoint();
  if (Fault(FileOp::kRename, from)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
bool FsRemove(const std::string& p) {
  MutationPoint();
  if (Fault(FileOp::kRemove, p)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return DeleteFileA(p.c_str()) != 0;
}
bool FsMkdir(const std::string& p) {
  MutationPoint();
  if (Fault(FileOp::kMkdir, p)) return SetLastError(ERROR_ACCESS_DENIED), false;
  return CreateDirectoryA(p.c_str(), nullptr) != 0;
}
unsigned long FsLastError() { return GetLastError(); }
std::string FsErrorText(unsigned long code) {
  // The buffer is zeroed and given one byte less than its size, so the text stays terminated; a
  // code without a message gives an empty string.
  char buf[512] = {0};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                 sizeof buf - 1, nullptr);
  return buf;
}

}  // namespace foldmend
