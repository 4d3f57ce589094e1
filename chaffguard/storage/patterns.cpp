/*
 * Matches addresses against wildcard lines from pattern files. MatchesPatternFile loads the file
 * through IniFile as a size-bounded line reader and passes its lines to MatchesPatternLines. That
 * function lower-cases both sides and tries WildcardMatch on each line, stopping at the first hit.
 * WildcardMatch first runs Validate, which walks each '[' set through SetMatches only to check
 * that it closes. It then matches with '*', '?' and sets.
 */
#include "storage/patterns.h"

#include <vector>

#include "common/text_case.h"
#include "storage/inifile.h"
#include "text/cgtext.h"

namespace chaffguard {

namespace {
using common::AsciiLowerChar;

// Matches one "[...]" set starting at pattern[p] == '['; sets `end` after ']'.
bool SetMatches(const std::string& pat, size_t p, char c, size_t* end, bool* valid) {
  size_t i = p + 1;
  bool negate = false;
  if (i < pat.size() && pat[i] == '!') {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  // The first character after '[' or '[!' belongs to the set even when it is ']', so "[]a]" holds
  // ']' and 'a'.
  while (i < pat.size() && (pat[i] != ']' || first)) {
    first = false;
    char lo = AsciiLowerChar(pat[i]);
    char hi = lo;
    // A '-' makes a range only when a character other than ']' follows it, so "[a-]" holds 'a' and
    // '-'.
    if (i + 2 < pat.size() && pat[i + 1] == '-' && pat[i + 2] != ']') {
      hi = AsciiLowerChar(pat[i + 2]);
      i += 3;
    } else {
      ++i;
    }
    if (AsciiLowerChar(c) >= lo && AsciiLowerChar(c) <= hi) hit = true;
  }
  // Running off the end means there is no closing ']', and the pattern is invalid.
  if (i >= pat.size()) {
    *valid = false;
    return false;
  }
  *end = i + 1;
  return hit != negate;
}

bool Validate(const std::string& pat) {
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i] != '[') continue;
    bool valid = true;
    size_t end = 0;
    SetMatches(pat, i, 'a', &end, &valid);
    if (!valid) return false;
    // Skip past the whole set so that a '[' inside it is not taken as the start of another set.
    i = end - 1;
  }
  return true;
}
}  // namespace

bool WildcardMatch(const std::string& text, const std::string& pattern, bool* valid) {
  *valid = Validate(pattern);
  if (!*valid) return false;
  // Iterative matcher with one backtrack point for the last "*".
  size_t t = 0, p = 0, star = std::string::npos, star_t = 0;
  while (t < text.size()) {
    // Only the latest star is remembered, together with the text position where it began.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_t = t;
      continue;
    }
    if (p < pattern.size()) {
      bool ok = false;
      size_t next = p + 1;
      if (pattern[p] == '?')
        ok = true;
      else if (pattern[p] == '[') {
        bool v = true;
        ok = SetMatches(pattern, p, text[t], &next, &v);
      } else
        ok = AsciiLowerChar(pattern[p]) == AsciiLowerChar(text[t]);
      if (ok) {
        ++t;
        p = next;
        continue;
      }
    }
    // On a mismatch the last star swallows one more character and matching resumes after it: "a*c"
    // on "abbc" fails at the first b, then at the second, then matches c.
    if (star == std::string::npos) return false;
    p = star + 1;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesPatternLines(const std::string& address, const std::vector<std::string>& lines) {
  // An empty address matches nothing, not even a "*" line.
  if (address.empty()) return false;
  const std::string a = Lower(address);
  for (const auto& raw : lines) {
    const std::string line = Lower(raw);
    if (line.empty()) continue;
    bool valid = true;
    if (WildcardMatch(a, line, &valid) && valid) return true;
  }
  return false;
}

bool MatchesPatternFile(const std::string& address, const std::string& path) {
  if (address.empty()) return false;
  IniFile file;  // used as a bounded line reader
  file.Load(path);
  return MatchesPatternLines(address, file.Lines());
}

}  // namespace chaffguard
