// Text helpers of the plug-in: 8-bit trimming and case folding, the comma-list
// split used by the settings, the plain form of an address and path joining.
//
//   Trim/TrimLeft/TrimRight  remove characters <= ' ' (as the line model does);
//                            TrimView the same as a view into its argument
//   Lower/Upper              ASCII case folding (texts are 8-bit; bytes >= 0x80 kept):
//                            the common library's AsciiLower/AsciiUpper
//   StartsWithNoCase         prefix test ignoring ASCII case; EqualsNoCase the
//                            common library's SameTextAscii (common/text_case.h)
//   SplitCommaText           commas, spaces and control characters separate items;
//                            "quoted items" may hold them, "" inside stands for "
//   PlainAddress             text between the first "<" and the next ">", trimmed
//   JoinPath/WithTrailingSep  the common library's path rules (common/path_rules.h):
//                            the platform's directory separator kPathSep added
//                            unless the folder ends in '\\' or '/'; empty stays empty
//
// Nothing here allocates more than its input needs; no function throws except
// for std::bad_alloc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/path_rules.h"
#include "common/text_case.h"
#include "platform/path_sep.h"

namespace chaffguard {

std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
inline std::string Lower(std::string_view s) { return common::AsciiLower(s); }
inline std::string Upper(std::string_view s) { return common::AsciiUpper(s); }
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return common::SameTextAscii(a, b);
}

// Splits `text` like a comma text list: see the module comment.
std::vector<std::string> SplitCommaText(std::string_view text);

// The plain form of an address text: the part between the first "<" and the
// following ">" (everything after "<" when there is no ">"; the whole text
// when there is no "<"), trimmed.
std::string PlainAddress(std::string_view text);

// `dir` with exactly one trailing separator (either slash kind counts as one);
// empty stays empty.
inline std::string WithTrailingSep(std::string_view dir) {
  return common::WithTrailingSeparator(dir);
}
using common::JoinPath;

// Whole-number parse in the manner of a settings reader: optional sign, decimal
// digits, or "$"/"0x" followed by hex digits; anything else gives `fallback`.
long long ParseInt(std::string_view text, long long fallback);

// "%.<digits>f" of a value, with "." as the decimal separator whatever the C
// locale (which the plug-in shares with its host).
std::string FormatFixed(long double value, int digits);

}  // namespace chaffguard
