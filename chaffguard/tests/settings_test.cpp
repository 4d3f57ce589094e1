/*
 * Checks how settings are loaded from and stored to the plug-in's ini file, and how the queue
 * folder is chosen. Loading resets the [chaffguard] keys to defaults whenever the file lacks them.
 * The [bayDynamic] and [bayStatic] tuning keys instead keep the values a Settings object already
 * holds, except bayMaxCorrCnt. Storing writes every key in a fixed order, with percentages stored
 * as whole numbers. An IniFile that did not read its whole file refuses to save over it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/wholefile.h"
#include "storage/inifile.h"
#include "storage/settings.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

using testutil::ReadLines;
using testutil::ScratchDir;
using testutil::WriteFile;

// The object is preset to Enabled=true and boost 9 before loading: the first is reset to the
// default, while the tuning key keeps its value.
TEST(Settings, MissingFileGivesEveryDefault) {
  ScratchDir dir;
  Settings s;
  s.Enabled = true;
  s.bayNoSpamBoost = 9;
  // An empty name reads chaffguard.ini; no file exists here.
  LoadSettings(s, dir.Str(), "", "", false);
  const Settings d;
  EXPECT_FALSE(s.Enabled);
  EXPECT_EQ(s.LogFile, "chaffguard.log");
  EXPECT_EQ(s.TagName, "X-CHAFFGUARD");
  EXPECT_EQ(s.LocalIP, "127.0.0.1/8");
  EXPECT_EQ(s.VirusTag, "attach removed");
  // With no setting, the data folder is the base folder with a trailing separator.
  EXPECT_EQ(s.bayDataDir, WithTrailingSep(dir.Str()));
  EXPECT_EQ(s.CleanTime, 20);
  EXPECT_TRUE(s.TrainAlways);
  EXPECT_TRUE(s.ImageParser);
  EXPECT_DOUBLE_EQ(s.baySpamProb, 0.80);
  EXPECT_DOUBLE_EQ(s.bayUnknownProb, 0.40);
  EXPECT_EQ(s.bayMaxTokenLength, 20);
  // A bayDynamic key keeps what memory held, even without any file.
  EXPECT_EQ(s.bayNoSpamBoost, 9);
}

// The name "cgx" gives cgx.ini. The three sections follow in order with a blank line between them
// and none after the last. The probabilities held as 0.40 and 0.80 are written as 40 and 80.
TEST(Settings, StoresEveryKeyInTableOrder) {
  ScratchDir dir;
  Settings s;
  // Fixing the data folder makes its stored line predictable.
  s.bayDataDir = WithTrailingSep(dir.Str());
  StoreSettings(s, dir.Str(), "cgx");
  const std::vector<std::string> want = {"[chaffguard]",
                                         "Enabled=0",
                                         "LogFile=chaffguard.log",
                                         "TagName=X-CHAFFGUARD",
                                         "Queue=",
                                         "Debug=0",
                                         "BayDebug=0",
                                         "SpamAddr=spam",
                                         "NoSpamAddr=nospam",
                                         "LocalIP=127.0.0.1/8",
                                         "DynamicHost=",
                                         "Password=",
                                         "BlockTag=",
                                         "VirusTag=attach removed",
                                         "bayDataDir=" + s.bayDataDir,
                                         "Subject=",
                                         "LogPestGate=0",
                                         "SpamTrack=0",
                                         "TrainAlways=1",
                                         "IgnoreWhite=0",
                                         "WhitelistText=Whitelisted",
                                         "BlockText=Blocked SPAM!",
                                         "DebugText=Debug -",
                                         "ProbText=probability -",
                                         "SpamText=SPAM detected!",
                                         "HoneyPot=",
                                         "CleanTime=20",
                                         "StatRate=1",
                                         "ImageParser=1",
                                         "",
                                         "[bayDynamic]",
                                         "bayNoSpamBoost=2",
                                         "bayClasifyMaxTokens=25",
                                         "bayMaxCorrCnt=50",
                                         "bayUnknownProb=40",
                                         "baySpamProb=80",
                                         "bayOldDays=30",
                                         "bayExpire=180",
                                         "bayWhiteOldDays=30",
                                         "bayForcedWrites=1",
                                         "CustomHeaders=",
                                         "",
                                         "[bayStatic]",
                                         "bayMaxLength=8192",
                                         "bayMinTokenLength=3",
                                         "bayMaxTokenLength=20"};
  EXPECT_EQ(ReadLines(dir.File("cgx.ini")), want);
}

// A value of 53 is loaded as 0.53 and must store back as exactly 53; rounding the other way would
// give 52 and change the file at every save.
TEST(Settings, PercentageIsHeldAsFractionAndStoredBackUnchanged) {
  ScratchDir dir;
  WriteFile(dir.File("chaffguard.ini"), "[bayDynamic]\r\nbaySpamProb=53\r\n");
  Settings s;
  LoadSettings(s, dir.Str(), "chaffguard", "", false);
  EXPECT_DOUBLE_EQ(s.baySpamProb, 0.53);
  StoreSettings(s, dir.Str(), "chaffguard");
  Settings again;
  LoadSettings(again, dir.Str(), "chaffguard", "", false);
  EXPECT_DOUBLE_EQ(again.baySpamProb, 0.53);
  bool found = false;
  for (const auto& l : ReadLines(dir.File("chaffguard.ini"))) found |= l == "baySpamProb=53";
  EXPECT_TRUE(found);
}

// A second load with the tuning sections gone keeps 7 and 4 from the first load, but bayMaxCorrCnt
// falls back to its default of 50.
TEST(Settings, MissingTuningKeysKeepTheLastLoadedValueExceptTheBatchLimit) {
  ScratchDir dir;
  Settings s;
  WriteFile(dir.File("chaffguard.ini"),
            "[chaffguard]\r\nEnabled=1\r\n[bayDynamic]\r\nbayNoSpamBoost=7\r\nbayMaxCorrCnt=5\r\n"
            "[bayStatic]\r\nbayMinTokenLength=4\r\n");
  LoadSettings(s, dir.Str(), "", "", false);
  EXPECT_EQ(s.bayNoSpamBoost, 7);
  EXPECT_EQ(s.bayMaxCorrCnt, 5);
  WriteFile(dir.File("chaffguard.ini"), "[chaffguard]\r\nEnabled=1\r\n");
  LoadSettings(s, dir.Str(), "", "", false);
  EXPECT_EQ(s.bayNoSpamBoost, 7);
  EXPECT_EQ(s.bayMinTokenLength, 4);
  EXPECT_EQ(s.bayMaxCorrCnt, 50);
  EXPECT_TRUE(s.Enabled);
}

// A new Settings object has no earlier load, so missing tuning keys take their defaults.
TEST(Settings, FirstLoadWithoutTuningSectionGivesDefaults) {
  ScratchDir dir;
  WriteFile(dir.File("chaffguard.ini"), "[chaffguard]\r\nEnabled=1\r\n");
  Settings s;
  LoadSettings(s, dir.Str(), "", "", false);
  EXPECT_EQ(s.bayNoSpamBoost, 2);
  EXPECT_EQ(s.bayMaxCorrCnt, 50);
}

// The section and key names match regardless of case. Any non-zero integer means true (enabled=2).
// A value that is not a number takes the default: CleanTime=abc gives 20, and Debug=yes gives
// false.
TEST(Settings, BooleansAreIntegersAndJunkGivesTheDefault) {
  ScratchDir dir;
  WriteFile(dir.File("chaffguard.ini"),
            "[CHAFFGUARD]\r\nenabled=2\r\nTrainAlways=0\r\nCleanTime=abc\r\nDebug=yes\r\n");
  Settings s;
  LoadSettings(s, dir.Str(), "", "", false);
  EXPECT_TRUE(s.Enabled);
  EXPECT_FALSE(s.TrainAlways);
  EXPECT_EQ(s.CleanTime, 20);
  EXPECT_FALSE(s.Debug);
}

// A queue value from the host wins. When it is empty and the flag is true, the first "MailQueue :"
// line of corvane.ini is used, with its "# old" comment and spaces cut off, and the later
// MAILQUEUE line is ignored. With the flag false, or with no corvane.ini, the result is QUEUE
// under the base folder.
TEST(DefaultQueue, HostValueThenServerIniForOldHostsThenBaseQueue) {
  ScratchDir dir;
  WriteFile(dir.File("corvane.ini"),
            "[x]\r\nfoo=1\r\nMailQueue : C:\\q\\  # old\r\nMAILQUEUE: no\r\n");
  EXPECT_EQ(DefaultQueueDir(dir.Str(), "/host/q", true), "/host/q");
  EXPECT_EQ(DefaultQueueDir(dir.Str(), "", true), "C:\\q\\");
  EXPECT_EQ(DefaultQueueDir(dir.Str(), "", false), JoinPath(dir.Str(), "QUEUE"));
  ScratchDir empty;
  EXPECT_EQ(DefaultQueueDir(empty.Str(), "", true), JoinPath(empty.Str(), "QUEUE"));
}

// A file larger than kMaxFileBytes, or one whose read fails, loads only partly. Save then throws
// runtime_error and leaves the bytes untouched.
TEST(IniFile, FileNotReadCompletelyIsNeverWrittenBack) {
  testutil::ScratchDir dir;
  const std::string path = dir.File("spamstat.txt");
  const std::string big =
      "[stat]\r\nspam=1\r\n" + std::string(IniFile::kMaxFileBytes, 'x') + "\r\nlast=1\r\n";
  struct Case {
    const char* name;
    std::string text;
    bool read_fails;
  };
  for (const Case& c :
       {Case{"over the limit", big, false}, Case{"read error", "[stat]\r\nspam=1\r\n", true}}) {
    testutil::WriteFile(path, c.text);
    IniFile ini;
    // One read is made to fail, and the injection is cleared right after loading.
    if (c.read_fails) FailFileOps(FileOp::kRead, 1);
    ini.Load(path);
    FailFileOps(FileOp::kRead, 0);
    ini.WriteInteger("stat", "spam", 2);
    EXPECT_THROW(ini.Save(path), std::runtime_error) << c.name;
    // The texts are compared with == inside EXPECT_TRUE, so a failure does not print the
    // multi-megabyte text.
    EXPECT_TRUE(testutil::ReadFile(path) == c.text) << c.name << ": the file was written";
    // A complete file is written as before.
    testutil::WriteFile(path, "[stat]\r\nspam=1\r\n");
    // Reloading the same object from a complete file lets Save succeed, so the refusal follows the
    // last load.
    ini.Load(path);
    ini.WriteInteger("stat", "spam", 2);
    ini.Save(path);
    EXPECT_EQ(testutil::ReadFile(path), "[stat]\r\nspam=2\r\n") << c.name;
  }
}

}  // namespace
}  // namespace chaffguard
