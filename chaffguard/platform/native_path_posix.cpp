/*
 * File names are bytes here, so both conversions pass the string unchanged. The program folder
 * comes from the /proc/self/exe link and is empty when the link cannot be read.
 */
#include "platform/native_path.h"

namespace chaffguard::train {

std::filesystem::path ToFsPath(const std::string& path) { return std::filesystem::path(path); }
std::string FromFsPath(const std::filesystem::path& path) { return path.string(); }

std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace chaffguard::train
