// Plug-in libraries on Windows: see plugin_library.h.
#include <windows.h>

#include <cwchar>
#include <string>

#include "common/shared_library.h"
#include "common/text_encoding.h"
#include "platform/module_directory_win32.h"
#include "platform/plugin_library.h"

namespace chaffguard::plugins {
namespace {

bool EndsWithDll(const std::wstring& name) {
  return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".dll") == 0;
}

}  // namespace

std::string HostProgramDirectory() {
  std::wstring dir = mime::ProgramDirectory();
  if (!dir.empty()) dir.pop_back();  // the trailing backslash
  return common::WideToUtf8(dir);
}

std::vector<std::string> PluginFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::wstring dir = common::Utf8ToWide(directory);
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW((dir + L"CGP_*.dll").c_str(), FindExInfoBasic, &found,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    // The pattern also matches longer extensions through short names.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithDll(found.cFileName))
      files.push_back(common::WideToUtf8(dir + found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return files;
}

void* OpenPluginLibrary(const std::string& path) {
  // The library's own dependencies come from its folder or the system folder
  // only, never the current folder or PATH; a library that does not load
  // shows no error box inside the server.
  DWORD old_mode = 0;
  const bool mode_set =
      SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode) != 0;
  void* lib = common::LoadLibraryFile(common::Utf8ToWide(path));
  if (mode_set) SetThreadErrorMode(old_mode, nullptr);
  return lib;
}

void* PluginSymbol(void* library, const char* name) { return common::LibrarySymbol(library, name); }

void ClosePluginLibrary(void* library) { common::UnloadLibrary(library); }

}  // namespace chaffguard::plugins
