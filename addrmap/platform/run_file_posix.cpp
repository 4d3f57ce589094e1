/*
 * POSIX half of RunFile and the seek helpers, with a raw file descriptor stored in handle_. Reads
 * and writes loop over partial transfers and EINTR. Failures leave errno set for LastError.
 * MaxOpen raises RLIMIT_NOFILE and derives from it how many runs may be open together.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/run_file.h"

namespace extsort {

namespace {
int Fd(std::intptr_t h) { return static_cast<int>(h); }
}  // namespace

RunFile::CreateResult RunFile::CreateNew(const std::string& path) {
  Close();
  // O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW
  // says the same where O_EXCL alone might not be honoured.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // EEXIST means something already holds the name. Any other errno is a real failure.
  if (fd < 0) return errno == EEXIST ? CreateResult::kTaken : CreateResult::kFailed;
  handle_ = fd;
  return CreateResult::kCreated;
}

bool RunFile::OpenRead(const std::string& path, OpenError* why) {
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *why = (errno == EMFILE || errno == ENFILE) ? OpenError::kTooManyOpen : OpenError::kOther;
    return false;
  }
  handle_ = fd;
  *why = OpenError::kNone;
  return true;
}

long RunFile::Read(void* buf, std::size_t len) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = ::read(Fd(handle_), p + done, len - done);
    if (n < 0) {
      // An interrupted read is retried, and the bytes already read are kept.
      if (errno == EINTR) continue;
      return -1;
    }
    // At end of file the count so far is returned, so any count below len means the file has
    // ended.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool RunFile::Write(const void* buf, std::size_t len) {
  const char* p = static_cast<const char*>(buf);
  while (len > 0) {
    ssize_t n = ::write(Fd(handle_), p, len);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so ENOSPC is put there to give LastError a reason.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

bool RunFile::Close() {
  if (handle_ == kNoHandle) return true;
  bool ok = ::close(Fd(handle_)) == 0;
  // The handle is forgotten even when close fails, so the descriptor is never closed a second
  // time.
  handle_ = kNoHandle;
  return ok;
}

std::string RunFile::LastError() { return std::strerror(errno); }

void RunFile::Remove(const std::string& path) { ::unlink(path.c_str()); }

std::size_t RunFile::MaxOpen() {
  struct rlimit rl;
  // When the limit cannot be read, 64 is assumed.
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 64;
  if (rl.rlim_cur < rl.rlim_max) {
    struct rlimit want = rl;
    want.rlim_cur =
        rl.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(rl.rlim_cur, 65536) : rl.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &want) == 0) rl = want;
  }
  // Leave room for the standard streams, the file being sorted and the
  // merge's own output file.
  const rlim_t reserve = 16;
  // A limit of 18 or less still allows 2 runs.
  if (rl.rlim_cur <= reserve + 2) return 2;
  // Example: a limit of 4096 gives 4080 runs. A limit of 65536 would give 65520, which the cap
  // cuts to 16384.
  return static_cast<std::size_t>(std::min<rlim_t>(rl.rlim_cur - reserve, 16384));
}

bool SeekTo(std::FILE* f, std::int64_t pos) {
  // fseeko takes an off_t, so offsets beyond what a long holds still work.
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
}

std::int64_t FileLength(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return static_cast<std::int64_t>(ftello(f));
}

}  // namespace extsort
