// IniFile: the settings, flags and statistics files, read and written whole
// and edited through common::IniText by the rules kSettingsIniRules.
//
//   Load(path)      reads the file when it exists (a missing file is empty);
//                   lines (ended by CR LF, CR, LF or CR CR LF) are "[section]",
//                   "key=value", or anything else, which is kept as it is;
//                   blanks are every byte up to space; at most kMaxFileBytes
//                   are read
//   ReadString/ReadInteger/ReadBool   section and key compared without case;
//                   the value is trimmed; a missing key gives the default
//   WriteString/WriteInteger/WriteBool  replace the key's line by "key=value"
//                   (cut at a line break in it) or add that line after the last
//                   non-blank line of its section (the section is appended at
//                   the end of the file, after a blank line, when missing);
//                   booleans as 1 or 0
//   DeleteKey, Save(path)  Save writes every line followed by CR LF and throws
//                   std::runtime_error when the file cannot be written, and
//                   (writing nothing) when the loaded file could not be read
//                   completely (a read error, or longer than kMaxFileBytes):
//                   its cut text is never written back
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/ini_text.h"

namespace chaffguard {

// How the plug-in's ini files are read and written: CR CR LF ends a line as
// well; blanks are every byte up to space; only ';' leads a comment and a key
// is never empty; a written key becomes the whole line "key=value", cut at a
// line break; a new section follows a blank line; every line is saved with
// CR LF.
inline constexpr common::IniRules kSettingsIniRules = [] {
  common::IniRules rules;
  rules.line_ends = common::IniRules::LineEnds::kAlsoCrCrLf;
  rules.blanks = common::IniRules::Blanks::kControlsAndSpace;
  rules.comment_leads = ";";
  rules.empty_key = false;
  rules.rewrite = common::IniRules::Rewrite::kWholeLine;
  rules.cut_at_line_break = true;
  rules.blank_line_before_new_section = true;
  rules.every_line_end = "\r\n";
  return rules;
}();

class IniFile {
 public:
  static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

  void Load(const std::string& path);
  void Save(const std::string& path) const;

  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, long long value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);

  std::vector<std::string> Lines() const { return ini_.Lines(); }

 private:
  common::IniText ini_{std::string_view(), kSettingsIniRules};
  std::string incomplete_;  // the file loaded when it was not read completely
};

}  // namespace chaffguard
