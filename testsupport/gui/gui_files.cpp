/*
 * Finds the running program's folder from its module path, and reads or writes whole files through
 * CreateFile, reporting failure as "<missing>" or false instead of stopping.
 */
#include "gui_files.h"

#include <windows.h>

namespace guitest {

std::string ProgramFolder() {
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s(path, n);
  // Cuts at the last backslash; a path without one comes back whole, since npos as a length keeps
  // everything.
  return s.substr(0, s.find_last_of('\\'));
}

std::wstring ProgramFolderW() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

std::string ReadWholeFile(const std::string& path) {
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(f);
  return data;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) &&
                  put == data.size();
  return CloseHandle(f) && ok;
}

}  // namespace guitest
