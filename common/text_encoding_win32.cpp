// Text encodings on Windows, converted by the system: see text_encoding.h.
#include <windows.h>

#include "common/text_encoding.h"

namespace common {
namespace {

// Two passes are used: the first, with no buffer, returns the count of wide characters needed, and
// the second fills them in. Because the length is passed explicitly, embedded nulls are converted
// and no terminator is added. Empty input returns early.
std::wstring ToWide(UINT code_page, DWORD flags, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  // On failure, such as an invalid byte under MB_ERR_INVALID_CHARS, the result is empty; this is
  // how AnsiToWideStrict reports a rejection.
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), n);
  return wide;
}

std::string FromWide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // Flags of 0 allow best fit for CP_ACP, which gives WideToAnsi its approximations.
  const int n = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, 0, utf8); }
std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, 0, ansi); }
std::wstring AnsiToWideStrict(std::string_view ansi) {
  return ToWide(CP_ACP, MB_ERR_INVALID_CHARS, ansi);
}
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
// No direct conversion is made between the two multibyte encodings; both Ansi/UTF-8 functions
// convert through UTF-16.
std::string AnsiToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }
std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool Utf8ToAnsiExact(std::string_view utf8, std::string* ansi) {
  // `ansi` is cleared first, so it is empty for empty input.
  ansi->clear();
  // When the ANSI code page is UTF-8, the bytes are copied without checking, as on POSIX.
  if (GetACP() == CP_UTF8) {  // a system whose ANSI code page is UTF-8
    ansi->assign(utf8);
    return true;
  }
  const std::wstring w = Utf8ToWide(utf8);
  // Utf8ToWide turns invalid bytes into U+FFFD, so non-empty input yields non-empty wide text; an
  // empty `w` here means empty input.
  if (w.empty()) return true;
  BOOL lossy = FALSE;
  const int size = static_cast<int>(w.size());
  // WC_NO_BEST_FIT_CHARS turns off approximation, and `lossy` is set when any character needs the
  // default character. This first, sizing pass already detects that, so no buffer is filled when
  // the answer is false.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), size, nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  ansi->resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), size, ansi->data(), n, nullptr,
                      &lossy);
  // The filling pass reports `lossy` again, and that second report is what is returned.
  return !lossy;
}

}  // namespace common
