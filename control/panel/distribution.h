// distribution.h - facts the main window derives from the distribution root.
//
//   RootFromExePath(exe)   the folder of exe (up to and including its last
//                          backslash or slash), ASCII letters lower-cased.
//   ParseDistributionVersion(line)  the version in the first line of
//                          readme_en.txt: lower-cased; after "version" plus one
//                          character, up to the next blank; else after
//                          "portable" plus one character, up to the next blank,
//                          + " Portable"; else (or no blank after the number,
//                          or a result with control bytes) "???".
//   ReadDistributionVersion(path)  the first line of the file (at most
//                          kReadmeLineLimit bytes) through the parser; a
//                          missing or unreadable file gives "???". "???"
//                          becomes kFallbackVersion.
//   SpecialCharacterHits(root)  0, 1 or 2: one for a blank in the trimmed
//                          root, one for any of the 23 characters of
//                          kSpecialCharacters in it.
//   LogFileNameFor(exe_name)  exe_name with everything after its last "."
//                          replaced by "log"; "log" when it has no dot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace control {

inline constexpr char kFallbackVersion[] = "1.8.3";
inline constexpr char kUnknownVersion[] = "???";
inline constexpr std::string_view kSpecialCharacters = "()!@#$%^&*<>,?[]{}=+~|`";
inline constexpr std::size_t kReadmeLineLimit = 64 * 1024;

std::string RootFromExePath(std::string_view exe_path);
std::string ParseDistributionVersion(std::string_view first_line);
std::string ReadDistributionVersion(const std::string& readme_path);
int SpecialCharacterHits(std::string_view root);
std::string LogFileNameFor(std::string_view exe_name);

}  // namespace control
