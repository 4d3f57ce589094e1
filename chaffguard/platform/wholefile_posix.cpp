// Whole-file reads and writes with POSIX calls: see wholefile.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/path_utf8.h"
#include "platform/wholefile.h"

namespace chaffguard {

namespace {
constexpr size_t kChunk = 16384;  // on the stack

// Writes all of `data`; false on an error.
bool WriteBytes(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}
// Writes all of `data`; false on an error (a failing write of the test seam
// puts half of the bytes in the file).
bool WriteAll(int fd, std::string_view data) {
  if (!FileOpFails(FileOp::kWrite)) return WriteBytes(fd, data);
  (void)WriteBytes(fd, data.substr(0, data.size() / 2));
  return false;
}

// Closes `fd`; false when the close (or the test seam) reports a failure.
bool Close(int fd) {
  const bool fails = FileOpFails(FileOp::kClose);
  return close(fd) == 0 && !fails;
}
}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileRead::kCannotOpen;
  if (FileOpFails(FileOp::kRead)) {
    close(fd);
    return FileRead::kFailed;
  }
  FileRead result = FileRead::kOk;
  char buf[kChunk];
  while (out.size() < limit) {
    const ssize_t got = read(fd, buf, std::min(kChunk, limit - out.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result = FileRead::kFailed;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return result;
}

namespace {
// Tries of names for the replacement file before giving up: a name is taken
// only by a file left behind by a process of another host with the same
// process and thread numbers.
constexpr unsigned kNameTries = 100;
std::atomic<unsigned> g_replacement_serial{0};

// "<path>.<process>-<thread>-<n>.cgtmp": beside the file, so that the rename
// stays within one file system.
std::string ReplacementName(const std::string& path) {
  const size_t thread = std::hash<std::thread::id>()(std::this_thread::get_id());
  return path + "." + std::to_string(getpid()) + "-" + std::to_string(thread) + "-" +
         std::to_string(g_replacement_serial.fetch_add(1)) + ".cgtmp";
}

// Creates the replacement file exclusively under a new name; -1 on failure.
// It takes the permission bits of the file it will replace.
int CreateReplacement(const std::string& path, std::string& temp) {
  struct stat old {};
  const bool had_old = stat(path.c_str(), &old) == 0;
  for (unsigned i = 0; i < kNameTries; ++i) {
    temp = ReplacementName(path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (had_old) (void)fchmod(fd, old.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

// Commits the file's bytes to the disk; false on failure.
bool Flush(int fd) {
  if (FileOpFails(FileOp::kFlush)) return false;
  while (fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Commits the folder holding `path` to the disk, so that the rename lasts.
// Where a file system does not flush folders this way, the rename stands
// as the system keeps it.
void FlushFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Renames the finished replacement over `path`; false on failure.
bool PutInPlace(const std::string& temp, const std::string& path) {
  if (FileOpFails(FileOp::kReplace)) return false;
  if (std::rename(temp.c_str(), path.c_str()) != 0) return false;
  FlushFolderOf(path);
  return true;
}
}  // namespace

bool OverwriteFile(const std::string& path, std::string_view data) {
  std::string temp;
  const int fd = CreateReplacement(path, temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  ok = ok && Flush(fd);
  ok = Close(fd) && ok;
  ok = ok && PutInPlace(temp, path);
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // O_APPEND: each write lands at the end as a whole.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data);
  return Close(fd) && ok;
}

namespace {
// Gives the finished file `temp` the name `path` unless that name is taken
// (a hard link never replaces), then drops the temporary name.
NewFile PutInPlaceNew(const std::string& temp, const std::string& path) {
  if (FileOpFails(FileOp::kReplace)) return NewFile::kFailed;
  if (link(temp.c_str(), path.c_str()) != 0)
    return errno == EEXIST ? NewFile::kExists : NewFile::kFailed;
  unlink(temp.c_str());
  FlushFolderOf(path);
  return NewFile::kWritten;
}
}  // namespace

NewFile WriteNewFile(const std::string& path, std::string_view data) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return NewFile::kExists;  // no bytes written for a taken name
  std::string temp;
  const int fd = CreateReplacement(path, temp);
  if (fd < 0) return NewFile::kFailed;
  bool ok = WriteAll(fd, data);
  ok = ok && Flush(fd);
  ok = Close(fd) && ok;
  const NewFile result = ok ? PutInPlaceNew(temp, path) : NewFile::kFailed;
  if (result != NewFile::kWritten) unlink(temp.c_str());
  return result;
}

std::string PathToUtf8(const std::string& path) { return path; }

bool RemoveFile(const std::string& path) {
  if (FileOpFails(FileOp::kDelete)) return access(path.c_str(), F_OK) != 0 && errno == ENOENT;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  if (FileOpFails(FileOp::kRename)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace chaffguard
