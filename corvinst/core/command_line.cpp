/*
 * Derives the installer's directory from its own path, builds the quoted service command line for
 * kServerExecutable in that directory, and extracts the argument text of a process command line.
 * BuildServiceCommandLine gets the folder from InstallerDirectory and returns nothing for inputs
 * that cannot give a usable line.
 */
#include "core/command_line.h"

#include <algorithm>

namespace corvinst {

std::string InstallerDirectory(std::string_view module_path) {
  std::string path(module_path);
  std::replace(path.begin(), path.end(), '/', '\\');
  const std::size_t last = path.rfind('\\');
  if (last == std::string::npos) return std::string();
  // A drive root keeps its backslash: "C:" alone would name the current
  // directory of drive C, not its root.
  const bool drive_root = last > 0 && path[last - 1] == ':';
  // For example, "C:/inst.exe" becomes "C:\inst.exe" and gives "C:\", while "a\b\c.exe" gives
  // "a\b".
  path.resize(drive_root ? last + 1 : last);
  return path;
}

std::optional<std::string> BuildServiceCommandLine(std::string_view module_path, bool desktop,
                                                   std::string_view arguments) {
  if (module_path.empty() || module_path.find('"') != std::string_view::npos) return std::nullopt;
  std::string server = InstallerDirectory(module_path);
  if (!server.empty()) {
    const char last = server.back();
    // A directory that already ends in a separator or a colon gets no extra backslash.
    if (last != '\\' && last != '/' && last != ':') server += '\\';
  }
  server += kServerExecutable;
  std::string line = '"' + server + '"';
  line += desktop ? kDesktopServiceSwitch : kServiceSwitch;
  if (!arguments.empty()) {
    line += ' ';
    line += arguments;
  }
  // The limit counts the quotes, the switch and the arguments, and a longer line is refused whole.
  if (line.size() > kMaxCommandLine) return std::nullopt;
  return line;
}

std::string_view ArgumentText(std::string_view command_line) {
  std::size_t i = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    const std::size_t close = command_line.find('"', 1);
    // An opening quote that is never closed makes the whole line the program name, which leaves
    // empty arguments.
    i = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && command_line[i] != ' ' && command_line[i] != '\t') ++i;
  }
  while (i < command_line.size() && (command_line[i] == ' ' || command_line[i] == '\t')) ++i;
  return command_line.substr(i);
}

}  // namespace corvinst
