// FileLock with LockFileEx on a byte range past the end of the file, and the
// no-replace move with MoveFileEx: see filelock.h.
#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/filelock.h"

namespace chaffguard {

namespace {
constexpr int kPollMs = 5;
// Far past the end of any statistics file: locking it blocks no reads or writes.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
}  // namespace

FileLock::FileLock(const std::string& path, int wait_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("Cannot lock file \"" + path + "\"");
  for (;;) {
    OVERLAPPED ov{};
    ov.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      CloseHandle(h);
      throw std::runtime_error("Cannot lock file \"" + path + "\"");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

FileLock::~FileLock() {
  if (handle_ != kNone) {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED ov{};
    ov.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(h, 0, 1, 0, &ov);
    CloseHandle(h);
  }
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace chaffguard
