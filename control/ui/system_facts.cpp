/*
 * Gathers the program path, Windows name, service pack, bitness and version into SystemFacts, each
 * read with a Win32 call.
 */
#include "ui/system_facts.h"

#include <windows.h>

#include "common/text_encoding.h"

namespace control::ui {

namespace {

std::string RegistryText(const wchar_t* name) {
  wchar_t buf[256] = {};
  // The size is in bytes, and one character is held back for the terminating NUL. Any failure
  // gives an empty string.
  DWORD size = sizeof buf - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name,
                   RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) {
    return "";
  }
  return common::WideToUtf8(buf);
}

bool Is64BitSystem() {
#if defined(_WIN64)
  return true;
#else
  // A 32-bit build runs on a 64-bit system only under WOW64; a failing call counts as 32-bit.
  BOOL wow = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow) && wow;
#endif
}

}  // namespace

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles until
    // the path fits.
    if (n < path.size()) {
      path.resize(n);
      return common::WideToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

SystemFacts ReadSystemFacts() {
  SystemFacts f;
  f.exe_path = ProgramPath();
  f.product_name = RegistryText(L"ProductName");
  f.service_pack = RegistryText(L"CSDVersion");
  f.is_64bit = Is64BitSystem();
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (GetVersionExW(&v)) {
    f.major = v.dwMajorVersion;
    f.minor = v.dwMinorVersion;
  }
  f.to_ansi = common::Utf8ToAnsi;
  return f;
}

}  // namespace control::ui
