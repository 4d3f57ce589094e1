/*
 * Reads and overwrites whole files with the native calls, choosing a Windows or a POSIX version by
 * _WIN32. Both versions move data through a stack buffer of 16384 bytes. A read clears `out`, then
 * appends until it reaches the limit, the end of the file or an error. A write opens the file in
 * place without truncating, writes from its start and then cuts the file to the new length.
 */
#include "wholefile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace chaffguard {

namespace {
constexpr size_t kChunk = 16384;  // on the stack
}  // namespace

#ifdef _WIN32

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileRead::kCannotOpen;
  FileRead result = FileRead::kOk;
  char buf[kChunk];
  while (out.size() < limit) {
    DWORD got = 0;
    // Each request is bounded by the remaining limit. With a limit of 20000 the reads ask for
    // 16384 and then 3616 bytes, and the rest of a longer file is left unread.
    if (!ReadFile(h, buf, static_cast<DWORD>(std::min(kChunk, limit - out.size())), &got, nullptr)) {
      result = FileRead::kFailed;
      break;
    }
    if (got == 0) break;
    out.append(buf, got);
  }
  CloseHandle(h);
  return result;
}

bool OverwriteFile(const std::string& path, std::string_view data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(kChunk, data.size() - done));
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    ok = WriteFile(h, data.data() + done, want, &put, nullptr) && put > 0;
    done += put;
  }
  // OPEN_ALWAYS keeps the old contents, so ending the file after the last byte written drops the
  // tail of a longer old file.
  ok = ok && SetEndOfFile(h);
  return CloseHandle(h) && ok;
}

#else

FileRead ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileRead::kCannotOpen;
  FileRead result = FileRead::kOk;
  char buf[kChunk];
  while (out.size() < limit) {
    const ssize_t got = read(fd, buf, std::min(kChunk, limit - out.size()));
    // An interrupted read is retried, not reported as a failure.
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
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  // Because the file was opened without O_TRUNC, its old bytes remain until this cut to the new
  // size.
  ok = ok && ftruncate(fd, static_cast<off_t>(data.size())) == 0;
  return close(fd) == 0 && ok;
}

#endif

}  // namespace chaffguard
