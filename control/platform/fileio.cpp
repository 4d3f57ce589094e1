// The portable part of fileio.h; OpenFile and FlushToDisk are per system
// (fileio_win32.cpp, fileio_posix.cpp).
#include "platform/fileio.h"

#include <filesystem>
#include <system_error>

namespace control {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(
      std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

}  // namespace control
