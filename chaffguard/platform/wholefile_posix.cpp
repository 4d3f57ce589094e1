// Whole-file reads and writes with POSIX calls: see wholefile.h.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "wholefile.h"

namespace chaffguard {

namespace {
constexpr size_t kChunk = 16384;  // on the stack

// Writes all of `data`; false on an error.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}
}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileRead::kCannotOpen;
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
  return close(fd) == 0 && ok;
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // O_APPEND: each write lands at the end as a whole.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data);
  return close(fd) == 0 && ok;
}

NewFile WriteNewFile(const std::string& path, std::string_view data) {
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::kExists : NewFile::kFailed;
  const bool ok = WriteAll(fd, data);
  return close(fd) == 0 && ok ? NewFile::kWritten : NewFile::kFailed;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace chaffguard
