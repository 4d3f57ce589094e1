// File access on POSIX systems: positional reads and writes, kernel copies
// where Linux offers them, and the file-system calls with Windows' rules
// (names compare without regard to case; a rename never replaces a file).
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/text_case.h"
#include "platform/fileio.h"

namespace foldmend {

namespace {
// errno-style code of the last failing call made here; FsLastError and FsLastErrorIsCrossVolume
// read it.
unsigned long g_last_error = 0;
}  // namespace

bool File::AppendRange(File& from, std::uint64_t at, std::uint64_t n,
                       std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
#if defined(__linux__)
  // Buffered stdio output must reach the descriptor before the kernel writes behind it at Tell().
  if (!Flush()) return false;
  std::uint64_t pos = Tell();
  // copy_file_range advances these offsets itself and leaves the descriptors' own positions alone.
  off_t in_off = static_cast<off_t>(at), out_off = static_cast<off_t>(pos);
  std::uint64_t left = n;
  bool kernel = true;
  while (left > 0 && kernel) {
    // Asks for all remaining bytes; the kernel may copy fewer, so the loop repeats until left is
    // zero.
    ssize_t k = ::copy_file_range(fileno(from.f_), &in_off, fileno(f_), &out_off, left, 0);
    if (k > 0) {
      left -= static_cast<std::uint64_t>(k);
    } else if (k == 0) {
      // The stream is moved to the end of what was copied before the short source is reported.
      Seek(static_cast<std::uint64_t>(out_off));
      return false;  // the source ended early
    } else {
      // A failed call copies nothing and leaves in_off and out_off where they were, so the
      // buffered copy resumes exactly there.
      kernel = false;  // not supported here: copy through the buffer
    }
  }
  // The stream position follows the kernel's writes so AppendByBlocks and later writes continue
  // after them; with everything copied, n is zero and AppendByBlocks just returns true.
  if (!Seek(static_cast<std::uint64_t>(out_off))) return false;
  at = static_cast<std::uint64_t>(in_off);
  n = left;
#endif
  return AppendByBlocks(from, at, n, buf);
}

std::size_t File::ReadAt(std::uint64_t at, void* buf, std::size_t n) {
  if (!f_) return 0;
  if (Fault(FileOp::kRead, path_)) return failed_ = true, 0;
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the stream position untouched. The loop continues after short reads and retries
    // on EINTR until it has n bytes, reaches the end of the file (0) or hits another error.
    ssize_t k = ::pread(fileno(f_), static_cast<char*>(buf) + done, n - done,
                        static_cast<off_t>(at + done));
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k == 0 || errno != EINTR) {
      break;
    }
  }
  return done;
}

bool File::WriteAt(std::uint64_t at, const void* buf, std::size_t n) {
  if (!f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
  std::size_t done = 0;
  while (done < n) {
    // Same loop as ReadAt: partial writes continue, EINTR retries, and any other error or a zero
    // write gives false.
    ssize_t k = ::pwrite(fileno(f_), static_cast<const char*>(buf) + done, n - done,
                         static_cast<off_t>(at + done));
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool File::CopyAt(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                  std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, false;
#if defined(__linux__)
  off_t in_off = static_cast<off_t>(at), out_off = static_cast<off_t>(to_at);
  while (n > 0) {
    // Unlike AppendRange, EINTR retries the kernel copy; other errors fall back to the buffer from
    // the offsets already reached.
    ssize_t k = ::copy_file_range(fileno(from.f_), &in_off, fileno(f_), &out_off, n, 0);
    if (k > 0) {
      n -= static_cast<std::uint64_t>(k);
    } else if (k == 0) {
      return false;  // the source ended early
    } else if (errno != EINTR) {
      break;  // not supported here: copy the rest through the buffer
    }
  }
  at = static_cast<std::uint64_t>(in_off);
  to_at = static_cast<std::uint64_t>(out_off);
#endif
  return CopyByBlocks(from, at, n, to_at, buf);
}

bool File::Sync() {
  // fsync commits only what the kernel holds, so stdio's buffer is flushed first; Flush is also
  // false without a stream, which keeps fileno off a null pointer.
  if (!Flush()) return false;
  if (Fault(FileOp::kSync, path_)) return failed_ = true, false;
  return ::fsync(fileno(f_)) == 0;
}

bool File::CreateNew(const std::string& path) {
  Close();
  MutationPoint();
  failed_ = false;
  path_ = path;
  if (Fault(FileOp::kOpen, path)) return false;
  // The check goes through ResolveCase, so a name present in another case is refused, which O_EXCL
  // alone would allow on a case-sensitive file system.
  if (FsExists(path)) return g_last_error = EEXIST, false;  // also under another case
  // O_EXCL fails if the name appeared after the check, and it does not follow a symbolic link at
  // that name.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return g_last_error = static_cast<unsigned long>(errno), false;
  f_ = ::fdopen(fd, "w+b");
  // The descriptor is closed and the new empty file unlinked, so the failure leaves no name
  // behind.
  if (!f_) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool FsSyncDir(const std::string& dir) {
  std::string d = dir.empty() ? "." : dir;
  if (Fault(FileOp::kSync, d)) return g_last_error = EIO, false;
  // fsync on the directory's own descriptor commits its entries: new names and renames.
  int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return g_last_error = static_cast<unsigned long>(errno), false;
  bool ok = ::fsync(fd) == 0;
  if (!ok) g_last_error = static_cast<unsigned long>(errno);
  ::close(fd);
  return ok;
}

bool File::Seek(std::uint64_t pos) {
  return f_ && fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0;
}
bool File::SeekEnd() { return f_ && fseeko(f_, 0, SEEK_END) == 0; }

std::uint64_t File::Tell() {
  if (!f_) return 0;
  off_t p = ftello(f_);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

const unsigned char* MapReadOnly(File& f, std::uint64_t size) {
  // The mapping covers size bytes from offset 0; zero and sizes beyond size_t give nullptr.
  if (!f.Get() || size == 0 || size > SIZE_MAX) return nullptr;
  // Populated at once: one system call instead of a page fault per piece.
  int flags = MAP_SHARED;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;
#endif
  // MAP_SHARED and read-only, so the view shows the file itself.
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags, fileno(f.Get()), 0);
  return p == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(p);
}

void Unmap(const unsigned char* map, std::uint64_t size) {
  if (map) ::munmap(const_cast<unsigned char*>(map), static_cast<std::size_t>(size));
}

// Names compare without regard to case, as on Windows: a path whose last
// component exists only in another case names that entry.
std::string ResolveCase(const std::string& p) {
  struct stat st;
  // A path that exists as given is returned unchanged; the directory scan runs only for names
  // missing in that case.
  if (::stat(p.c_str(), &st) == 0) return p;
  std::size_t slash = p.rfind('/');
  // "/x" splits into "/" and "x"; a name without a slash is looked up in ".".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // A trailing slash leaves no name to match.
  if (name.empty()) return p;
  DIR* h = opendir(dir.c_str());
  if (!h) return p;
  std::string found;
  while (dirent* e = readdir(h)) {
    std::string n = e->d_name;
    // If several entries match, the first in readdir order wins.
    if (common::SameTextAscii(n, name)) {
      found = n;
      break;
    }
  }
  closedir(h);
  if (found.empty()) return p;
  // Only the last component is replaced; earlier components stay as given.
  return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

bool FsExists(const std::string& path) {
  std::string p = ResolveCase(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
bool FsIsFile(const std::string& path) {
  std::string p = ResolveCase(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool FsIsDir(const std::string& path) {
  std::string p = ResolveCase(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool FsSize(const std::string& path, std::uint64_t& size) {
  std::string p = ResolveCase(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}
bool FsRename(const std::string& from, const std::string& to) {
  MutationPoint();
  if (Fault(FileOp::kRename, from)) return g_last_error = EIO, false;
  // A test can make this fail as a rename between volumes, which sends FsMove to its copy path.
  if (Fault(FileOp::kCrossVolume, from)) return g_last_error = EXDEV, false;
  // rename() would replace an existing target; this check, which also ignores case, keeps Windows'
  // rule.
  if (FsExists(to)) {
    g_last_error = EEXIST;
    return false;
  }
  // Only the source is case-resolved; `to` is used as given, since no entry of that name exists.
  if (std::rename(ResolveCase(from).c_str(), to.c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool FsLastErrorIsCrossVolume() { return g_last_error == EXDEV; }
bool FsReplace(const std::string& from, const std::string& to) {
  MutationPoint();
  if (Fault(FileOp::kRename, from)) return g_last_error = EIO, false;
  // Unlike FsRename, an existing target is replaced; both names are resolved, so a target in
  // another case is replaced rather than joined by a second entry.
  if (std::rename(ResolveCase(from).c_str(), ResolveCase(to).c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool FsRemove(const std::string& p) {
  MutationPoint();
  if (Fault(FileOp::kRemove, p)) return g_last_error = EIO, false;
  // unlink removes files, not directories.
  if (::unlink(ResolveCase(p).c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool FsMkdir(const std::string& p) {
  MutationPoint();
  if (Fault(FileOp::kMkdir, p)) return g_last_error = EIO, false;
  // The path goes to mkdir as given, without case resolution.
  return ::mkdir(p.c_str(), 0777) == 0;
}
unsigned long FsLastError() { return g_last_error; }
// Codes stored here are errno values, so strerror gives their text.
std::string FsErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

}  // namespace foldmend
