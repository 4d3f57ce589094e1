// Directory listing (platform/dirlist_win32.cpp, dirlist_posix.cpp): every
// entry of a directory ("" means the current directory), in the file
// system's order, without "." and "..", with the attributes the Windows
// matching rule looks at (no entry is hidden, system or offline outside
// Windows).
#pragma once

#include <string>
#include <vector>

namespace foldmend {

struct DirEntry {
  std::string name;
  bool is_dir = false;
  bool hidden_or_system = false;
  bool offline = false;
};
std::vector<DirEntry> ReadDirectory(const std::string& dir);

}  // namespace foldmend
