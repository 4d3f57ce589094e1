// fileio.h - file access with UTF-8 path names on every platform.
//   OpenFile(path, mode)  fopen, with the path converted to UTF-16 on Windows
//                         (fileio_win32.cpp; fileio_posix.cpp elsewhere).
//   FileExists(path)      true when path names an existing regular file.
//   FlushToDisk(f)        writes f's buffer and has the system commit the
//                         file's data to the disk (fsync, FlushFileBuffers);
//                         false with errno set when either fails.
#pragma once

#include <cstdio>
#include <string>

namespace control {

std::FILE* OpenFile(const std::string& path, const char* mode);
bool FileExists(const std::string& path);
bool FlushToDisk(std::FILE* f);

}  // namespace control
