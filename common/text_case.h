// text_case.h - case and blank helpers on byte strings, the same in every
// locale: only the ASCII letters A-Z and a-z change case or compare equal
// across case; every other byte is kept and compared as it is.
//   AsciiLower(text)            the text with A-Z turned to a-z
//   AsciiUpper(text)            the text with a-z turned to A-Z
//   AsciiLowerChar(c)           one byte with A-Z turned to a-z (constexpr, inline:
//                               for loops that fold byte by byte)
//   AsciiUpperChar(c)           one byte with a-z turned to A-Z (likewise)
//   SameTextAscii(a, b)         equal when compared without regard to ASCII case
//   TrimBlanks(text)            without leading and trailing spaces and tabs
#pragma once

#include <string>
#include <string_view>

namespace common {

constexpr char AsciiLowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);

}  // namespace common
