#include "ui/system_facts.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace control::ui {

namespace {

std::string RegistryText(const wchar_t* name) {
  wchar_t buf[256] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name, RRF_RT_REG_SZ,
                   nullptr, buf, &size) != ERROR_SUCCESS) {
    return "";
  }
  return win::Utf8(buf);
}

bool Is64BitSystem() {
#if defined(_WIN64)
  return true;
#else
  BOOL wow = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow) && wow;
#endif
}

std::string ToAnsi(const std::string& utf8) {
  const std::wstring w = win::Wide(utf8);
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return win::Utf8(path);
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
  f.to_ansi = ToAnsi;
  return f;
}

}  // namespace control::ui
