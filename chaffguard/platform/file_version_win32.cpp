// The plug-in's own file version, read from its version resource; the
// build's version when the resource cannot be read.
#include <windows.h>

#include <vector>

#include "cgversion.h"
#include "platform/file_version.h"

namespace chaffguard {

std::string PluginFileVersion() {
  HMODULE self = nullptr;
  // Finds the module that contains this function, so a DLL reports its own version and not the
  // host executable's. UNCHANGED_REFCOUNT means the handle needs no FreeLibrary.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&PluginFileVersion), &self))
    return CHAFFGUARD_VERSION;
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  // A length of MAX_PATH means the name may be truncated, so it is not used.
  if (n == 0 || n >= MAX_PATH) return CHAFFGUARD_VERSION;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return CHAFFGUARD_VERSION;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return CHAFFGUARD_VERSION;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO))
    return CHAFFGUARD_VERSION;
  // Each 32-bit field holds two 16-bit parts: dwFileVersionMS 0x00020005 gives "2.5".
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace chaffguard
