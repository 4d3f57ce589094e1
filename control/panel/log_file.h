// log_file.h - SaveLogFile: the log view appended to the panel's log file.
//   AppendLogFile(path, lines, to_ansi)  opens path for appending (creates
//                 it when missing), writes each line converted by to_ansi and
//                 ended by CR LF, then one empty line. False when the file
//                 cannot be opened or a write or the close fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace control {

bool AppendLogFile(const std::string& path, const std::vector<std::string>& lines,
                   const std::function<std::string(const std::string&)>& to_ansi);

}  // namespace control
