// text_encoding.h - text between UTF-8, the system's wide strings and the
// system's ANSI code page. Windows: wide strings are UTF-16 and the ANSI
// code page is the system's (CP_ACP), converted by the system
// (text_encoding_win32.cpp). Other systems: wide strings hold one code point
// per wchar_t and the ANSI code page is UTF-8, whose bytes pass unchanged
// (text_encoding_posix.cpp).
//
//   Utf8ToWide(utf8)        every byte sequence converts; one that is not
//                           UTF-8 becomes U+FFFD
//   WideToUtf8(wide)        every string converts; a lone surrogate becomes
//                           U+FFFD
//   AnsiToWide(ansi)        every byte sequence converts (lossless for the
//                           single-byte code pages)
//   AnsiToWideStrict(ansi)  empty when a byte sequence is not valid in the
//                           code page
//   WideToAnsi(wide)        best fit: a character the code page lacks becomes
//                           a near one or '?'
//   AnsiToUtf8(ansi)        as AnsiToWide, then to UTF-8
//   Utf8ToAnsi(utf8)        as WideToAnsi (best fit), from UTF-8
//   Utf8ToAnsiExact(utf8, &ansi)  false (and `ansi` unspecified) when a
//                           character has no exact byte sequence in the code
//                           page (no best fit); a UTF-8 code page passes the
//                           bytes unchanged
// The empty text converts to the empty text.
#pragma once

#include <string>
#include <string_view>

namespace common {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::wstring AnsiToWide(std::string_view ansi);
std::wstring AnsiToWideStrict(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
bool Utf8ToAnsiExact(std::string_view utf8, std::string* ansi);

}  // namespace common
