/*
 * Tests for the settings dialog's helper layer. SpinValue parses and clamps spin-box text.
 * FillForm turns Settings and the two pattern files into a ConfigForm, and TakeBack turns the form
 * back into Settings. PatternTest matches a text against a memo of wildcard lines, and SaveForm
 * writes the settings and both pattern files. The save tests share MovedForm, which fills a form
 * from an old data directory and then points it at a new one, so each test can check where files
 * land and what a failed write leaves behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialog/swconfig.h"
#include "platform/wholefile.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard::swconfig {
namespace {

using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;
namespace fs = std::filesystem;

// Each case gives the text, range, fallback and expected value. Numbers outside the range go to
// the nearer bound: "0" in kCleanTimeRange gives 1 and "24" gives 23. Unparsable text such as
// "abc", "" or "-" gives the fallback. "5x" with fallback 30 gives 23, so the fallback is clamped
// as well. "99999999999" saturates at INT_MAX rather than falling back.
TEST(SwconfigSpin, ValuesStayInsideTheirRanges) {
  struct Case {
    const char* text;
    SpinRange range;
    int fallback;
    int want;
  } cases[] = {{"12", kCleanTimeRange, 20, 12},   {"0", kCleanTimeRange, 20, 1},
               {"24", kCleanTimeRange, 20, 23},   {"2001", kStatRateRange, 1, 2000},
               {"0", kNoSpamBoostRange, 2, 1},    {"6", kNoSpamBoostRange, 2, 5},
               {"4", kClasifyTokensRange, 25, 5}, {"101", kClasifyTokensRange, 25, 100},
               {"-1", kPercentRange, 80, 0},      {"53", kPercentRange, 80, 53},
               {" 53 ", kPercentRange, 80, 53},   {"abc", kPercentRange, 80, 80},
               {"", kPercentRange, 80, 80},       {"5x", kCleanTimeRange, 30, 23},
               {"-7", kAnyInteger, 0, -7},        {"99999999999", kAnyInteger, 0, INT_MAX},
               {"+40", kAnyInteger, 0, 40},       {"-", kAnyInteger, 3, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(SpinValue(c.text, c.range, c.fallback), c.want) << "\"" << c.text << "\"";
}

// OldDaysRange(expire) makes expire the maximum, so "30" under 20 gives 20. The second half shows
// that TakeBack applies the same cap, lowering bayOldDays from 30 to 20 once bayExpire is 20.
TEST(SwconfigSpin, OldDaysMaximumFollowsExpire) {
  EXPECT_EQ(SpinValue("30", OldDaysRange(20), 30), 20);
  EXPECT_EQ(SpinValue("15", OldDaysRange(20), 30), 15);
  EXPECT_EQ(SpinValue("200", OldDaysRange(180), 30), 180);

  ConfigForm f = FillForm(Settings{}, "1.0", true, {});
  f.settings.bayExpire = 20;  // bayOldDays is still 30
  const Settings s = TakeBack(f);
  EXPECT_EQ(s.bayExpire, 20);
  EXPECT_EQ(s.bayOldDays, 20);
}

// FillForm reads cgexclde.txt and cgwhite.txt from bayDataDir and ends every memo line with CRLF,
// so the LF-separated exclude file gains "\r\n". Fractions become whole percentages, so 0.53 gives
// 53. The third argument true leaves the queue group disabled, and false enables it.
TEST(SwconfigForm, FillsLabelsMemosAndPercentages) {
  ScratchDir dir;
  Settings s;
  s.bayDataDir = WithTrailingSep(dir.Str());
  s.baySpamProb = 0.53;
  s.bayUnknownProb = 0.41;
  s.LogFile = JoinPath(dir.Str(), "logs") + "/cg-~Y.log";
  s.default_queue = "C:\\CORVANE\\QUEUE";
  WriteFile(dir.File("cgexclde.txt"), "maiser*\nlistserv*");
  WriteFile(dir.File("cgwhite.txt"), "*@example.com\r\n");

  const ConfigForm f = FillForm(s, "1.0.0.4", false, {"zip names 1.0", "other"});
  EXPECT_EQ(f.spam_prob, 53);
  EXPECT_EQ(f.unknown_prob, 41);
  EXPECT_EQ(f.version, "Version: 1.0.0.4");
  EXPECT_EQ(f.default_queue, "C:\\CORVANE\\QUEUE");
  // log_name holds only the part of LogFile after its last separator, while log_file keeps the
  // full path.
  EXPECT_EQ(f.log_name, "cg-~Y.log");
  EXPECT_EQ(f.log_file, s.LogFile);
  EXPECT_EQ(f.data_dir, s.bayDataDir);
  EXPECT_EQ(f.exclude_memo, "maiser*\r\nlistserv*\r\n");
  EXPECT_EQ(f.white_memo, "*@example.com\r\n");
  EXPECT_EQ(f.plugins_memo, "zip names 1.0\r\nother\r\n");
  EXPECT_TRUE(f.queue_group_enabled);
  EXPECT_FALSE(FillForm(s, "", true, {}).queue_group_enabled);

  // Missing pattern files leave their memos empty.
  Settings elsewhere = s;
  // The "none" directory is never created, so neither pattern file exists there.
  elsewhere.bayDataDir = WithTrailingSep(JoinPath(dir.Str(), "none"));
  const ConfigForm g = FillForm(elsewhere, "", false, {});
  EXPECT_EQ(g.exclude_memo, "");
  EXPECT_EQ(g.white_memo, "");
}

// Spaces are stripped from LocalIP, DynamicHost and CustomHeaders but kept in HoneyPot and
// SpamText. Percentages go back as fractions and are clamped, so 120 becomes 1.0.
TEST(SwconfigForm, TakeBackRemovesSpacesOnlyWhereAsked) {
  ConfigForm f = FillForm(Settings{}, "", false, {});
  f.settings.LocalIP = "127.0.0.1/32, 192.168.1.0/24 ,10.0.0.0/8";
  f.settings.DynamicHost = " a.example.net, b.example.net";
  f.settings.CustomHeaders = "X-Mailer, List-Id";
  f.settings.HoneyPot = "trap@example.com, bait@example.com";
  f.settings.SpamText = "SPAM detected!";
  f.spam_prob = 53;
  f.unknown_prob = 120;
  const Settings s = TakeBack(f);
  EXPECT_EQ(s.LocalIP, "127.0.0.1/32,192.168.1.0/24,10.0.0.0/8");
  EXPECT_EQ(s.DynamicHost, "a.example.net,b.example.net");
  EXPECT_EQ(s.CustomHeaders, "X-Mailer,List-Id");
  EXPECT_EQ(s.HoneyPot, "trap@example.com, bait@example.com");
  EXPECT_EQ(s.SpamText, "SPAM detected!");
  EXPECT_DOUBLE_EQ(s.baySpamProb, 0.53);
  EXPECT_DOUBLE_EQ(s.bayUnknownProb, 1.0);
}

// Memo lines act as case-insensitive wildcards: "*" matches any run and "?" matches one character,
// so "user1" matches and "user12" does not. The blank line matches nothing, and the line "[bad"
// does not match the text "[bad". Empty text or an empty memo gives kMissed.
TEST(SwconfigPatterns, DoTestGivesMatchOrMissed) {
  const std::string memo = "maiser*\r\n\r\n*@Example.COM\r\n[bad\r\nuser?@lists.net\r\n";
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {{"maiser-daemon@host.net", kMatch},
               {"MAISER", kMatch},
               {"bob@example.com", kMatch},
               {"bob@example.org", kMissed},
               {"user1@lists.net", kMatch},
               {"user12@lists.net", kMissed},
               {"[bad", kMissed},
               {"", kMissed}};
  for (const auto& c : cases) EXPECT_EQ(PatternTest(c.text, memo), c.want) << c.text;
  EXPECT_EQ(PatternTest("anyone@example.com", ""), kMissed);
}

// FileNamePart keeps what follows the last backslash, slash or drive colon, and is empty after a
// trailing separator. DirectoryPart keeps the separator. LogFileForName swaps only the name.
// FolderLabel adds kPathSep only when the path does not already end in one. RemoveSpaces drops
// blanks but keeps tabs.
TEST(SwconfigLabels, FolderAndLogFileParts) {
  EXPECT_EQ(FileNamePart("C:\\Corvane\\logs\\cg.log"), "cg.log");
  EXPECT_EQ(DirectoryPart("C:\\Corvane\\logs\\cg.log"), "C:\\Corvane\\logs\\");
  EXPECT_EQ(FileNamePart("cg.log"), "cg.log");
  EXPECT_EQ(DirectoryPart("cg.log"), "");
  EXPECT_EQ(FileNamePart("C:cg.log"), "cg.log");
  EXPECT_EQ(FileNamePart("/var/cg/"), "");
  EXPECT_EQ(LogFileForName("C:\\Corvane\\cg.log", "new.log"), "C:\\Corvane\\new.log");
  EXPECT_EQ(LogFileForName("cg.log", "new.log"), "new.log");
  const std::string folder = FolderLabel("D:\\Data");
  EXPECT_EQ(folder, std::string("D:\\Data") + (kPathSep == '\\' ? "\\" : "/"));
  EXPECT_EQ(FolderLabel("D:\\Data\\"), "D:\\Data\\");
  EXPECT_EQ(LogFileInFolder("D:\\Data\\", "cg.log"), "D:\\Data\\cg.log");
  EXPECT_EQ(RemoveSpaces(" a , b\tc "), "a,b\tc");
}

// A form whose data directory moved: the settings, then both pattern files in
// the new directory; the old files stay as they were.
struct MovedForm {
  ScratchDir dir;
  ConfigForm form;
  std::string old_dir, new_dir;
  MovedForm() {
    old_dir = WithTrailingSep(JoinPath(dir.Str(), "old"));
    new_dir = WithTrailingSep(JoinPath(dir.Str(), "new"));
    fs::create_directories(old_dir);
    fs::create_directories(new_dir);
    WriteFile(JoinPath(old_dir, "cgexclde.txt"), "old-exclude\r\n");
    WriteFile(JoinPath(old_dir, "cgwhite.txt"), "old-white\r\n");
    Settings s;
    s.bayDataDir = old_dir;
    // The memos are first filled from old_dir's files, then replaced below.
    form = FillForm(s, "", false, {});
    // Only data_dir is changed, and form.settings.bayDataDir still holds old_dir. The reload in
    // the next test therefore shows that the saved folder comes from data_dir.
    form.data_dir = new_dir;
    form.exclude_memo = "maiser*\r\npostmaster@*";
    form.white_memo = "*@example.com\r\n";
  }
};

// The exclude memo had no final line end and is written with CRLF after every line. Files in
// old_dir are left untouched.
TEST(SwconfigSave, PatternFilesGoToTheNewDataDirectory) {
  MovedForm m;
  SaveForm(m.form, m.dir.Str(), "chaffguard");
  EXPECT_EQ(ReadFile(JoinPath(m.new_dir, "cgexclde.txt")), "maiser*\r\npostmaster@*\r\n");
  EXPECT_EQ(ReadFile(JoinPath(m.new_dir, "cgwhite.txt")), "*@example.com\r\n");
  EXPECT_EQ(ReadFile(JoinPath(m.old_dir, "cgexclde.txt")), "old-exclude\r\n");
  EXPECT_EQ(ReadFile(JoinPath(m.old_dir, "cgwhite.txt")), "old-white\r\n");
  Settings loaded;
  LoadSettings(loaded, m.dir.Str(), "chaffguard", "", false);
  EXPECT_EQ(loaded.bayDataDir, m.new_dir);
}

// The injected writer fails on its fail_at-th call. calls counts attempts, and written records
// only the successful writes. Each run throws runtime_error and makes no call after the failing
// one.
TEST(SwconfigSave, AFailedWriteThrowsAndStopsThere) {
  for (int fail_at = 1; fail_at <= 2; ++fail_at) {
    MovedForm m;
    int calls = 0;
    std::vector<std::string> written;
    auto writer = [&](const std::string& path, std::string_view data) {
      if (++calls == fail_at) return false;
      written.push_back(path);
      return OverwriteFile(path, data);
    };
    EXPECT_THROW(SaveForm(m.form, m.dir.Str(), "chaffguard", writer), std::runtime_error)
        << fail_at;
    EXPECT_EQ(calls, fail_at) << "no write after the failed one";
    EXPECT_EQ(written.size(), static_cast<size_t>(fail_at - 1));
  }
  // The settings file itself not writable.
  MovedForm m;
  // When the settings folder does not exist, the save throws before any exclude file appears in
  // new_dir.
  EXPECT_THROW(SaveForm(m.form, JoinPath(m.dir.Str(), "missing"), "chaffguard"),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(JoinPath(m.new_dir, "cgexclde.txt")));
}

}  // namespace
}  // namespace chaffguard::swconfig
