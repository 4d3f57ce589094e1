/*
 * Maps between Settings and the configuration dialog's form, without any window code. FillForm
 * copies the settings, turns the two probabilities into whole percentages and reads both pattern
 * files into memos. TakeBack reverses this, stripping spaces and clamping each spin value into its
 * range. SaveForm stores the settings and then writes the memos back as pattern files, throwing on
 * the first file that fails, while SpinValue and Clamp parse and bound the spin-edit texts.
 */
#include "dialog/swconfig.h"

#include <cmath>
#include <stdexcept>

#include "platform/wholefile.h"
#include "storage/inifile.h"
#include "storage/patterns.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard::swconfig {
namespace {

// lround rounds halves away from zero: 0.125 gives 12.5 and then 13, and 0.8 gives 80.
int WholePercent(double fraction) { return static_cast<int>(std::lround(fraction * 100.0)); }

std::string ReadPatternMemo(const std::string& path) {
  std::string text;
  // Any read result other than kOk gives an empty memo instead of an error.
  if (ReadWholeFile(path, text, IniFile::kMaxFileBytes) != FileRead::kOk) return std::string();
  return MemoLines(text);
}

void WriteOrThrow(const FileWriter& write, const std::string& path, std::string_view data) {
  // An empty FileWriter falls back to OverwriteFile, which is how SaveForm's default argument
  // works.
  const bool ok = write ? write(path, data) : OverwriteFile(path, data);
  if (!ok) throw std::runtime_error("Cannot write " + path);
}

}  // namespace

SpinRange OldDaysRange(int expire) { return SpinRange{INT_MIN, expire}; }

int Clamp(int value, SpinRange range) {
  // A reversed range, with max below min, answers its minimum for any value.
  if (range.max < range.min) return range.min;
  return value < range.min ? range.min : value > range.max ? range.max : value;
}

int SpinValue(std::string_view text, SpinRange range, int fallback) {
  const std::string t = Trim(std::string(text));
  long long v = fallback;
  if (!t.empty()) {
    // Example: "+42" gives 42; "-" and "4a" keep the fallback; a sign with 25 digits saturates to
    // LLONG_MIN or LLONG_MAX and then to the int and range limits. 18 digits always fit a long
    // long, so stoll never overflows here.
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digits = i < t.size();
    for (size_t j = i; j < t.size(); ++j) digits = digits && t[j] >= '0' && t[j] <= '9';
    // More digits than any int holds saturate like a larger number would.
    if (digits) v = t.size() - i <= 18 ? std::stoll(t) : (t[0] == '-' ? LLONG_MIN : LLONG_MAX);
  }
  // Clamping to the int range first means the cast below never changes the value.
  if (v < INT_MIN) v = INT_MIN;
  if (v > INT_MAX) v = INT_MAX;
  return Clamp(static_cast<int>(v), range);
}

std::string RemoveSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string MemoLines(std::string_view text) {
  TMyStringList lines;
  lines.SetText(text);
  return lines.Text();
}

std::string FolderLabel(std::string_view picked) { return WithTrailingSep(picked); }

std::string LogFileForName(std::string_view log_file, std::string_view name) {
  return DirectoryPart(log_file) + std::string(name);
}

std::string LogFileInFolder(std::string_view folder, std::string_view name) {
  return FolderLabel(folder) + std::string(name);
}

ConfigForm FillForm(const Settings& settings, const std::string& version, bool job_file_interface,
                    const std::vector<std::string>& plugin_infos) {
  ConfigForm f;
  f.settings = settings;
  f.spam_prob = WholePercent(settings.baySpamProb);
  f.unknown_prob = WholePercent(settings.bayUnknownProb);
  f.version = kVersionPrefix + version;
  f.default_queue = settings.default_queue;
  f.data_dir = settings.bayDataDir;
  f.log_file = settings.LogFile;
  f.log_name = FileNamePart(settings.LogFile);
  f.queue = settings.Queue;
  f.exclude_memo = ReadPatternMemo(JoinPath(settings.bayDataDir, kExcludeFile));
  f.white_memo = ReadPatternMemo(JoinPath(settings.bayDataDir, kWhiteFile));
  for (const auto& info : plugin_infos) f.plugins_memo += info + "\r\n";
  f.queue_group_enabled = !job_file_interface;
  return f;
}

Settings TakeBack(const ConfigForm& form) {
  Settings s = form.settings;
  s.LocalIP = RemoveSpaces(s.LocalIP);
  s.DynamicHost = RemoveSpaces(s.DynamicHost);
  s.CustomHeaders = RemoveSpaces(s.CustomHeaders);
  s.bayDataDir = form.data_dir;
  s.LogFile = form.log_file;
  s.Queue = form.queue;
  s.CleanTime = Clamp(s.CleanTime, kCleanTimeRange);
  s.StatRate = Clamp(s.StatRate, kStatRateRange);
  s.bayNoSpamBoost = Clamp(s.bayNoSpamBoost, kNoSpamBoostRange);
  s.bayClasifyMaxTokens = Clamp(s.bayClasifyMaxTokens, kClasifyTokensRange);
  // bayOldDays is bounded by bayExpire as taken from the form, and bayExpire itself is not clamped
  // here.
  s.bayOldDays = Clamp(s.bayOldDays, OldDaysRange(s.bayExpire));
  // Percentages go back as fractions: 80 becomes 0.8, and 150 is first clamped to 100 and becomes
  // 1.0.
  s.baySpamProb = Clamp(form.spam_prob, kPercentRange) / 100.0;
  s.bayUnknownProb = Clamp(form.unknown_prob, kPercentRange) / 100.0;
  return s;
}

void SaveForm(const ConfigForm& form, const std::string& base_dir, const std::string& instance,
              const FileWriter& write) {
  // The settings are stored before either pattern file, so a failing file write leaves the new
  // settings already stored; both files go to the bayDataDir that TakeBack chose.
  const Settings s = TakeBack(form);
  StoreSettings(s, base_dir, instance);
  WriteOrThrow(write, JoinPath(s.bayDataDir, kExcludeFile), MemoLines(form.exclude_memo));
  WriteOrThrow(write, JoinPath(s.bayDataDir, kWhiteFile), MemoLines(form.white_memo));
}

std::string PatternTest(const std::string& text, const std::string& memo) {
  TMyStringList lines;
  lines.SetText(memo);
  return MatchesPatternLines(text, lines.lines) ? kMatch : kMissed;
}

}  // namespace chaffguard::swconfig
