// Plug-in libraries on systems with dlopen(): see plugin_library.h.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/shared_library.h"
#include "platform/plugin_library.h"

namespace chaffguard::plugins {

std::string HostProgramDirectory() {
  std::error_code ec;
  // Read from the /proc/self/exe link; any error gives "".
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> PluginFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code ec;
  // A missing or unreadable folder, or an error partway through, ends the listing quietly with the
  // files found so far.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Seven characters is the least that holds both "CGP_" and ".so" without overlap, as in
    // "CGP_.so".
    if (name.size() < 7 || !name.starts_with("CGP_") || !name.ends_with(".so")) continue;
    std::error_code type_ec;
    // is_directory follows links and gives false on error, so only entries known to be folders are
    // dropped.
    if (it->is_directory(type_ec)) continue;
    files.push_back(it->path().string());
  }
  // Sorting by byte order makes the load order independent of the directory listing's order.
  std::sort(files.begin(), files.end());
  return files;
}

void* OpenPluginLibrary(const std::string& path) { return common::LoadLibraryFile(path); }

void* PluginSymbol(void* library, const char* name) { return common::LibrarySymbol(library, name); }

void ClosePluginLibrary(void* library) { common::UnloadLibrary(library); }

}  // namespace chaffguard::plugins
