/*
 * On these systems the ANSI code page is UTF-8. Conversions between ANSI and UTF-8 therefore copy
 * the bytes, even those that are not valid UTF-8, such as "\xFF\xFE". Only the strict conversion
 * to wide text rejects bad sequences, and it does so by returning the empty string.
 */
#include <gtest/gtest.h>

#include "common/text_encoding.h"

namespace {

// The ANSI code page of these systems is UTF-8: its bytes pass unchanged.
TEST(TextEncodingPosix, AnsiTextIsUtf8AndPassesUnchanged) {
  const std::string kBytes[] = {"h\xC3\xA9", "\xE9t\xE9", "\xFF\xFE"};
  for (const std::string& bytes : kBytes) {
    EXPECT_EQ(common::AnsiToUtf8(bytes), bytes);
    EXPECT_EQ(common::Utf8ToAnsi(bytes), bytes);
    std::string exact;
    EXPECT_TRUE(common::Utf8ToAnsiExact(bytes, &exact));
    EXPECT_EQ(exact, bytes);
  }
  EXPECT_EQ(common::AnsiToWide("h\xC3\xA9"), L"h\u00E9");
  EXPECT_EQ(common::WideToAnsi(L"h\u00E9"), "h\xC3\xA9");
}

TEST(TextEncodingPosix, StrictAnsiRejectsWhatIsNotUtf8) {
  EXPECT_EQ(common::AnsiToWideStrict("h\xC3\xA9"), L"h\u00E9");
  EXPECT_EQ(common::AnsiToWideStrict("h\xE9"), L"");
  // These three are rejected by DecodeOne's checks on the least value for the length, on the
  // surrogate range, and on the U+10FFFF limit.
  EXPECT_EQ(common::AnsiToWideStrict("\xC0\xAF"), L"");          // overlong '/'
  EXPECT_EQ(common::AnsiToWideStrict("\xED\xA0\x80"), L"");      // a surrogate
  EXPECT_EQ(common::AnsiToWideStrict("\xF4\x90\x80\x80"), L"");  // above U+10FFFF
}

}  // namespace
