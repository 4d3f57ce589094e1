// A stand-in editor for the window tests: appends its arguments (as the
// C run time splits its command line), one per line and then "--", to
// editor-args.txt beside itself, and ends.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "common/text_encoding.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  wchar_t exe[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
  std::wstring file(exe);
  file = file.substr(0, file.find_last_of(L'\\')) + L"\\editor-args.txt";
  std::wstring text;
  for (int i = 1; i < argc; ++i) text += std::wstring(argv[i]) + L"\n";
  text += L"--\n";
  LocalFree(argv);
  const std::string utf8 = common::WideToUtf8(text);
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == utf8.size() ? 0 : 1;
}
