/*
 * Platform file helpers that take UTF-8 path strings: on Windows the names go through
 * std::filesystem's UTF-8 conversion to wide-character calls, and elsewhere they go unchanged to
 * the C library.
 */
#include "fileio.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace control {

namespace {
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  // Mode strings are ASCII, so widening each char one to one is enough for _wfopen.
  std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(PathOf(path).c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;  // FlushFileBuffers
#else
  return fsync(fileno(f)) == 0;
#endif
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes an unreadable path count as absent instead of throwing;
  // directories also give false.
  return std::filesystem::is_regular_file(PathOf(path), ec);
}

}  // namespace control
