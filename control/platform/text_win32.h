// text_win32.h - UTF-8 <-> UTF-16 at the Win32 boundary, and UTF-8 <-> the
// system's ANSI code page (CP_ACP) for files kept in it.
//   AnsiToUtf8(bytes)        every byte sequence converts (lossless for the
//                            single-byte code pages).
//   Utf8ToAnsi(text, &out)   false when a character has no exact byte
//                            sequence in the code page (no best fit).
#pragma once

#include <string>
#include <string_view>

namespace control::win {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide);
std::string AnsiToUtf8(std::string_view ansi);
bool Utf8ToAnsi(std::string_view utf8, std::string* ansi);

}  // namespace control::win
