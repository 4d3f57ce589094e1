/*
 * Builds the whole text in memory and writes it with one fwrite, so a short count means failure; a
 * failing close also returns false.
 */
#include "panel/log_file.h"

#include <cstdio>

#include "platform/fileio.h"

namespace control {

bool AppendLogFile(const std::string& path, const std::vector<std::string>& lines,
                   const std::function<std::string(const std::string&)>& to_ansi) {
  std::FILE* f = OpenFile(path, "ab");
  if (!f) return false;
  std::string text;
  for (const std::string& line : lines) text += (to_ansi ? to_ansi(line) : line) + "\r\n";
  text += "\r\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace control
