/*
 * Tests the ASCII-only case helpers and TrimBlanks from text_case.h, first on fixed strings and
 * then on all 256 byte values. Bytes above 0x7F and punctuation must stay unchanged and must not
 * compare equal across case.
 */
#include "common/text_case.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, OnlyAsciiLettersChangeOrFold) {
  // Windows-1252 letters and UTF-8 bytes stay as they are.
  const std::string mixed = "Ab-Z\xC4\xE4\xC3\x9C_z09";
  EXPECT_EQ(common::AsciiLower(mixed), "ab-z\xC4\xE4\xC3\x9C_z09");
  EXPECT_EQ(common::AsciiUpper(mixed), "AB-Z\xC4\xE4\xC3\x9C_Z09");
  EXPECT_TRUE(common::SameTextAscii("Common", "cOMMON"));
  EXPECT_FALSE(common::SameTextAscii("\xC4", "\xE4"));
  EXPECT_FALSE(common::SameTextAscii("abc", "abcd"));
  // The comparison folds with AsciiLowerChar rather than ignoring bit 0x20, so '[' and '{' stay
  // unequal even though they differ only in that bit.
  EXPECT_FALSE(common::SameTextAscii("a[", "A{"));  // '[' + 32 is '{'
}

TEST(TextCase, OneByteFoldsOnlyAsciiLetters) {
  static_assert(common::AsciiLowerChar('Q') == 'q');
  static_assert(common::AsciiUpperChar('q') == 'Q');
  // Every byte value is cast to char, so where char is signed the negative values are covered too.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const bool upper = i >= 'A' && i <= 'Z', lower = i >= 'a' && i <= 'z';
    EXPECT_EQ(common::AsciiLowerChar(c), upper ? static_cast<char>(i + 32) : c) << i;
    EXPECT_EQ(common::AsciiUpperChar(c), lower ? static_cast<char>(i - 32) : c) << i;
    // The byte-by-byte fold is the one the whole-text helpers use.
    EXPECT_EQ(common::AsciiLower(std::string(1, c)), std::string(1, common::AsciiLowerChar(c)));
    EXPECT_EQ(common::AsciiUpper(std::string(1, c)), std::string(1, common::AsciiUpperChar(c)));
  }
}

TEST(TextCase, TrimBlanksRemovesOnlySpacesAndTabsAtTheEnds) {
  EXPECT_EQ(common::TrimBlanks(" \t key = v \t"), "key = v");
  // CR and LF are not blanks, so they stay.
  EXPECT_EQ(common::TrimBlanks("\r\nx\r\n"), "\r\nx\r\n");
  EXPECT_EQ(common::TrimBlanks("  \t "), "");
  EXPECT_EQ(common::TrimBlanks(""), "");
}

}  // namespace
