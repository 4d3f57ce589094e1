/*
 * Builds the plug-in's log file names and log lines and appends them, and reads and writes
 * date-time keys of the flags file. WriteLog takes the current time once and uses it for both the
 * file name (LogFileName) and the stamp (LogLine). It swallows every exception. FlagsFile loads
 * the whole file on each Read and Write, so each call sees the file as it is on disk at that
 * moment.
 */
#include "storage/pluglog.h"

#include <cstdio>

#include "platform/wholefile.h"
#include "storage/inifile.h"
#include "text/cgtext.h"

namespace chaffguard {

int WeekNumber(const LocalDateTime& t) {
  // Where 1 January is a Wednesday (3), 5 January gives (4+3-1)/7 = 0 and Monday 6 January gives
  // (5+3-1)/7 = 1, so the week changes on Mondays.
  return (DayOfYear0(t.year, t.month, t.day) + DayOfWeekMonday1(t.year, 1, 1) - 1) / 7;
}

std::string LogFileName(const std::string& pattern, const LocalDateTime& t) {
  auto two = [](int v) {
    char b[8];
    // The double modulo keeps two digits for any value: 2024 gives "24" and -3 gives "97".
    std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
    return std::string(b);
  };
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A '~' at the end of the pattern, or before any other character, is copied as it is.
    if (pattern[i] == '~' && i + 1 < pattern.size()) {
      char c = pattern[i + 1];
      if (c == 'Y') {
        out += two(t.year);
        ++i;
        continue;
      }
      if (c == 'M') {
        out += two(t.month);
        ++i;
        continue;
      }
      if (c == 'D') {
        out += two(t.day);
        ++i;
        continue;
      }
      if (c == 'W') {
        out += two(WeekNumber(t));
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string LogLine(char type, const LocalDateTime& t, const std::string& job_id,
                    const std::string& message) {
  char stamp[40];
  // Each field is reduced modulo its width, so the stamp keeps its fixed layout.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d%02d%02d.%03d", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100,
                t.ms % 1000);
  std::string line(1, type);
  line += ' ';
  line += stamp;
  line += ' ';
  line += job_id;
  line += ' ';
  line += message;
  line += "\r\n";
  return line;
}

void WriteLog(const std::string& log_file_pattern, char type, const std::string& job_id,
              const std::string& message) noexcept {
  try {
    const LocalDateTime t = Now();
    const std::string name = LogFileName(log_file_pattern, t);
    // An empty name, for instance from an empty pattern, writes nothing.
    if (name.empty()) return;
    const std::string line = LogLine(type, t, job_id, message);
    AppendToFile(name, line);  // a log line that cannot be written has nowhere to go
  } catch (...) {
  }
}

std::optional<LocalDateTime> FlagsFile::Read(const char* key) const {
  IniFile ini;
  ini.Load(JoinPath(data_dir_, kName));
  if (!ini.HasKey("flags", key)) return std::nullopt;
  return ParseDateTime(ini.ReadString("flags", key, ""));
}

void FlagsFile::Write(const char* key, const LocalDateTime& value) const {
  const std::string path = JoinPath(data_dir_, kName);
  IniFile ini;
  ini.Load(path);
  // Load, change and save keeps the file's other keys and lines, and Save throws if the load was
  // incomplete.
  ini.WriteString("flags", key, FormatDateTime(value));
  ini.Save(path);
}

}  // namespace chaffguard
