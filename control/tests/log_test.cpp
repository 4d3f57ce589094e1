/*
 * Checks how AddLog filters lines by ShowDebug and DebugLevel before they reach the recording
 * sink. It also checks how LogLineRuns and LogTypeColour turn one line into coloured runs.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/log.h"
#include "fakes.h"

namespace {

using namespace control;
using control_test::LogEntry;
using control_test::RecordingLog;

class LogFilter : public ::testing::Test {
 protected:
  // Shown changes the global configuration, so it is reset here to keep those settings out of
  // later tests.
  void TearDown() override { Config() = tConfig{}; }
  // Logs one line of each of the five types under the given settings and returns the types the
  // sink received, in order. The RecordingLog is created first so that it captures these lines.
  std::vector<tLogType> Shown(bool show_debug, int level) {
    RecordingLog log;
    Config().ShowDebug = show_debug;
    Config().DebugLevel = level;
    for (tLogType t : {ltDefault, ltInfo, ltError, ltDebug, ltDebugDetails}) AddLog("main", "x", t);
    std::vector<tLogType> types;
    for (const auto& l : log.lines) types.push_back(l.type);
    return types;
  }
};

TEST_F(LogFilter, DebugLinesFollowShowDebugAndDebugLevel) {
  // Without ShowDebug both debug types are dropped at any level. With it, ltDebug always passes
  // and ltDebugDetails also needs DebugLevel 1.
  EXPECT_EQ(Shown(false, 0), (std::vector<tLogType>{ltDefault, ltInfo, ltError}));
  EXPECT_EQ(Shown(false, 1), (std::vector<tLogType>{ltDefault, ltInfo, ltError}));
  EXPECT_EQ(Shown(true, 0), (std::vector<tLogType>{ltDefault, ltInfo, ltError, ltDebug}));
  EXPECT_EQ(Shown(true, 1),
            (std::vector<tLogType>{ltDefault, ltInfo, ltError, ltDebug, ltDebugDetails}));
}

TEST_F(LogFilter, LineReachesTheSinkWithTagTextAndType) {
  RecordingLog log;
  AddLog("Apache", "检测到状态变化: Running", ltInfo);
  EXPECT_EQ(log.lines, (std::vector<LogEntry>{{"Apache", "检测到状态变化: Running", ltInfo}}));
}

TEST(LogLayout, LineIsFiveColouredRuns) {
  std::vector<LogRun> expected{
      {"12:34:56  ", kGrey}, {"[", kBlack}, {"Tools", kBlue}, {"] \t", kBlack}, {"boom\r", kRed}};
  EXPECT_EQ(LogLineRuns("12:34:56", "Tools", "boom", ltError), expected);
}

TEST(LogLayout, TextColourFollowsTheType) {
  EXPECT_EQ(LogTypeColour(ltDefault), kBlack);
  EXPECT_EQ(LogTypeColour(ltInfo), (Rgb{0, 0, 255}));
  EXPECT_EQ(LogTypeColour(ltError), (Rgb{255, 0, 0}));
  EXPECT_EQ(LogTypeColour(ltDebug), (Rgb{128, 128, 128}));
  EXPECT_EQ(LogTypeColour(ltDebugDetails), (Rgb{192, 192, 192}));
}

}  // namespace
