/*
 * Keeps one ini file in memory as a common::IniText under kSettingsIniRules, and lets callers read
 * and edit its keys before writing it back whole. Load replaces the text and clears incomplete_,
 * so a failed or cut read from an earlier Load does not carry over. Save refuses to write while
 * incomplete_ names a file, so a truncated copy cannot replace the full one. The typed readers go
 * through Get, and the typed writers through WriteString and Set.
 */
#include "storage/inifile.h"

#include <stdexcept>

#include "platform/wholefile.h"
#include "text/cgtext.h"

namespace chaffguard {

void IniFile::Load(const std::string& path) {
  // Reset first so that a file that cannot be opened leaves an empty text, not the previous one.
  ini_ = common::IniText(std::string_view(), kSettingsIniRules);
  incomplete_.clear();
  std::string data;
  // One byte past the limit tells a file that is too long from one that fits.
  const FileRead read = ReadWholeFile(path, data, kMaxFileBytes + 1);
  if (read == FileRead::kCannotOpen) return;
  if (read == FileRead::kFailed || data.size() > kMaxFileBytes) {
    // Recording the path makes a later Save throw instead of writing back only the part that was
    // read.
    incomplete_ = path;
    if (data.size() > kMaxFileBytes) data.resize(kMaxFileBytes);
  }
  ini_ = common::IniText(data, kSettingsIniRules);
}

void IniFile::Save(const std::string& path) const {
  if (!incomplete_.empty())
    throw std::runtime_error("Cannot write file \"" + path + "\": \"" + incomplete_ +
                             "\" could not be read completely");
  if (!OverwriteFile(path, ini_.Text()))
    throw std::runtime_error("Cannot write file \"" + path + "\"");
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return ini_.Has(section, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  auto value = ini_.Get(section, key);
  return value ? *value : std::string(def);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key,
                               long long def) const {
  auto value = ini_.Get(section, key);
  // A present value is handed to ParseInt with def as its fallback, and a missing key gives def
  // directly.
  return value ? ParseInt(*value, def) : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any non-zero integer reads as true, so "2" is true and "0" is false.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  ini_.Set(section, key, value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  ini_.Delete(section, key);
}

}  // namespace chaffguard
