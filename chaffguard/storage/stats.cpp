/*
 * Keeps message statistics in two ini files, one for all time and one for the current period. It
 * also appends one CSV row per period, counts spam per recipient, and hands out due schedule keys
 * of the flags file. Each writer takes the file lock at kStatLockFile in the data directory,
 * waiting up to kBusyTimeoutMs, so processes sharing the directory update these files one at a
 * time. CountEvents adds events to both files. When nextstat is due, PeriodCheck turns the
 * period's totals into a CSV row and then starts a new period. DbSizes holds the latest database
 * row counts that both UpdateFile and the CSV row report.
 */
#include "storage/stats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/wholefile.h"
#include "storage/bayes4.h"
#include "storage/inifile.h"
#include "storage/pluglog.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {
constexpr char kSection[] = "stat";

struct Counters {
  std::string from;
  // ReadCounters fills c[i] from kCounterKeys[i], so each accessor's StatEvent index has to match
  // the key at that position.
  int64_t c[7] = {};
  int64_t& Spam() { return c[kStatSpam]; }
  int64_t& Nospam() { return c[kStatNoSpam]; }
  int64_t& White() { return c[kStatWhitelisted]; }
  int64_t& Missed() { return c[kStatMissedSpam]; }
  int64_t& Fp() { return c[kStatFalsePositive]; }
  int64_t& Virus() { return c[kStatVirus]; }
  int64_t& Blocked() { return c[kStatBlockedSpam]; }
};

const char* const kCounterKeys[7] = {"spam",          "nospam", "whitelisted", "missedSPAM",
                                     "falsePositive", "virus",  "blockedSPAM"};

// A count read back is kept within [0, 2^53]: a damaged or hand-edited file
// cannot make the totals overflow, and every count stays exact as a double.
constexpr int64_t kMaxCount = int64_t{1} << 53;

Counters ReadCounters(const IniFile& ini) {
  Counters k;
  // A period file without "from" starts its period at the current time.
  k.from = ini.ReadString(kSection, "from", FormatDateTime(Now()));
  for (int i = 0; i < 7; ++i)
    k.c[i] = std::clamp<int64_t>(ini.ReadInteger(kSection, kCounterKeys[i], 0), 0, kMaxCount);
  return k;
}

// value * 100 with `digits` decimals, "." as separator, and "%".
std::string Pct(double v, int digits) { return FormatFixed(v * 100.0, digits) + "%"; }

void UpdateFile(const std::string& path, const std::string& version,
                const std::vector<StatEvent>& events) {
  IniFile ini;
  ini.Load(path);
  Counters k = ReadCounters(ini);
  // Each event adds one and repeats count separately, so {spam, spam} adds 2.
  for (StatEvent event : events) ++k.c[event];
  // The percentage base adds spam, nospam and virus only. It is raised to 1 so that an empty file
  // divides by 1 instead of 0, which also stores all=1.
  int64_t all = k.Spam() + k.Nospam() + k.Virus();
  if (all < 1) all = 1;
  const double a = static_cast<double>(all);
  ini.WriteString(kSection, "version", version);
  ini.WriteString(kSection, "from", k.from);
  ini.WriteInteger(kSection, "all", all);
  ini.WriteInteger(kSection, "spam", k.Spam());
  ini.WriteInteger(kSection, "nospam", k.Nospam());
  ini.WriteInteger(kSection, "whitelisted", k.White());
  ini.WriteInteger(kSection, "blockedSPAM", k.Blocked());
  // The virus keys appear in the file only once a virus has been counted.
  if (k.Virus() > 0) {
    ini.WriteInteger(kSection, "virus", k.Virus());
    ini.WriteString(kSection, "viruspercent", Pct(static_cast<double>(k.Virus()) / a, 2));
    ini.WriteString(kSection, "unwantedpercent",
                    Pct(static_cast<double>(k.Spam() + k.Virus()) / a, 2));
  }
  // blockedpercent is relative to spam, not to all: 5 blocked of 20 spam gives 25.00%.
  if (k.Blocked() > 0 && k.Spam() > 0)
    ini.WriteString(kSection, "blockedpercent",
                    Pct(static_cast<double>(k.Blocked()) / static_cast<double>(k.Spam()), 2));
  ini.WriteString(kSection, "whitelistpercent", Pct(static_cast<double>(k.White()) / a, 2));
  ini.WriteString(kSection, "spampercent", Pct(static_cast<double>(k.Spam()) / a, 2));
  ini.WriteInteger(kSection, "missedSPAM", k.Missed());
  ini.WriteInteger(kSection, "falsePositive", k.Fp());
  // The rare rates get four decimals: 3 missed of 10000 gives 0.0300%.
  ini.WriteString(kSection, "missedRate", Pct(static_cast<double>(k.Missed()) / a, 4));
  ini.WriteString(kSection, "falsePositiveRate", Pct(static_cast<double>(k.Fp()) / a, 4));
  // A zero size is not written, so any value already in the file stays.
  if (DbSizes().words != 0) ini.WriteInteger(kSection, "WordSize", DbSizes().words);
  if (DbSizes().white != 0) ini.WriteInteger(kSection, "WhiteSize", DbSizes().white);
  ini.Save(path);
}

}  // namespace

DbSizeCounts& DbSizes() {
  // One instance per process, shared by the cleaning and the statistics code.
  static DbSizeCounts sizes;
  return sizes;
}

void CountEvent(const std::string& data_dir, const std::string& version, StatEvent event) {
  CountEvents(data_dir, version, {event});
}

namespace {
std::string LockPath(const std::string& data_dir) { return JoinPath(data_dir, kStatLockFile); }

// When `key` is due at `now`: sets it to `next`, answers true. The caller
// holds the statistics lock.
bool TakeIfDue(const FlagsFile& flags, const char* key, const LocalDateTime& now,
               const LocalDateTime& next) {
  // A missing or unreadable key counts as due.
  if (now < flags.Read(key).value_or(now)) return false;
  flags.Write(key, next);
  return true;
}

// The period's counters go: deleted, else emptied (the next event starts the
// new period then as well).
void StartNewPeriod(const std::string& period) {
  // Either removing or emptying the file resets the period, since ReadCounters then gives zeros
  // and "from" at the current time.
  if (RemoveFile(period) || OverwriteFile(period, "")) return;
  throw std::runtime_error("Cannot delete file \"" + period + "\"");
}
}  // namespace

void CountEvents(const std::string& data_dir, const std::string& version,
                 const std::vector<StatEvent>& events) {
  // Both files are updated under one lock, so they agree on every event.
  FileLock lock(LockPath(data_dir), kBusyTimeoutMs);
  UpdateFile(JoinPath(data_dir, kStatAllFile), version, events);
  UpdateFile(JoinPath(data_dir, kStatPeriodFile), version, events);
}

bool PeriodCheck(const std::string& data_dir, const std::string& version, int stat_rate,
                 bool forced_writes) {
  (void)version;
  const LocalDateTime now = Now();
  FlagsFile flags(data_dir);
  // A look without the lock first: nearly every call ends here.
  if (now < flags.Read("nextstat").value_or(now)) return false;
  // The databases are opened and counted inside this block, which ends before the lock is taken,
  // so counting does not hold the lock.
  DbSizeCounts sizes;  // counted before the statistics lock (see stats.h)
  {
    auto words = OpenWordsDb(data_dir, forced_writes);
    sizes.words = CountWords(*words);
    auto list = OpenListDb(data_dir, forced_writes);
    sizes.white = CountList(*list);
  }
  // Held from the schedule to the new period, so that one host writes the
  // period's row and no event of this period is counted after it.
  FileLock lock(LockPath(data_dir), kBusyTimeoutMs);
  // The next time falls on the hour: at 14:37 with stat_rate 1 it is 15:00.
  LocalDateTime next = now;
  next.minute = next.second = next.ms = 0;
  // Another process may have taken the key since the first look, and then nothing is written.
  if (!TakeIfDue(flags, "nextstat", now, AddHours(next, stat_rate))) return false;
  // The shared sizes are replaced only by the process that owns this period.
  DbSizes() = sizes;
  const std::string period = JoinPath(data_dir, kStatPeriodFile);
  IniFile ini;
  ini.Load(period);
  Counters k = ReadCounters(ini);
  const std::string csv = JoinPath(data_dir, kStatCsvFile);
  std::error_code ec;
  // The header line is added only when the file does not exist yet.
  const bool is_new = !std::filesystem::exists(csv, ec);
  std::string text;
  if (is_new)
    text +=
        "datetime;all;spam;nospam;whitelist;blockedspam;virus;missed;falsepositive;wordsize;"
        "whitesize\r\n";
  // The all column is recomputed without the raise to 1, so an empty period shows 0.
  const int64_t vals[] = {k.Spam() + k.Nospam() + k.Virus(),
                          k.Spam(),
                          k.Nospam(),
                          k.White(),
                          k.Blocked(),
                          k.Virus(),
                          k.Missed(),
                          k.Fp(),
                          DbSizes().words,
                          DbSizes().white};
  // Each row is stamped with the period's start, not its end.
  text += k.from;
  for (int64_t v : vals) text += ";" + std::to_string(v);
  text += "\r\n";
  if (!AppendToFile(csv, text)) throw std::runtime_error("Cannot write file \"" + csv + "\"");
  // The period is reset only after the row was appended, so a failed append throws and leaves the
  // counts in place.
  StartNewPeriod(period);
  return true;
}

bool ClaimSchedule(const std::string& data_dir, const char* key, const LocalDateTime& now,
                   const LocalDateTime& next) {
  FileLock lock(LockPath(data_dir), kBusyTimeoutMs);
  // The key is read and written under one lock, so of several callers seeing the same due time
  // only the first moves it on.
  return TakeIfDue(FlagsFile(data_dir), key, now, next);
}

void CountSpamForRecipient(const std::string& data_dir, const std::string& address) {
  FileLock lock(LockPath(data_dir), kBusyTimeoutMs);
  const std::string path = JoinPath(data_dir, kSpamTrackFile);
  TMyStringList list;
  std::error_code ec;
  // A missing file starts an empty list.
  if (std::filesystem::exists(path, ec)) list.LoadFromFile(path);
  bool found = false;
  for (auto& line : list.lines) {
    size_t eq = line.find('=');
    // Lines are name=count, with the name compared without case, and a line without '=' counts as
    // the name with count 0.
    std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    if (!EqualsNoCase(name, address)) continue;
    long long n = ParseInt(eq == std::string::npos ? "" : line.substr(eq + 1), 0);
    // The stored spelling is kept: "Bob@x=4" matched by "bob@x" becomes "Bob@x=5".
    line = name + "=" + std::to_string(n + 1);
    found = true;
    break;
  }
  // A recipient not yet listed is appended with a count of 1.
  if (!found) list.lines.push_back(address + "=1");
  list.SaveToFile(path);
}

}  // namespace chaffguard
