// FileLock with flock() and the no-replace move with link(): see filelock.h.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/filelock.h"

namespace chaffguard {

namespace {
constexpr int kPollMs = 5;
}  // namespace

FileLock::FileLock(const std::string& path, int wait_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("Cannot lock file \"" + path + "\"");
  // LOCK_NB makes each attempt return at once, so the loop can check the deadline; a wait_ms of 0
  // still gets one attempt.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      throw std::runtime_error("Cannot lock file \"" + path + "\"");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  handle_ = fd;
}

FileLock::~FileLock() {
  // An flock lock belongs to the open file description, so closing this descriptor releases it.
  if (handle_ != kNone) close(static_cast<int>(handle_));  // releases the lock
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  // link() refuses an existing `to`, so of two processes racing for the same name only one
  // succeeds.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace chaffguard
