// File access for the folder operations: a small RAII wrapper over stdio with
// 64-bit positions, a buffered byte reader, and the file-system mutations
// (rename, remove) that go through one hook so tests can stop an operation
// at any mutation as if the process had been killed there.
//
//   File          open/read/write/seek/tell/size; closes itself
//   ByteReader    getc-style reading with a large buffer, plus skip_to()
//   fs_rename     rename that fails when the target exists (as on Windows),
//                 and across volumes (it never copies)
//   fs_move       fs_rename, or across volumes a copy committed under a new
//                 name beside the target, renamed to it, then the source removed
//   fs_remove, fs_exists, fs_is_file, fs_is_dir, fs_size, fs_copy_new, fs_sync_dir
//   resolve_case  names compare without regard to case everywhere here
//   set_mutation_hook(f)  f() runs before every write-type file-system call
//                         (create, rename, remove); a test may throw from it
//   set_fault_hook(f)     f(op, path) runs before every file operation (the
//                         file's path; a rename's source); when it returns
//                         true the operation fails as the system's would
//                         (tests reach every error path through it). kSync
//                         is a commit to the disk, kClose a close (the file
//                         is closed all the same), kCrossVolume is asked by
//                         fs_rename: true makes it fail as a rename between
//                         two volumes does.
//
// Committing: data written is on the disk only after sync() (fsync,
// FlushFileBuffers) and a close that succeeded; commit_and_close() does both.
// A new file's name is on the disk (POSIX) after fs_sync_dir() of its folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/path_rules.h"

namespace foldmend {

enum class FileOp {
  kOpen,
  kRead,
  kWrite,
  kFlush,
  kRename,
  kRemove,
  kMkdir,
  kSync,
  kClose,
  kCrossVolume
};

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& o) noexcept : f_(o.f_), path_(std::move(o.path_)) { o.f_ = nullptr; }
  ~File() { Close(); }

  // mode as for fopen ("rb", "r+b", "w+b", "wt", ...). Modes that create a
  // file pass through the mutation hook.
  bool Open(const std::string& path, const char* mode);
  // Creates a file that does not exist yet, for reading and writing
  // (binary); false when any entry of that name exists (never follows or
  // truncates one). Passes through the mutation hook.
  bool CreateNew(const std::string& path);
  // False when the close failed (written data may be lost). The destructor
  // closes too, without a result: close explicitly after writing.
  bool Close();
  // sync() then close(); false when either failed.
  bool CommitAndClose();
  bool IsOpen() const { return f_ != nullptr; }
  std::size_t Read(void* buf, std::size_t n);
  std::size_t Write(const void* buf, std::size_t n);
  bool Seek(std::uint64_t pos);
  bool SeekEnd();
  std::uint64_t Tell();
  std::uint64_t Size();  // keeps the position
  bool Flush();
  // fgets through the fault hook.
  char* Gets(char* buf, int n);
  // Written data flushed and committed to the disk.
  bool Sync();
  // A read or write of this file failed (not the end of the file).
  bool Error() const;
  // Copies n bytes from `from` at offset `at` to the end of what was written
  // to this file (its current position), in the kernel where it can; the
  // position then follows the copy. False on a short read or write.
  bool AppendRange(File& from, std::uint64_t at, std::uint64_t n, std::vector<unsigned char>& buf);
  // Positional access for files not also read or written through the
  // stream at the same time: POSIX leaves the stream position alone, other
  // platforms seek the stream. read_at returns the bytes read (fewer only at
  // the end of the file or on an error); write_at and copy_at are false on a
  // short write. copy_at copies n bytes of `from` at `at` to offset `to_at`
  // of this file, in the kernel where it can, else through buf.
  std::size_t ReadAt(std::uint64_t at, void* buf, std::size_t n);
  bool WriteAt(std::uint64_t at, const void* buf, std::size_t n);
  bool CopyAt(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
              std::vector<unsigned char>& buf);
  std::FILE* Get() { return f_; }
  const std::string& Path() const { return path_; }

 private:
  // The copies of append_range and copy_at through the buffer.
  bool AppendByBlocks(File& from, std::uint64_t at, std::uint64_t n,
                      std::vector<unsigned char>& buf);
  bool CopyByBlocks(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                    std::vector<unsigned char>& buf);
  std::FILE* f_ = nullptr;
  std::string path_;     // as opened
  bool failed_ = false;  // an injected fault
};

// Byte-wise reading through a 64 KiB buffer. Position-aware: seek() drops
// the buffer.
class ByteReader {
 public:
  explicit ByteReader(File& f) : f_(f) {}
  int Get() {  // next byte or -1 at end of file
    if (pos_ == len_ && !Fill()) return -1;
    return buf_[pos_++];
  }
  int Peek() {
    if (pos_ == len_ && !Fill()) return -1;
    return buf_[pos_];
  }
  std::uint64_t Tell() const { return base_ + pos_; }
  // Up to n bytes; fewer only at the end of the file.
  std::size_t Read(void* dst, std::size_t n);
  bool Seek(std::uint64_t p);
  // Reads up to and including the next byte equal to c, or to the end of the
  // file. Returns true when c was found.
  bool SkipTo(unsigned char c);

 private:
  bool Fill();
  File& f_;
  unsigned char buf_[65536];
  std::size_t pos_ = 0, len_ = 0;
  std::uint64_t base_ = 0;  // file position of buf_[0]
};

// The whole file mapped read-only (POSIX), or nullptr where the platform
// does not map or the mapping fails; unmap() with the same size.
const unsigned char* MapReadOnly(File& f, std::uint64_t size);
void Unmap(const unsigned char* map, std::uint64_t size);

// The separator JoinPath() puts between a directory and a name: the common
// library's (common/path_rules.h).
inline constexpr const char& kNativeSeparator = common::kPathSeparator;

void SetMutationHook(std::function<void()> hook);
void MutationPoint();
using FaultHook = std::function<bool(FileOp, const std::string& path)>;
void SetFaultHook(FaultHook hook);
bool Fault(FileOp op, const std::string& path);  // true: fail this operation

// The path of an existing entry whose last component equals the given one
// without regard to case (Windows does this itself); else the path as given.
std::string ResolveCase(const std::string& path);
bool FsExists(const std::string& path);  // any kind of entry
bool FsIsFile(const std::string& path);
bool FsIsDir(const std::string& path);
bool FsSize(const std::string& path, std::uint64_t& size);
bool FsRename(const std::string& from, const std::string& to);
// `to` must not exist. Never leaves a partial file under `to`.
bool FsMove(const std::string& from, const std::string& to);
// The last fs_rename failed because the two names lie on different volumes.
bool FsLastErrorIsCrossVolume();
// Puts `from` in the place of the existing file `to` in one step (same
// volume): `to` is either the old file or the new one, never a mix.
bool FsReplace(const std::string& from, const std::string& to);
bool FsRemove(const std::string& path);
// Copies a file to a new name (created: a file already there is never
// touched), 64 KiB at a time, and commits it; false on any read, write,
// commit or close error (the new file is then removed).
bool FsCopyNew(const std::string& from, const std::string& to);
// Commits the entries of a directory (new names, renames) to the disk where
// the platform needs it (POSIX); true where nothing is to be done.
bool FsSyncDir(const std::string& dir);
bool FsMkdir(const std::string& path);
// Last platform error code and its text (for the compaction's failure lines).
unsigned long FsLastError();
std::string FsErrorText(unsigned long code);

}  // namespace foldmend
