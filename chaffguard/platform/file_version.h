// The plug-in's file version as "a.b.c.d": on Windows read from the version
// resource of the module this code is linked into (file_version_win32.cpp),
// the build's version (cgversion.h) when that cannot be read; elsewhere,
// where there is no version resource, the build's version
// (file_version_posix.cpp).
#pragma once

#include <string>

namespace chaffguard {

std::string PluginFileVersion();

}  // namespace chaffguard
