/*
 * RootOf appends a slash to the folder's path; MakeParentFolders does nothing.
 */
#include "test_root.h"

namespace control_test {

std::string RootOf(const std::filesystem::path& dir) { return dir.string() + "/"; }

void MakeParentFolders(const std::string& /*path*/) {}

}  // namespace control_test
