/*
 * Tests the Windows conversions in code page 1252 and skips the tests when the system uses another
 * page. The first test round-trips rows through all eight functions. The second shows that exact
 * conversion refuses characters the page lacks, while best-fit conversion approximates them.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "common/text_encoding.h"

namespace {

// The single-byte Western code page the test prefix runs with.
class TextEncodingWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body.
    if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  }
};

TEST_F(TextEncodingWin32, AnsiTextConvertsThroughTheCodePage) {
  struct Row {
    std::string ansi, utf8;
    std::wstring wide;
  };
  const Row kRows[] = {
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\x80 5", "\xE2\x82\xAC 5", L"\u20AC 5"},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(common::AnsiToUtf8(r.ansi), r.utf8);
    EXPECT_EQ(common::Utf8ToAnsi(r.utf8), r.ansi);
    EXPECT_EQ(common::AnsiToWide(r.ansi), r.wide);
    EXPECT_EQ(common::AnsiToWideStrict(r.ansi), r.wide);
    EXPECT_EQ(common::WideToAnsi(r.wide), r.ansi);
    std::string exact;
    EXPECT_TRUE(common::Utf8ToAnsiExact(r.utf8, &exact));
    EXPECT_EQ(exact, r.ansi);
  }
}

TEST_F(TextEncodingWin32, ExactRefusesWhatTheCodePageLacksBestFitApproximates) {
  // U+0100 (A with macron) and U+4E2D are not in the code page.
  std::string exact;
  EXPECT_FALSE(common::Utf8ToAnsiExact("\xC4\x80", &exact));
  EXPECT_FALSE(common::Utf8ToAnsiExact("x\xE4\xB8\xAD", &exact));
  // Best fit turns U+0100 into "A"; U+4E2D has no near character, so it becomes "?".
  EXPECT_EQ(common::Utf8ToAnsi("\xC4\x80"), "A");
  EXPECT_EQ(common::WideToAnsi(L"x\u4E2D"), "x?");
}

}  // namespace
