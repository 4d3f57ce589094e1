// The program's 8-bit paths as std::filesystem paths and back. On Windows
// they are in the ANSI code page (as the arguments arrive and as the plug-in's
// own file layer takes them), which std::filesystem does not assume for a
// narrow string; elsewhere file names are bytes and pass unchanged.
//
//   ToFsPath(path)      the 8-bit path as a filesystem path
//   FromFsPath(path)    a filesystem path as an 8-bit path (a character the
//                       code page lacks becomes the code page's default)
//   ProgramFolder()     the folder of the running program as an 8-bit path;
//                       empty when it cannot be found
#pragma once

#include <filesystem>
#include <string>

namespace chaffguard::train {

std::filesystem::path ToFsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);
std::string ProgramFolder();

}  // namespace chaffguard::train
