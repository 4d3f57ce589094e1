// Loading tokenizer plug-in libraries: the platform part of TBayPlugins
// (tokenizer_plugins.h).
//
//   HostProgramDirectory()   the folder of the running program (the mail
//                            server's executable); "" when it cannot be found
//   PluginFiles(directory)   full paths of the plug-in files in the folder:
//                            Windows "CGP_*.dll" in the order the listing
//                            returns them, whatever their attributes; other
//                            systems "CGP_*.so", sorted by name. Folders are
//                            left out; a missing folder gives none.
//   OpenPluginLibrary(path)  the loaded library, nullptr when it cannot be
//                            loaded (no error dialog on Windows)
//   PluginSymbol(lib, name)  an export by name, nullptr when missing
//   ClosePluginLibrary(lib)  unloads it
//
// Paths are UTF-8. Diagnostics: none (a library that does not load is
// skipped by the caller).
#pragma once

#include <string>
#include <vector>

namespace chaffguard::plugins {

std::string HostProgramDirectory();
std::vector<std::string> PluginFiles(const std::string& directory);
void* OpenPluginLibrary(const std::string& path);
void* PluginSymbol(void* library, const char* name);
void ClosePluginLibrary(void* library);

}  // namespace chaffguard::plugins
