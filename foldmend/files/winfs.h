// Windows file rules, written once: names compare without regard to case
// (ASCII letters), "*" matches any run of characters, "?" exactly one, and a
// pattern ending in "*.*" also matches names without a full stop. Only
// ordinary files match: directories and files marked hidden, system or
// offline are skipped (no file carries such marks outside Windows).
//
//   iequals(a, b)              case-insensitive equality
//   wild_match(pattern, name)  the matching rule above
//   list_matches(path)         the names in the directory part of path that
//                              match its name part, in the file system's order
//   any_entry_matches(path)    true if any file or directory (not hidden or
//                              system) matches: used by the lock wait
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dirlist.h"

namespace foldmend {

bool Iequals(const std::string& a, const std::string& b);
bool IstartsWith(const std::string& s, const std::string& prefix);
bool WildMatch(const std::string& pattern, const std::string& name);

std::vector<std::string> ListMatches(const std::string& path);
bool AnyEntryMatches(const std::string& path);

// The temporary directory: TEMP, else TMP, else BTMP, leading spaces dropped,
// one trailing backslash or slash removed when longer than 3 characters.
// getenv is injectable for tests.
std::string TempDir(const std::function<const char*(const char*)>& getenv_fn);

}  // namespace foldmend
