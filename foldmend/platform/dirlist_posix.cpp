// Directory listing outside Windows: no entry is hidden, system or offline.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/dirlist.h"

namespace foldmend {

std::vector<DirEntry> ReadDirectory(const std::string& dir) {
  std::vector<DirEntry> out;
  // An empty dir means the current directory, which opendir needs spelled as ".".
  std::string d = dir.empty() ? "." : dir;
  DIR* h = opendir(d.c_str());
  // A directory that cannot be opened yields an empty list, the same as an empty directory.
  if (!h) return out;
  while (dirent* e = readdir(h)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry de;
    de.name = name;
    struct stat st;
    // d_name holds only the entry's name, so stat needs the joined path; no slash is added when d
    // already ends in one. A failed stat leaves is_dir false.
    std::string full = d + (d.back() == '/' ? "" : "/") + name;
    de.is_dir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(de);
  }
  closedir(h);
  return out;
}

}  // namespace foldmend
