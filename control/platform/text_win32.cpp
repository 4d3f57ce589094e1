/*
 * Converts between UTF-8, UTF-16 and the system's ANSI code page, each conversion asking the API
 * for the output length first and then filling a buffer of exactly that length.
 */
#include "platform/text_win32.h"

#include <windows.h>

namespace control::win {

std::wstring Wide(const std::string& s) {
  // Empty input returns early because a zero-length source makes the conversion calls fail.
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string Utf8(const wchar_t* w) { return w ? Utf8(std::wstring(w)) : std::string(); }

std::string AnsiToUtf8(std::string_view a) {
  if (a.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), w.data(), n);
  return Utf8(w);
}

bool Utf8ToAnsi(std::string_view utf8, std::string* ansi) {
  ansi->clear();
  // When the ANSI code page is UTF-8 the bytes are already in the right form and are copied
  // unchanged.
  if (GetACP() == CP_UTF8) {  // a system whose ANSI code page is UTF-8
    ansi->assign(utf8);
    return true;
  }
  const std::wstring w = Wide(std::string(utf8));
  if (w.empty()) return true;
  BOOL lossy = FALSE;
  // lossy becomes TRUE when any character had to be replaced by the default character, and with
  // best-fit mapping off no look-alike is substituted, so such text yields false.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  ansi->resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), ansi->data(), n, nullptr,
                      &lossy);
  return !lossy;
}

}  // namespace control::win
