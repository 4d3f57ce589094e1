// File names for libraries that take UTF-8 names (SQLite).
//
//   PathToUtf8(path)  the plug-in's 8-bit path as UTF-8: on Windows converted
//       from the ANSI code page (the code page of every "A" file call the
//       plug-in makes); elsewhere file names are bytes and pass unchanged.
//       A name that cannot be converted is given back as it is.
#pragma once

#include <string>

namespace chaffguard {

std::string PathToUtf8(const std::string& path);

}  // namespace chaffguard
