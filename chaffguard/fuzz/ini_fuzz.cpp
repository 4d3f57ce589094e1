// libFuzzer target over the plug-in's ini files: any bytes as the ini text
// (IniFile), as the settings file <instance>.ini and as the statistics file
// spamstat.txt.
//
// Checks, beyond running clean under ASan and UBSan:
//   - IniFile: Save then Load gives the same lines; a written key reads
//     back and leaves other keys' values alone;
//   - settings: LoadSettings + StoreSettings is a fixed point (storing what
//     was loaded from the stored file writes the same bytes);
//   - statistics: counting one spam adds exactly one to the stored count, and
//     the lines of other sections stay in the file in their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "scratch_dir.h"
#include "storage/inifile.h"
#include "storage/settings.h"
#include "storage/stats.h"
#include "text/cgtext.h"

using namespace chaffguard;

namespace {

const std::string& Dir() { return ostrel_fuzz::ScratchDir::Get("cg-ini-fuzz"); }

// The lines outside every section named `name` (compared without case).
std::vector<std::string> LinesOutside(const std::vector<std::string>& lines,
                                      std::string_view name) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    const std::string_view t = TrimView(l);
    const std::size_t close = t.find(']');
    if (t.size() >= 2 && t.front() == '[' && close != std::string_view::npos) {
      in = EqualsNoCase(TrimView(t.substr(1, close - 1)), name);
    }
    if (!in) out.push_back(l);
  }
  return out;
}

void IniChecks(const std::string& path) {
  IniFile ini;
  ini.Load(path);
  const std::string copy = Dir() + "/copy.ini";
  ini.Save(copy);
  IniFile again;
  again.Load(copy);
  FUZZ_CHECK(again.Lines() == ini.Lines());

  const std::string other = ini.ReadString("fz", "other", "(none)");
  const std::string stat = ini.ReadString("stat", "spam", "(none)");
  ini.WriteString("fz", "k", "new value");
  FUZZ_CHECK(ini.ReadString("fz", "k", "") == "new value");
  FUZZ_CHECK(ini.ReadString("fz", "other", "(none)") == other);
  FUZZ_CHECK(ini.ReadString("stat", "spam", "(none)") == stat);
  ini.DeleteKey("fz", "k");
  FUZZ_CHECK(ini.ReadString("fz", "other", "(none)") == other);
}

void SettingsChecks(std::string_view input) {
  const std::string path = SettingsPath(Dir(), kDefaultInstance);
  ostrel_fuzz::WriteWholeFile(path, input);
  Settings first;
  LoadSettings(first, Dir(), kDefaultInstance, "/queue", false);
  StoreSettings(first, Dir(), kDefaultInstance);
  const std::string stored = ostrel_fuzz::ReadWholeFile(path);
  Settings second;
  LoadSettings(second, Dir(), kDefaultInstance, "/queue", false);
  StoreSettings(second, Dir(), kDefaultInstance);
  FUZZ_CHECK(ostrel_fuzz::ReadWholeFile(path) == stored);
}

void StatisticsChecks(std::string_view input) {
  const std::string path = Dir() + "/" + kStatAllFile;
  ostrel_fuzz::WriteWholeFile(path, input);
  IniFile before;
  before.Load(path);
  // A count read back is kept within 0..2^53 (a damaged file cannot overflow the totals).
  const long long spam = std::clamp<long long>(before.ReadInteger("stat", "spam", 0), 0, 1LL << 53);
  CountEvent(Dir(), "1.0", kStatSpam);
  IniFile after;
  after.Load(path);
  FUZZ_CHECK(after.ReadInteger("stat", "spam", 0) == spam + 1);
  const std::vector<std::string> kept = LinesOutside(after.Lines(), "stat");
  std::vector<std::string> was = LinesOutside(before.Lines(), "stat");
  if (kept != was) {
    // A file without the section gets it appended after one blank line.
    was.emplace_back();
    FUZZ_CHECK(kept == was);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string path = Dir() + "/fuzz.ini";
  ostrel_fuzz::WriteWholeFile(path, input);
  IniChecks(path);
  SettingsChecks(input);
  StatisticsChecks(input);
  return 0;
}
