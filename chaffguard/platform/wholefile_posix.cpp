// Whole-file reads and writes with POSIX calls: see wholefile.h.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "path_utf8.h"
#include "wholefile.h"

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

bool OverwriteFile(const std::string& path, std::string_view data) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  ok = ok && ftruncate(fd, static_cast<off_t>(data.size())) == 0;
  return Close(fd) && ok;
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // O_APPEND: each write lands at the end as a whole.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data);
  return Close(fd) && ok;
}

NewFile WriteNewFile(const std::string& path, std::string_view data) {
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::kExists : NewFile::kFailed;
  const bool ok = WriteAll(fd, data);
  return Close(fd) && ok ? NewFile::kWritten : NewFile::kFailed;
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
