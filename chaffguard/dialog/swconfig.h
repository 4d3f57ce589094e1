// swconfig: what the configuration dialog does, apart from its window.
//
//   ConfigForm            the dialog's state: the settings being edited, the
//                         percentages as whole numbers, the labels, the memos
//   FillForm(...)         the form for loaded settings: labels, the log file
//                         name, both pattern memos read from bayDataDir (empty
//                         when a file is missing or unreadable), the plug-in
//                         memo, the Message Queue group enabled only for hosts
//                         without the job-file interface
//   TakeBack(form)        the settings the form stands for: LocalIP,
//                         DynamicHost and CustomHeaders without spaces, the
//                         spin values kept inside their ranges (bayOldDays at
//                         most bayExpire), the folders from their labels
//   SaveForm(form, ...)   OK: stores the settings, then cgexclde.txt and
//                         cgwhite.txt in the (possibly new) bayDataDir; throws
//                         std::runtime_error naming the file that failed.
//                         Cancel calls nothing, so nothing is written.
//   PatternTest(text, memo)  "Match!" or "Missed!" by the pattern-file rules
//   SpinRange / the k*Range constants / SpinValue   the spin edits' ranges
//   OldDaysRange(expire)  SpinEdit3's range: its maximum follows SpinEdit4
//   folder and log-file label helpers for the three "Select" buttons
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_rules.h"
#include "storage/settings.h"

namespace chaffguard::swconfig {

inline constexpr char kTitle[] = "Chaffguard config";
inline constexpr char kMatch[] = "Match!";
inline constexpr char kMissed[] = "Missed!";
inline constexpr char kNotTested[] = "Not tested...";
inline constexpr char kVersionPrefix[] = "Version: ";

struct SpinRange {
  int min = INT_MIN;
  int max = INT_MAX;
};
inline constexpr SpinRange kAnyInteger{};
inline constexpr SpinRange kCleanTimeRange{1, 23};       // SpinEdit2
inline constexpr SpinRange kStatRateRange{1, 2000};      // SpinEdit1
inline constexpr SpinRange kNoSpamBoostRange{1, 5};      // SpinEdit8
inline constexpr SpinRange kClasifyTokensRange{5, 100};  // SpinEdit9
inline constexpr SpinRange kPercentRange{0, 100};        // SpinEdit6, SpinEdit7

SpinRange OldDaysRange(int expire);
int Clamp(int value, SpinRange range);
// The value of a spin edit's text, kept inside `range`; a text that is not a
// whole number gives `fallback` (kept inside the range as well).
int SpinValue(std::string_view text, SpinRange range, int fallback);

struct ConfigForm {
  Settings settings;
  int spam_prob = 80;         // SpinEdit6, whole percent
  int unknown_prob = 40;      // SpinEdit7, whole percent
  std::string version;        // Label38
  std::string default_queue;  // Label11
  std::string data_dir;       // Label1, with a trailing backslash
  std::string log_file;       // Label7, the full name
  std::string log_name;       // Edit6, the file-name part of Label7
  std::string queue;          // Label13
  std::string exclude_memo;   // Memo2, CR LF lines
  std::string white_memo;     // Memo3
  std::string plugins_memo;   // Memo4, one description per line
  bool queue_group_enabled = true;
};

ConfigForm FillForm(const Settings& settings, const std::string& version, bool job_file_interface,
                    const std::vector<std::string>& plugin_infos);
Settings TakeBack(const ConfigForm& form);

using FileWriter = std::function<bool(const std::string& path, std::string_view data)>;
// `write` defaults to OverwriteFile.
void SaveForm(const ConfigForm& form, const std::string& base_dir, const std::string& instance,
              const FileWriter& write = {});

std::string PatternTest(const std::string& text, const std::string& memo);

std::string RemoveSpaces(std::string_view text);
// The memo text for a pattern file's contents and the file's contents for a
// memo text: lines ending in CR LF.
std::string MemoLines(std::string_view text);

// Label helpers. Paths use either slash kind; folders get a backslash.
using common::DirectoryPart;  // with its trailing separator
using common::FileNamePart;
std::string FolderLabel(std::string_view picked);  // with a trailing backslash
// Edit6 changed: Label7's directory with the new name.
std::string LogFileForName(std::string_view log_file, std::string_view name);
// A log folder picked: the folder, a backslash, Edit6.
std::string LogFileInFolder(std::string_view folder, std::string_view name);

}  // namespace chaffguard::swconfig
