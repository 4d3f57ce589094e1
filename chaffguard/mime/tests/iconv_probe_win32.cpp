// The probe of the iconv search test (iconv_search_win32_test.cpp): loads the
// iconv library as the plug-in does and writes what it got into
// "probe-result.txt" in its own folder, two lines:
//   the library's origin, or "(none)" when none was loaded
//   "stand-in" when the test converter of the stand-in DLL
//   (tests/fake_iconv_dll.cpp) opens, else "-"
// Exit status 0 when the result file was written.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/iconv_library.h"
#include "platform/module_directory_win32.h"

namespace {

std::string Result() {
  using chaffguard::mime::IconvFunctions;
  const IconvFunctions* lib = chaffguard::mime::SystemIconv();
  if (lib == nullptr) return "(none)\r\n-\r\n";
  void* cd = lib->open("UCS-2BE//IGNORE", "X-CHAFFGUARD-TEST");
  const bool stand_in = cd != reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
  if (stand_in) lib->close(cd);
  return lib->origin + "\r\n" + (stand_in ? "stand-in" : "-") + "\r\n";
}

}  // namespace

int main() {
  const std::string text = Result();
  const std::wstring path = chaffguard::mime::ProgramDirectory() + L"probe-result.txt";
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD put = 0;
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
                  put == text.size();
  return CloseHandle(h) && ok ? 0 : 1;
}
