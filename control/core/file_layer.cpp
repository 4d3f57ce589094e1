/*
 * Implements the disk-backed file layer. One Disk object, returned by reference from DiskFiles(),
 * hands existence checks and whole-file writes to the platform file helpers, and removals and
 * renames to std::filesystem. Each failure comes back as a FileStatus carrying the system's error
 * text, not as an exception.
 */
#include "core/file_layer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fileio.h"

namespace control {

namespace {

class Disk : public IFileLayer {
 public:
  bool Exists(const std::string& path) override { return FileExists(path); }

  FileStatus WriteWhole(const std::string& path, std::string_view bytes) override {
    std::FILE* f = OpenFile(path, "wb");
    if (!f) return FileStatus::Failed(std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = ok ? 0 : errno;
    // The flush runs only after a complete write, and the first error's errno is kept, so a later
    // close failure cannot overwrite it.
    if (ok && !FlushToDisk(f)) {
      ok = false;
      err = errno;
    }
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
    // fwrite can come up short without setting errno; EIO then supplies a generic text.
    // opened=true because the file was created or truncated.
    if (!ok) return FileStatus::Failed(std::strerror(err ? err : EIO), true);
    return FileStatus::Ok();
  }

  FileStatus Remove(const std::string& path) override {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
    if (ec) return FileStatus::Failed(ec.message());
    return FileStatus::Ok();
  }

  FileStatus Rename(const std::string& from, const std::string& to) override {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(std::u8string(from.begin(), from.end())),
                            std::filesystem::path(std::u8string(to.begin(), to.end())), ec);
    if (ec) return FileStatus::Failed(ec.message());
    return FileStatus::Ok();
  }
};

}  // namespace

IFileLayer& DiskFiles() {
  static Disk disk;
  return disk;
}

}  // namespace control
