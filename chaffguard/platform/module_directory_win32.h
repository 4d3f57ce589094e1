// The folder of the module (plug-in DLL or program) this code is linked into,
// for loading libraries that ship beside it (common/shared_library.h loads
// them) (Windows only: the header and its one implementation,
// module_directory_win32.cpp, are built for Windows alone and used only by
// other *_win32.cpp files).
//
//   OwnModuleDirectory()  the folder with a trailing backslash; empty when it
//                         cannot be found (paths up to 32767 characters)
//   ProgramDirectory()    the same for the running program's executable
#pragma once

#include <string>

namespace chaffguard::mime {

std::wstring OwnModuleDirectory();
std::wstring ProgramDirectory();

}  // namespace chaffguard::mime
