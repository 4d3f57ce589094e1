#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Pair {
  std::string utf8;
  std::wstring wide;
};

// Both ways, on every system (a wide string is UTF-16 on Windows and one
// code point per wchar_t elsewhere; the literals say the same characters).
const Pair kBothWays[] = {
    {"", L""},
    {"plain ASCII \t\r\n", L"plain ASCII \t\r\n"},
    {"h\xC3\xA9llo", L"h\u00E9llo"},
    {"\xE2\x82\xAC 5", L"\u20AC 5"},
    {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
    {"a\0b"s, L"a\0b"s},
};

TEST(TextEncoding, Utf8AndWideConvertBothWays) {
  for (const Pair& p : kBothWays) {
    EXPECT_EQ(common::Utf8ToWide(p.utf8), p.wide) << p.utf8;
    EXPECT_EQ(common::WideToUtf8(p.wide), p.utf8) << p.utf8;
  }
}

TEST(TextEncoding, TextThatIsNotUtf8BecomesReplacementCharacters) {
  const Pair kBroken[] = {
      {"a\xFF"
       "b",
       L"a\uFFFDb"},          // a byte UTF-8 never uses
      {"\xC3(", L"\uFFFD("},  // a lead byte without its continuation
      {"x\xC3", L"x\uFFFD"},  // cut short at the end
  };
  for (const Pair& p : kBroken) EXPECT_EQ(common::Utf8ToWide(p.utf8), p.wide) << p.utf8;
  // A lone surrogate has no UTF-8 form.
  EXPECT_EQ(common::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"z"),
            "\xEF\xBF\xBDz");
}

TEST(TextEncoding, AsciiIsTheSameInEveryCodePage) {
  const std::string ascii = "C:\\Mail\\VMAIL.INI key=1";
  EXPECT_EQ(common::AnsiToUtf8(ascii), ascii);
  EXPECT_EQ(common::Utf8ToAnsi(ascii), ascii);
  EXPECT_EQ(common::AnsiToWide(ascii), L"C:\\Mail\\VMAIL.INI key=1");
  EXPECT_EQ(common::AnsiToWideStrict(ascii), L"C:\\Mail\\VMAIL.INI key=1");
  EXPECT_EQ(common::WideToAnsi(L"C:\\Mail\\VMAIL.INI key=1"), ascii);
  std::string exact = "left over";
  EXPECT_TRUE(common::Utf8ToAnsiExact(ascii, &exact));
  EXPECT_EQ(exact, ascii);
  EXPECT_TRUE(common::Utf8ToAnsiExact("", &exact));
  EXPECT_EQ(exact, "");
  EXPECT_EQ(common::AnsiToUtf8(""), "");
  EXPECT_EQ(common::AnsiToWide(""), L"");
}

}  // namespace
