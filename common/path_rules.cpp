/*
 * Splits and joins path texts by string rules alone. Both '\\' and '/' count as separators, and
 * ':' ends a drive prefix. FileNamePart and DirectoryPart both cut where NameStart finds the last
 * of these.
 */
#include "common/path_rules.h"

namespace common {
namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// Where the file name part of `path` starts.
std::size_t NameStart(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0 && !IsSlash(path[i - 1]) && path[i - 1] != ':') --i;
  return i;
}

}  // namespace

std::string WithTrailingSeparator(std::string_view dir) {
  std::string out(dir);
  if (!out.empty() && !IsSlash(out.back())) out += kPathSeparator;
  return out;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  return WithTrailingSeparator(dir) + std::string(name);
}

std::string JoinPathAfterDrive(std::string_view dir, std::string_view name) {
  if (!dir.empty() && dir.back() == ':') return std::string(dir) + std::string(name);
  return JoinPath(dir, name);
}

std::string FileNamePart(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

}  // namespace common
