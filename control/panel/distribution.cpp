/*
 * Derives panel facts from the install root and the read-me, lower-casing ASCII throughout.
 * ReadDistributionVersion reads one line and hands it to ParseDistributionVersion, which finds the
 * number with AfterWord.
 */
#include "panel/distribution.h"

#include <cstdio>

#include "core/text.h"
#include "platform/fileio.h"

namespace control {

namespace {

// The text after `word` and one more character, up to the next blank; empty
// when there is no blank after it.
std::string AfterWord(const std::string& line, std::string_view word) {
  // Callers check that the word is present first. The +1 skips the character after the word, so
  // "ostrels version 2.1 beta" gives "2.1".
  const std::size_t at = line.find(word);
  const std::size_t from = at + word.size() + 1;
  if (from > line.size()) return {};
  const std::size_t blank = line.find(' ', from);
  if (blank == std::string::npos) return {};
  return line.substr(from, blank - from);
}

bool Printable(std::string_view s) {
  for (unsigned char ch : s) {
    if (ch < 0x20 || ch == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string RootFromExePath(std::string_view exe_path) {
  const std::size_t cut = exe_path.find_last_of("\\/");
  return LowerAscii(cut == std::string_view::npos ? std::string_view()
                                                  : exe_path.substr(0, cut + 1));
}

std::string ParseDistributionVersion(std::string_view first_line) {
  const std::string line = LowerAscii(first_line);
  std::string version;
  if (line.find("version") != std::string::npos) {
    version = AfterWord(line, "version");
  } else if (line.find("portable") != std::string::npos) {
    version = AfterWord(line, "portable");
    if (!version.empty()) version += " Portable";
  }
  // Cutting at a blank already excludes blanks; Printable rejects the remaining control bytes and
  // DEL.
  if (version.empty() || !Printable(version)) return kUnknownVersion;
  return version;
}

std::string ReadDistributionVersion(const std::string& readme_path) {
  std::string version = kUnknownVersion;
  if (std::FILE* f = OpenFile(readme_path, "rb")) {
    std::string line;
    int ch;
    // A CR or LF ends the line. A read error discards the line, which leads to the fallback
    // version.
    while (line.size() < kReadmeLineLimit && (ch = std::fgetc(f)) != EOF && ch != '\n' &&
           ch != '\r') {
      line += static_cast<char>(ch);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (!failed) version = ParseDistributionVersion(line);
  }
  return version == kUnknownVersion ? kFallbackVersion : version;
}

int SpecialCharacterHits(std::string_view root) {
  while (!root.empty() && static_cast<unsigned char>(root.front()) <= ' ') root.remove_prefix(1);
  while (!root.empty() && static_cast<unsigned char>(root.back()) <= ' ') root.remove_suffix(1);
  int hits = root.find(' ') != std::string_view::npos ? 1 : 0;
  if (root.find_first_of(kSpecialCharacters) != std::string_view::npos) ++hits;
  return hits;
}

// "panel.exe" gives "panel.log", and "a.b.exe" gives "a.b.log".
std::string LogFileNameFor(std::string_view exe_name) {
  const std::size_t dot = exe_name.rfind('.');
  if (dot == std::string_view::npos) return "log";
  return std::string(exe_name.substr(0, dot + 1)) + "log";
}

}  // namespace control
