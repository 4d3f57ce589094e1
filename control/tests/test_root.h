// test_root.h - where the module and panel tests put a distribution, per
// system (test_root_win32.cpp, test_root_posix.cpp).
//   RootOf(dir)             the text the tests give Process().Root for the
//                           folder dir: on Windows its path lowered and a
//                           backslash, elsewhere its path and a slash.
//   MakeParentFolders(path) on Windows, makes the folders above path (a
//                           backslash path under a root); elsewhere the
//                           backslashes are part of one file name and
//                           nothing is made.
#pragma once

#include <filesystem>
#include <string>

namespace control_test {

std::string RootOf(const std::filesystem::path& dir);
void MakeParentFolders(const std::string& path);

}  // namespace control_test
