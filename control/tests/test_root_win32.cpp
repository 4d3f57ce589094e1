/*
 * RootOf lowers the folder path's ASCII letters and appends a backslash; MakeParentFolders creates
 * every folder above path.
 */
#include "test_root.h"

#include "core/text.h"

namespace control_test {

std::string RootOf(const std::filesystem::path& dir) {
  return control::LowerAscii(dir.string()) + "\\";
}

void MakeParentFolders(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

}  // namespace control_test
