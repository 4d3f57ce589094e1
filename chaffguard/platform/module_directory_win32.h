// The folder of the module (plug-in DLL or program) this code is linked into,
// for loading libraries that ship beside it, and the one way the plug-in
// loads a library by its path (Windows only: the header and its one
// implementation, module_directory_win32.cpp, are built for Windows alone and
// used only by other *_win32.cpp files).
//
//   OwnModuleDirectory()  the folder with a trailing backslash; empty when it
//                         cannot be found (paths up to 32767 characters)
//   ProgramDirectory()    the same for the running program's executable
//   LoadLibraryByPath(path)  loads the library at `path` (made a full path
//                         first); the libraries it imports are looked for in
//                         its own folder and the system folder only, never in
//                         the current folder or PATH, so a DLL planted in the
//                         mail server's working folder is not loaded. The
//                         module handle (an HMODULE), nullptr on failure.
#pragma once

#include <string>

namespace chaffguard::mime {

std::wstring OwnModuleDirectory();
std::wstring ProgramDirectory();
void* LoadLibraryByPath(const std::wstring& path);

}  // namespace chaffguard::mime
