// fileio.h on POSIX systems: UTF-8 paths are the system's own.
#include <unistd.h>

#include "platform/fileio.h"

namespace control {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  return fsync(fileno(f)) == 0;
}

}  // namespace control
