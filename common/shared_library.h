// shared_library.h - loading shared libraries at run time from the folders a
// caller names, never from the current folder or a search path it did not
// ask for.
//
//   LoadLibraryFile(path, &error)   the library file at `path` (made a full
//       path first). Windows: LoadLibraryExW with the libraries it imports
//       taken from its own folder and the system folder only
//       (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32).
//       Other systems: dlopen of the absolute path (RTLD_NOW | RTLD_LOCAL).
//   LoadSystemLibrary(name, &error) a library of the system by its bare file
//       name. Windows: from the system folder only
//       (LOAD_LIBRARY_SEARCH_SYSTEM32). Other systems: dlopen of the name,
//       found by the dynamic loader in the system's library folders.
//   LibrarySymbol(library, name)    an export by name; nullptr when missing
//   UnloadLibrary(library)          releases one load (nullptr: nothing)
//
// A library handle is the system's (an HMODULE, a dlopen handle); nullptr
// when loading failed, and then `error` (when not null) says why in the
// system's words. Loading shows no dialog of its own.
#pragma once

#include <filesystem>
#include <string>

namespace common {

void* LoadLibraryFile(const std::filesystem::path& path, std::string* error = nullptr);
void* LoadSystemLibrary(const std::filesystem::path& name, std::string* error = nullptr);
void* LibrarySymbol(void* library, const char* name);
void UnloadLibrary(void* library);

}  // namespace common
