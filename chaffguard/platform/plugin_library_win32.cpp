// Plug-in libraries on Windows: see plugin_library.h.
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/module_directory_win32.h"
#include "platform/plugin_library.h"

namespace chaffguard::plugins {
namespace {

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

bool EndsWithDll(const std::wstring& name) {
  return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".dll") == 0;
}

}  // namespace

std::string HostProgramDirectory() {
  std::wstring dir = mime::ProgramDirectory();
  if (!dir.empty()) dir.pop_back();  // the trailing backslash
  return Utf8(dir);
}

std::vector<std::string> PluginFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::wstring dir = Wide(directory);
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW((dir + L"CGP_*.dll").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                              nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    // The pattern also matches longer extensions through short names.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && EndsWithDll(found.cFileName))
      files.push_back(Utf8(dir + found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return files;
}

void* OpenPluginLibrary(const std::string& path) {
  // The library's own dependencies come from its folder or the system folder
  // only, never the current folder or PATH; a library that does not load
  // shows no error box inside the server.
  DWORD old_mode = 0;
  const bool mode_set = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode) != 0;
  HMODULE lib = static_cast<HMODULE>(mime::LoadLibraryByPath(Wide(path)));
  if (mode_set) SetThreadErrorMode(old_mode, nullptr);
  return reinterpret_cast<void*>(lib);
}

void* PluginSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void ClosePluginLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace chaffguard::plugins
