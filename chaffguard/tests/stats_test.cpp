/*
 * Tests the statistics counters and their files. CountEvent adds one event to two ini files under
 * [stat], the all-time file and the period file, and rewrites totals and percentages in both.
 * PeriodCheck appends a CSV row when a row is due, stores the next due time in the flags file and
 * removes the period file, so the next event starts a new period. The fixture fixes the clock
 * through SetNowForTesting and resets the shared DbSizes counts around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/clock.h"
#include "storage/bayes4.h"
#include "storage/inifile.h"
#include "storage/pluglog.h"
#include "storage/stats.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

// Seconds keep their default, which is why every "from" value ends in :00.
LocalDateTime At(int y, int mo, int d, int h, int mi) {
  LocalDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  return t;
}

class Stats : public ::testing::Test {
 protected:
  void SetUp() override {
    data = WithTrailingSep(dir.Str());
    // DbSizes is reset in both SetUp and TearDown so size counts never carry from one test into
    // another.
    DbSizes() = DbSizeCounts{};
    SetNowForTesting(&now);
  }
  void TearDown() override {
    // The clock is detached before the fixture and its now member are destroyed.
    SetNowForTesting(nullptr);
    DbSizes() = DbSizeCounts{};
  }
  std::string Key(const char* file, const char* key) {
    IniFile ini;
    ini.Load(JoinPath(data, file));
    // An absent key reads as "<missing>", which the tests use to check that percentages are left
    // out.
    return ini.ReadString("stat", key, "<missing>");
  }
  testutil::ScratchDir dir;
  std::string data;
  LocalDateTime now = At(2026, 12, 11, 13, 40);
};

TEST_F(Stats, EventsUpdateBothFilesWithTotalsAndPercentages) {
  CountEvent(data, "Chaffguard 1.0", kStatSpam);
  CountEvent(data, "Chaffguard 1.0", kStatNoSpam);
  CountEvent(data, "Chaffguard 1.0", kStatWhitelisted);
  CountEvent(data, "Chaffguard 1.0", kStatNoSpam);
  for (const char* f : {kStatAllFile, kStatPeriodFile}) {
    EXPECT_EQ(Key(f, "version"), "Chaffguard 1.0");
    EXPECT_EQ(Key(f, "from"), "2026-12-11 13:40:00");
    // The whitelisted event is not counted in all: spam 1 plus nospam 2 gives 3, and spam and
    // whitelist are each 1 of 3, which is 33.33%.
    EXPECT_EQ(Key(f, "all"), "3");
    EXPECT_EQ(Key(f, "spampercent"), "33.33%");
    EXPECT_EQ(Key(f, "whitelistpercent"), "33.33%");
    EXPECT_EQ(Key(f, "missedRate"), "0.0000%");
    // A percentage whose count is zero is not written at all.
    EXPECT_EQ(Key(f, "viruspercent"), "<missing>");
    EXPECT_EQ(Key(f, "blockedpercent"), "<missing>");
    EXPECT_EQ(Key(f, "WordSize"), "<missing>");
  }
  CountEvent(data, "v", kStatVirus);
  CountEvent(data, "v", kStatBlockedSpam);
  // With the virus added, all is 4, so viruspercent is 1 of 4 and unwantedpercent is spam plus
  // virus, 2 of 4; the blocked event leaves all unchanged, and blockedpercent is 1 blocked of 1
  // spam.
  EXPECT_EQ(Key(kStatAllFile, "viruspercent"), "25.00%");
  EXPECT_EQ(Key(kStatAllFile, "unwantedpercent"), "50.00%");
  EXPECT_EQ(Key(kStatAllFile, "blockedpercent"), "100.00%");
}

TEST_F(Stats, CountsOutOfRangeInTheFileAreKeptWithinRange) {
  // Near 2^62 the total of spam, good mail and viruses overflowed.
  testutil::WriteFile(
      JoinPath(data, kStatAllFile),
      "[stat]\r\nspam=4611686018427387904\r\nnospam=4611686018427387904\r\nvirus=-5\r\n");
  // Counts read from the file above the allowed range are cut to 9007199254740992 before the event
  // adds one to spam, and the negative virus count becomes 0.
  CountEvent(data, "v", kStatSpam);
  EXPECT_EQ(Key(kStatAllFile, "spam"), "9007199254740993");
  EXPECT_EQ(Key(kStatAllFile, "nospam"), "9007199254740992");
  EXPECT_EQ(Key(kStatAllFile, "all"), "18014398509481985");
  EXPECT_EQ(Key(kStatAllFile, "viruspercent"), "<missing>");
}

TEST_F(Stats, PeriodCheckWritesTheCsvRowSchedulesAndStartsANewPeriod) {
  CreateDatabases(data);
  CountEvent(data, "v", kStatSpam);
  {
    auto list = OpenListDb(data, true);
    AddOrConfirm(*list, kWhiteList, "a@b.c", now);
  }
  // The return value is true only when a row was written.
  EXPECT_TRUE(PeriodCheck(data, "v", 24, true));
  // With StatRate 24 and a check at 13:40 the next row is due tomorrow at 13:00.
  EXPECT_EQ(FlagsFile(data).Read("nextstat"), At(2026, 12, 12, 13, 0));
  // In the row, all and spam are 1 from the single event, and whitesize is 1 from the listed
  // address.
  EXPECT_EQ(testutil::ReadFile(dir.File(kStatCsvFile)),
            "datetime;all;spam;nospam;whitelist;blockedspam;virus;missed;falsepositive;wordsize;"
            "whitesize\r\n2026-12-11 13:40:00;1;1;0;0;0;0;0;0;0;1\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File(kStatPeriodFile)));
  // The row just written moved nextstat to tomorrow, so nothing is due.
  EXPECT_FALSE(PeriodCheck(data, "v", 24, true));  // not due yet

  now = At(2026, 12, 12, 9, 5);
  SetNowForTesting(&now);
  CountEvent(data, "v", kStatNoSpam);
  // The new period's "from" is the time of its first event.
  EXPECT_EQ(Key(kStatPeriodFile, "from"), "2026-12-12 09:05:00");
  EXPECT_EQ(Key(kStatPeriodFile, "WhiteSize"), "1");
  // The all-time file keeps counting across periods.
  EXPECT_EQ(Key(kStatAllFile, "all"), "2");
}

TEST_F(Stats, PeriodRowThatCannotBeWrittenFailsAndKeepsThePeriodsCounts) {
  CreateDatabases(data);
  CountEvent(data, "v", kStatSpam);
  // With a directory in the CSV file's place, appending the row fails.
  std::filesystem::create_directory(dir.File(kStatCsvFile));  // not a file that takes a row
  EXPECT_THROW(PeriodCheck(data, "v", 24, true), std::runtime_error);
  // The period file survives the failure with its counts intact.
  EXPECT_EQ(Key(kStatPeriodFile, "spam"), "1");
}

TEST_F(Stats, SpamPerRecipientCountsWithoutRegardToCase) {
  CountSpamForRecipient(data, "bob@x.org");
  CountSpamForRecipient(data, "BOB@x.org");
  CountSpamForRecipient(data, "eve@x.org");
  // Addresses differing only in case share one counter under the first spelling seen, with one
  // CRLF-ended line per address.
  EXPECT_EQ(testutil::ReadFile(dir.File(kSpamTrackFile)), "bob@x.org=2\r\neve@x.org=1\r\n");
}

}  // namespace
}  // namespace chaffguard
