// The platform's directory separator: '\\' on Windows (path_sep_win32.cpp),
// '/' elsewhere (path_sep_posix.cpp). Paths the plug-in and its programs
// build join their parts with it.
#pragma once

namespace chaffguard {

extern const char kPathSep;

}  // namespace chaffguard
