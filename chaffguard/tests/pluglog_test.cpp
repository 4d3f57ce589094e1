/*
 * Tests the plug-in log and flag file helpers. These cover expanding ~Y, ~M, ~D and ~W in log file
 * names, week numbers counted from the year's first Monday, the layout of a log line, and WriteLog
 * appending lines, ignoring unwritable paths and keeping every line under concurrent writers. They
 * also cover FlagsFile storing dates by key, and hour and day arithmetic. SetNowForTesting pins
 * the clock that WriteLog uses and must be reset with nullptr afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "storage/pluglog.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

// Builds a LocalDateTime; the time fields default to zero.
LocalDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  LocalDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.ms = ms;
  return t;
}

TEST(LogFileName, ReplacesYearMonthDayAndWeek) {
  // ~Y gives the two-digit year and ~M the two-digit month: 2009-03 gives "0903".
  EXPECT_EQ(LogFileName("cg~Y~M.log", At(2009, 3, 5)), "cg0903.log");
  // For 5 March 2009, ~W gives "09": the first Monday is 5 January, and 58 days later falls in
  // week 1 + 58/7 = 9. Unknown "~X" and a lone "~" are kept as written.
  EXPECT_EQ(LogFileName("~D-~W-~X~", At(2009, 3, 5)), "05-09-~X~");
  EXPECT_EQ(LogFileName("plain.log", At(2009, 3, 5)), "plain.log");
}

// 31 December 2009 is day 365. Counting from the first Monday (day 5), (365 - 5) / 7 = 51 whole
// weeks, so it falls in week 52.
TEST(WeekNumber, DaysBeforeTheFirstMondayAreWeekZero) {
  struct Case {
    LocalDateTime t;
    int week;
  };
  const Case cases[] = {
      {At(2024, 1, 1), 0},  // 1 January is a Monday: week 00 starts on it
      {At(2024, 1, 7), 0}, {At(2024, 1, 8), 1},    {At(2009, 1, 1), 0},  // a Thursday
      {At(2009, 1, 4), 0},                                               // Sunday
      {At(2009, 1, 5), 1},                                               // first Monday
      {At(2023, 1, 1), 0},                                               // a Sunday
      {At(2023, 1, 2), 1}, {At(2009, 12, 31), 52},
  };
  // A failing case prints its date through FormatDateTime.
  for (const auto& c : cases) EXPECT_EQ(WeekNumber(c.t), c.week) << FormatDateTime(c.t);
}

// Milliseconds are padded to three digits (12 becomes "012"), and the line ends in CRLF.
TEST(LogLine, HasTypeTimestampWithMillisecondsJobAndMessage) {
  EXPECT_EQ(LogLine('_', At(2009, 3, 5, 7, 8, 9, 12), "JOB1", "Done. (3)"),
            "_ 20090305 070809.012 JOB1 Done. (3)\r\n");
}

TEST(WriteLog, AppendsLinesAndSwallowsUnwritableFiles) {
  testutil::ScratchDir dir;
  const LocalDateTime fixed = At(2009, 3, 5, 1, 2, 3, 4);
  // The fixed clock makes both the expanded file name and the timestamps predictable.
  SetNowForTesting(&fixed);
  WriteLog(dir.File("log~Y~M.txt"), 'X', "J", "one");
  WriteLog(dir.File("log~Y~M.txt"), 'X', "J", "two");
  // A path in a directory that does not exist raises nothing; the line is simply lost.
  WriteLog(dir.File("no-such-dir/x.log"), 'X', "J", "lost");
  SetNowForTesting(nullptr);
  EXPECT_EQ(testutil::ReadFile(dir.File("log0903.txt")),
            "X 20090305 010203.004 J one\r\nX 20090305 010203.004 J two\r\n");
}

// Hosts share one log file. Each writer here opens the file anew for every
// line, as two processes would; a line written over by another is lost.
TEST(WriteLog, WritersAppendingAtOnceLoseNoLine) {
  // Four writers of 1500 lines each, all appending to the same file at once.
  testutil::ScratchDir dir;
  const std::string log = dir.File("shared.log");
  constexpr int kWriters = 4, kLines = 1500;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kLines; ++i)
        WriteLog(log, 'T', "W" + std::to_string(w), "line " + std::to_string(i));
    });
  }
  for (auto& t : writers) t.join();
  std::vector<int> next(kWriters, 0);
  // Writers may interleave, but each writer's lines must appear in its own order with none
  // missing.
  for (const auto& line : testutil::ReadLines(log)) {
    // "T yyyymmdd hhmmss.mmm W<w> line <i>"
    const auto job = line.find(" W");
    ASSERT_NE(job, std::string::npos) << line;
    // Reading a single digit works only while kWriters stays at 10 or fewer.
    const int w = line[job + 2] - '0';
    ASSERT_TRUE(w >= 0 && w < kWriters) << line;
    ASSERT_EQ(line.substr(job + 3), " line " + std::to_string(next[w])) << line;
    ++next[w];
  }
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(next[w], kLines) << "writer " << w;
}

// Values live in chaffguard.flg under the base folder, in a [flags] section. A value that does not
// parse as a date reads back as missing.
TEST(FlagsFile, ReadsBackWhatItWroteAndTreatsJunkAsMissing) {
  testutil::ScratchDir dir;
  FlagsFile flags(WithTrailingSep(dir.Str()));
  // A fresh folder has no flag file, so every key is missing.
  EXPECT_FALSE(flags.Read("nextclean").has_value());
  flags.Write("nextclean", At(2026, 12, 12, 20));
  flags.Write("nextstat", At(2026, 12, 11, 14));
  EXPECT_EQ(flags.Read("nextclean"), At(2026, 12, 12, 20));
  EXPECT_EQ(flags.Read("nextstat"), At(2026, 12, 11, 14));
  testutil::WriteFile(dir.File("chaffguard.flg"), "[flags]\r\nnextclean=tomorrow\r\n");
  EXPECT_FALSE(flags.Read("nextclean").has_value());
}

// 2024 is a leap year, so 23:00 on 28 February plus two hours is 29 February. 2026 is not, so one
// day before 1 March is 28 February. DateNumber gives yyyymmdd.
TEST(Clock, HourArithmeticCrossesDaysMonthsAndYears) {
  EXPECT_EQ(AddHours(At(2026, 12, 31, 13), 24), At(2027, 1, 1, 13));
  EXPECT_EQ(AddHours(At(2024, 2, 28, 23), 2), At(2024, 2, 29, 1));
  EXPECT_EQ(AddDays(At(2026, 3, 1), -1), At(2026, 2, 28));
  EXPECT_EQ(DateNumber(At(2026, 3, 1)), "20260301");
}

}  // namespace
}  // namespace chaffguard
