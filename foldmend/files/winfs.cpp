/*
 * Case-insensitive ASCII name comparison, wildcard matching with a single backtrack point,
 * directory listings filtered by that matching, and the temporary-directory lookup.
 */
#include "files/winfs.h"

#include "common/text_case.h"
#include "folder/format.h"

namespace foldmend {

using common::AsciiLowerChar;

bool Iequals(const std::string& a, const std::string& b) { return common::SameTextAscii(a, b); }

bool IstartsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && common::SameTextAscii(std::string_view(s).substr(0, p.size()), p);
}

// Iterative glob with single backtrack point: linear-ish, never recursive.
static bool Glob(const std::string& p, const std::string& n) {
  // star remembers the last '*' and mark the name position it has absorbed up to; on a mismatch
  // the star takes one more character. "a*c" against "abbc": 'c' fails on both 'b's, mark reaches
  // 3, then 'c' matches and the pattern is used up.
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() &&
        (p[pi] == '?' || (p[pi] != '*' && AsciiLowerChar(p[pi]) == AsciiLowerChar(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool WildMatch(const std::string& pattern, const std::string& name) {
  if (Glob(pattern, name)) return true;
  // Cutting the final ".*" retries as a trailing star: "*.*" becomes "*", which accepts "README".
  if (pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "*.*") == 0 &&
      name.find('.') == std::string::npos)
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::vector<std::string> ListMatches(const std::string& path) {
  std::vector<std::string> out;
  std::string pattern = NamePart(path);
  for (const auto& e : ReadDirectory(DirPart(path)))
    if (!e.is_dir && !e.hidden_or_system && !e.offline && WildMatch(pattern, e.name))
      out.push_back(e.name);
  return out;
}

bool AnyEntryMatches(const std::string& path) {
  std::string pattern = NamePart(path);
  // Unlike ListMatches, directories and offline entries count here.
  for (const auto& e : ReadDirectory(DirPart(path)))
    if (!e.hidden_or_system && WildMatch(pattern, e.name)) return true;
  return false;
}

std::string TempDir(const std::function<const char*(const char*)>& getenv_fn) {
  const char* v = nullptr;
  // The first variable that is set is used even if it holds only spaces, which gives an empty
  // result.
  for (const char* name : {"TEMP", "TMP", "BTMP"}) {
    v = getenv_fn(name);
    if (v) break;
  }
  if (!v) return {};
  std::string s(v);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s = s.substr(i);
  // A root such as "C:\" keeps its backslash; "C:\TEMP\" becomes "C:\TEMP".
  if (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

}  // namespace foldmend
