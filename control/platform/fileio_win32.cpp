// fileio.h on Windows: paths reach the C library as UTF-16.
#include <io.h>

#include <filesystem>
#include <string>

#include "platform/fileio.h"

namespace control {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(),
                 wmode.c_str());
}

bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  return _commit(_fileno(f)) == 0;  // FlushFileBuffers
}

}  // namespace control
