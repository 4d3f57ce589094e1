// path_rules.h - the programs' rules for 8-bit path texts, on the text alone
// (nothing here touches the disk). Both slash kinds separate folders on
// every system; a path is joined with the system's own separator.
//
//   kPathSeparator              '\\' on Windows (path_rules_win32.cpp), '/'
//                               elsewhere (path_rules_posix.cpp)
//   WithTrailingSeparator(dir)  `dir` ending in one separator: kPathSeparator
//                               added unless it ends in '\\' or '/'; empty
//                               stays empty
//   JoinPath(dir, name)         WithTrailingSeparator(dir) + name (an empty
//                               `dir` gives `name`)
//   JoinPathAfterDrive(dir, name)  the same, but a `dir` ending in ':' (a
//                               drive, "C:") takes `name` without a separator
//   FileNamePart(path)          what follows the last '\\', '/' or ':'
//   DirectoryPart(path)         what precedes FileNamePart, with its trailing
//                               separator or ':'
#pragma once

#include <string>
#include <string_view>

namespace common {

extern const char kPathSeparator;

std::string WithTrailingSeparator(std::string_view dir);
std::string JoinPath(std::string_view dir, std::string_view name);
std::string JoinPathAfterDrive(std::string_view dir, std::string_view name);
std::string FileNamePart(std::string_view path);
std::string DirectoryPart(std::string_view path);

}  // namespace common
