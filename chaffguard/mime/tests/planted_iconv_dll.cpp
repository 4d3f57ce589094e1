// A DLL named libiconv-2.dll that the Windows tests plant in a program's
// current folder, where the iconv loader must never look. Loading it leaves a
// marker file beside it, "<its own path>.loaded", whether or not its functions
// are then used; the functions are those of an iconv library (every converter
// fails to open), so a loader that found it would also keep it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void LeaveMarker(HMODULE self) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return;
  path.resize(n);
  path += L".loaded";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) LeaveMarker(self);
  return TRUE;
}

extern "C" __declspec(dllexport) void* libiconv_open(const char*, const char*) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
}

extern "C" __declspec(dllexport) std::size_t
    libiconv(void*, char**, std::size_t*, char**, std::size_t*) {
  return static_cast<std::size_t>(-1);
}

extern "C" __declspec(dllexport) int libiconv_close(void*) { return 0; }
