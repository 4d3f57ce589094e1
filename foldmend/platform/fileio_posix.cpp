// File access on POSIX systems: positional reads and writes, kernel copies
// where Linux offers them, and the file-system calls with Windows' rules
// (names compare without regard to case; a rename never replaces a file).
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fileio.h"

namespace foldmend {

namespace {
unsigned long g_last_error = 0;
}  // namespace

const char kNativeSeparator = '/';  // a backslash is an ordinary name character here

bool File::append_range(File& from, std::uint64_t at, std::uint64_t n, std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
#if defined(__linux__)
  if (!flush()) return false;
  std::uint64_t pos = tell();
  off_t in_off = static_cast<off_t>(at), out_off = static_cast<off_t>(pos);
  std::uint64_t left = n;
  bool kernel = true;
  while (left > 0 && kernel) {
    ssize_t k = ::copy_file_range(fileno(from.f_), &in_off, fileno(f_), &out_off, left, 0);
    if (k > 0) {
      left -= static_cast<std::uint64_t>(k);
    } else if (k == 0) {
      seek(static_cast<std::uint64_t>(out_off));
      return false;  // the source ended early
    } else {
      kernel = false;  // not supported here: copy through the buffer
    }
  }
  if (!seek(static_cast<std::uint64_t>(out_off))) return false;
  at = static_cast<std::uint64_t>(in_off);
  n = left;
#endif
  return append_by_blocks(from, at, n, buf);
}

std::size_t File::read_at(std::uint64_t at, void* buf, std::size_t n) {
  if (!f_) return 0;
  if (fault(FileOp::kRead, path_)) return failed_ = true, 0;
  std::size_t done = 0;
  while (done < n) {
    ssize_t k = ::pread(fileno(f_), static_cast<char*>(buf) + done, n - done, static_cast<off_t>(at + done));
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k == 0 || errno != EINTR) {
      break;
    }
  }
  return done;
}

bool File::write_at(std::uint64_t at, const void* buf, std::size_t n) {
  if (!f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t k = ::pwrite(fileno(f_), static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(at + done));
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool File::copy_at(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                   std::vector<unsigned char>& buf) {
  if (!f_ || !from.f_) return false;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, false;
#if defined(__linux__)
  off_t in_off = static_cast<off_t>(at), out_off = static_cast<off_t>(to_at);
  while (n > 0) {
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
  return copy_by_blocks(from, at, n, to_at, buf);
}

bool File::sync() {
  if (!flush()) return false;
  if (fault(FileOp::kSync, path_)) return failed_ = true, false;
  return ::fsync(fileno(f_)) == 0;
}

bool File::create_new(const std::string& path) {
  close();
  mutation_point();
  failed_ = false;
  path_ = path;
  if (fault(FileOp::kOpen, path)) return false;
  if (fs_exists(path)) return g_last_error = EEXIST, false;  // also under another case
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return g_last_error = static_cast<unsigned long>(errno), false;
  f_ = ::fdopen(fd, "w+b");
  if (!f_) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool fs_sync_dir(const std::string& dir) {
  std::string d = dir.empty() ? "." : dir;
  if (fault(FileOp::kSync, d)) return g_last_error = EIO, false;
  int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return g_last_error = static_cast<unsigned long>(errno), false;
  bool ok = ::fsync(fd) == 0;
  if (!ok) g_last_error = static_cast<unsigned long>(errno);
  ::close(fd);
  return ok;
}

bool File::seek(std::uint64_t pos) { return f_ && fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0; }
bool File::seek_end() { return f_ && fseeko(f_, 0, SEEK_END) == 0; }

std::uint64_t File::tell() {
  if (!f_) return 0;
  off_t p = ftello(f_);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

const unsigned char* map_read_only(File& f, std::uint64_t size) {
  if (!f.get() || size == 0 || size > SIZE_MAX) return nullptr;
  // Populated at once: one system call instead of a page fault per piece.
  int flags = MAP_SHARED;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;
#endif
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags, fileno(f.get()), 0);
  return p == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(p);
}

void unmap(const unsigned char* map, std::uint64_t size) {
  if (map) ::munmap(const_cast<unsigned char*>(map), static_cast<std::size_t>(size));
}

// Names compare without regard to case, as on Windows: a path whose last
// component exists only in another case names that entry.
std::string resolve_case(const std::string& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) return p;
  std::size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name.empty()) return p;
  DIR* h = opendir(dir.c_str());
  if (!h) return p;
  std::string found;
  while (dirent* e = readdir(h)) {
    std::string n = e->d_name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) {
      found = n;
      break;
    }
  }
  closedir(h);
  if (found.empty()) return p;
  return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

bool fs_exists(const std::string& path) {
  std::string p = resolve_case(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
bool fs_is_file(const std::string& path) {
  std::string p = resolve_case(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool fs_is_dir(const std::string& path) {
  std::string p = resolve_case(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool fs_size(const std::string& path, std::uint64_t& size) {
  std::string p = resolve_case(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}
bool fs_rename(const std::string& from, const std::string& to) {
  mutation_point();
  if (fault(FileOp::kRename, from)) return g_last_error = EIO, false;
  if (fault(FileOp::kCrossVolume, from)) return g_last_error = EXDEV, false;
  if (fs_exists(to)) {
    g_last_error = EEXIST;
    return false;
  }
  if (std::rename(resolve_case(from).c_str(), to.c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool fs_last_error_is_cross_volume() { return g_last_error == EXDEV; }
bool fs_replace(const std::string& from, const std::string& to) {
  mutation_point();
  if (fault(FileOp::kRename, from)) return g_last_error = EIO, false;
  if (std::rename(resolve_case(from).c_str(), resolve_case(to).c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool fs_remove(const std::string& p) {
  mutation_point();
  if (fault(FileOp::kRemove, p)) return g_last_error = EIO, false;
  if (::unlink(resolve_case(p).c_str()) != 0) {
    g_last_error = static_cast<unsigned long>(errno);
    return false;
  }
  return true;
}
bool fs_mkdir(const std::string& p) {
  mutation_point();
  if (fault(FileOp::kMkdir, p)) return g_last_error = EIO, false;
  return ::mkdir(p.c_str(), 0777) == 0;
}
unsigned long fs_last_error() { return g_last_error; }
std::string fs_error_text(unsigned long code) { return std::strerror(static_cast<int>(code)); }

}  // namespace foldmend
