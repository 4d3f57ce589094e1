/*
 * Maps the Settings struct to and from the instance's ini file under three sections, and works out
 * the default queue directory. LoadSettings reads the main section against the fixed defaults of a
 * fresh Settings. Most keys of the bay sections instead fall back to the value the caller's `s`
 * already holds, so reloading over loaded settings keeps them when a key is absent. StoreSettings
 * loads the existing file and rewrites each key, so other keys and lines survive. Integers read
 * back pass through ToInt, and probabilities are converted by Percent.
 */
#include "storage/settings.h"

#include <cmath>
#include <limits>

#include "storage/inifile.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {
constexpr char kMain[] = "chaffguard";
constexpr char kDynamic[] = "bayDynamic";
constexpr char kStatic[] = "bayStatic";

// Clamps a 64-bit value read from the file into int instead of letting it wrap: 5000000000 becomes
// 2147483647.
int ToInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Rounds to the nearest whole percent: 0.426 gives 43 and 0.4 gives 40.
int Percent(double fraction) { return static_cast<int>(std::lround(fraction * 100.0)); }
}  // namespace

std::string SettingsPath(const std::string& base_dir, const std::string& instance) {
  // An empty instance falls back to kDefaultInstance, giving chaffguard.ini in the base directory.
  return JoinPath(base_dir, (instance.empty() ? std::string(kDefaultInstance) : instance) + ".ini");
}

std::string DefaultQueueDir(const std::string& base_dir, const std::string& host_queue,
                            bool host_before_4_1) {
  std::string q = host_queue;
  // corvane.ini is read only when the host gave no queue and is older than 4.1.
  if (q.empty() && host_before_4_1) {
    IniFile ini;  // only used as a bounded line reader here
    ini.Load(JoinPath(base_dir, "corvane.ini"));
    for (const auto& line : ini.Lines()) {
      // The first line starting with MAILQUEUE, in any case, decides, even when its value is
      // empty.
      if (!StartsWithNoCase(line, "MAILQUEUE")) continue;
      size_t colon = line.find(':');
      // The value follows the first ':', and a '#' starts a trailing remark, so "MAILQUEUE: /var/q
      // # main" gives "/var/q".
      std::string v = colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
      size_t hash = v.find('#');
      if (hash != std::string::npos) v = Trim(v.substr(0, hash));
      q = v;
      break;
    }
  }
  // This is also reached when the MAILQUEUE value was empty.
  if (q.empty()) q = JoinPath(base_dir, "QUEUE");
  return q;
}

void LoadSettings(Settings& s, const std::string& base_dir, const std::string& instance,
                  const std::string& host_queue, bool host_before_4_1) {
  IniFile ini;
  ini.Load(SettingsPath(base_dir, instance));
  // The main section's defaults come from a fresh Settings, whatever `s` held before.
  const Settings d;  // fixed defaults
  auto str = [&](const char* key, const std::string& def) {
    return ini.ReadString(kMain, key, def);
  };
  auto boo = [&](const char* key, bool def) { return ini.ReadBool(kMain, key, def); };
  s.Enabled = boo("Enabled", d.Enabled);
  s.LogFile = str("LogFile", d.LogFile);
  s.TagName = str("TagName", d.TagName);
  s.Queue = str("Queue", d.Queue);
  s.Debug = boo("Debug", d.Debug);
  s.BayDebug = boo("BayDebug", d.BayDebug);
  s.SpamAddr = str("SpamAddr", d.SpamAddr);
  s.NoSpamAddr = str("NoSpamAddr", d.NoSpamAddr);
  s.LocalIP = str("LocalIP", d.LocalIP);
  s.DynamicHost = str("DynamicHost", d.DynamicHost);
  s.Password = str("Password", d.Password);
  s.BlockTag = str("BlockTag", d.BlockTag);
  s.VirusTag = str("VirusTag", d.VirusTag);
  // The data directory defaults to the base directory and gets a trailing separator whether it was
  // read or defaulted.
  s.bayDataDir = WithTrailingSep(str("bayDataDir", WithTrailingSep(base_dir)));
  s.Subject = str("Subject", d.Subject);
  s.LogPestGate = boo("LogPestGate", d.LogPestGate);
  s.SpamTrack = boo("SpamTrack", d.SpamTrack);
  s.TrainAlways = boo("TrainAlways", d.TrainAlways);
  s.IgnoreWhite = boo("IgnoreWhite", d.IgnoreWhite);
  s.WhitelistText = str("WhitelistText", d.WhitelistText);
  s.BlockText = str("BlockText", d.BlockText);
  s.DebugText = str("DebugText", d.DebugText);
  s.ProbText = str("ProbText", d.ProbText);
  s.SpamText = str("SpamText", d.SpamText);
  s.HoneyPot = str("HoneyPot", d.HoneyPot);
  // ToInt only clamps to int here, and CleanDatabasesIfDue replaces any hour outside 1..23 with
  // 20.
  s.CleanTime = ToInt(ini.ReadInteger(kMain, "CleanTime", d.CleanTime));
  s.StatRate = ToInt(ini.ReadInteger(kMain, "StatRate", d.StatRate));
  s.ImageParser = boo("ImageParser", d.ImageParser);

  // These keep the value held in memory when missing.
  auto keep = [&](const char* section, const char* key, int& v) {
    v = ToInt(ini.ReadInteger(section, key, v));
  };
  auto keep_pct = [&](const char* key, double& v) {
    // The file holds a whole percent and memory holds a fraction, so 53 gives 0.53. When the key
    // is missing, the held value round-trips through Percent, so 0.426 becomes 0.43.
    v = static_cast<double>(ini.ReadInteger(kDynamic, key, Percent(v))) / 100.0;
  };
  keep(kDynamic, "bayNoSpamBoost", s.bayNoSpamBoost);
  keep(kDynamic, "bayClasifyMaxTokens", s.bayClasifyMaxTokens);
  // Unlike the keys around it, a missing bayMaxCorrCnt goes to 50 instead of keeping the held
  // value.
  s.bayMaxCorrCnt = ToInt(ini.ReadInteger(kDynamic, "bayMaxCorrCnt", 50));
  keep_pct("bayUnknownProb", s.bayUnknownProb);
  keep_pct("baySpamProb", s.baySpamProb);
  keep(kDynamic, "bayOldDays", s.bayOldDays);
  keep(kDynamic, "bayExpire", s.bayExpire);
  keep(kDynamic, "bayWhiteOldDays", s.bayWhiteOldDays);
  s.bayForcedWrites = ini.ReadBool(kDynamic, "bayForcedWrites", s.bayForcedWrites);
  s.CustomHeaders = ini.ReadString(kDynamic, "CustomHeaders", s.CustomHeaders);
  keep(kStatic, "bayMaxLength", s.bayMaxLength);
  keep(kStatic, "bayMinTokenLength", s.bayMinTokenLength);
  keep(kStatic, "bayMaxTokenLength", s.bayMaxTokenLength);

  // default_queue is not stored; it is recomputed on every load.
  s.default_queue = DefaultQueueDir(base_dir, host_queue, host_before_4_1);
}

void StoreSettings(const Settings& s, const std::string& base_dir, const std::string& instance) {
  const std::string path = SettingsPath(base_dir, instance);
  IniFile ini;
  // Loading first keeps the lines and keys this function does not write, and Save throws if that
  // load was incomplete.
  ini.Load(path);
  ini.WriteBool(kMain, "Enabled", s.Enabled);
  ini.WriteString(kMain, "LogFile", s.LogFile);
  ini.WriteString(kMain, "TagName", s.TagName);
  ini.WriteString(kMain, "Queue", s.Queue);
  ini.WriteBool(kMain, "Debug", s.Debug);
  ini.WriteBool(kMain, "BayDebug", s.BayDebug);
  ini.WriteString(kMain, "SpamAddr", s.SpamAddr);
  ini.WriteString(kMain, "NoSpamAddr", s.NoSpamAddr);
  ini.WriteString(kMain, "LocalIP", s.LocalIP);
  ini.WriteString(kMain, "DynamicHost", s.DynamicHost);
  ini.WriteString(kMain, "Password", s.Password);
  ini.WriteString(kMain, "BlockTag", s.BlockTag);
  ini.WriteString(kMain, "VirusTag", s.VirusTag);
  ini.WriteString(kMain, "bayDataDir", s.bayDataDir);
  ini.WriteString(kMain, "Subject", s.Subject);
  ini.WriteBool(kMain, "LogPestGate", s.LogPestGate);
  ini.WriteBool(kMain, "SpamTrack", s.SpamTrack);
  ini.WriteBool(kMain, "TrainAlways", s.TrainAlways);
  ini.WriteBool(kMain, "IgnoreWhite", s.IgnoreWhite);
  ini.WriteString(kMain, "WhitelistText", s.WhitelistText);
  ini.WriteString(kMain, "BlockText", s.BlockText);
  ini.WriteString(kMain, "DebugText", s.DebugText);
  ini.WriteString(kMain, "ProbText", s.ProbText);
  ini.WriteString(kMain, "SpamText", s.SpamText);
  ini.WriteString(kMain, "HoneyPot", s.HoneyPot);
  ini.WriteInteger(kMain, "CleanTime", s.CleanTime);
  ini.WriteInteger(kMain, "StatRate", s.StatRate);
  ini.WriteBool(kMain, "ImageParser", s.ImageParser);
  ini.WriteInteger(kDynamic, "bayNoSpamBoost", s.bayNoSpamBoost);
  ini.WriteInteger(kDynamic, "bayClasifyMaxTokens", s.bayClasifyMaxTokens);
  ini.WriteInteger(kDynamic, "bayMaxCorrCnt", s.bayMaxCorrCnt);
  // Probabilities are stored as whole percentages, so finer precision is lost: 0.426 is written as
  // 43.
  ini.WriteInteger(kDynamic, "bayUnknownProb", Percent(s.bayUnknownProb));
  ini.WriteInteger(kDynamic, "baySpamProb", Percent(s.baySpamProb));
  ini.WriteInteger(kDynamic, "bayOldDays", s.bayOldDays);
  ini.WriteInteger(kDynamic, "bayExpire", s.bayExpire);
  ini.WriteInteger(kDynamic, "bayWhiteOldDays", s.bayWhiteOldDays);
  ini.WriteBool(kDynamic, "bayForcedWrites", s.bayForcedWrites);
  ini.WriteString(kDynamic, "CustomHeaders", s.CustomHeaders);
  ini.WriteInteger(kStatic, "bayMaxLength", s.bayMaxLength);
  ini.WriteInteger(kStatic, "bayMinTokenLength", s.bayMinTokenLength);
  ini.WriteInteger(kStatic, "bayMaxTokenLength", s.bayMaxTokenLength);
  ini.Save(path);
}

}  // namespace chaffguard
