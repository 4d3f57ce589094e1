/*
 * Tests for the text helpers: comma-text splitting, address extraction, integer parsing, the CRLF
 * line list TMyStringList, and header unfolding. Each test feeds fixed inputs and checks exact
 * outputs. Only the line-list file test touches disk, and it does so through a scratch directory.
 */
#include <gtest/gtest.h>

#include "testutil.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {
namespace {

using Items = std::vector<std::string>;

// Commas, blanks and tabs all separate items. Two commas in a row keep an empty item between them.
// Double quotes group text, with "" inside them standing for one quote, and an unclosed quote runs
// to the end.
TEST(CommaText, SplitsAtCommasBlanksAndControlsAndHonoursQuotes) {
  struct Case {
    const char* text;
    Items items;
  };
  const Case cases[] = {
      {"", {}},
      {"a,b", {"a", "b"}},
      {"  a , b  ", {"a", "b"}},
      {"a b\tc", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"\"x y,z\",w", {"x y,z", "w"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"10.0.0.0/8,192.168.1.0/24", {"10.0.0.0/8", "192.168.1.0/24"}},
      {"\"open", {"open"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.items) << c.text;
}

// Text inside angle brackets wins and is trimmed. A missing closing bracket takes the rest of the
// text, and "<>" gives an empty string.
TEST(PlainAddress, TakesTheAngleBracketPartOrTheTrimmedText) {
  EXPECT_EQ(PlainAddress("Bob <bob@example.com> x"), "bob@example.com");
  EXPECT_EQ(PlainAddress("  bob@example.com "), "bob@example.com");
  EXPECT_EQ(PlainAddress("Bob < bob@example.com"), "bob@example.com");
  EXPECT_EQ(PlainAddress("<>"), "");
}

// "$1F" and "0x10" are read as hex (31 and 16). Trailing junk, empty text or overflow all give the
// fallback 7.
TEST(ParseInt, AcceptsDecimalAndHexAndFallsBackOnJunk) {
  EXPECT_EQ(ParseInt(" 42 ", 7), 42);
  EXPECT_EQ(ParseInt("-3", 7), -3);
  EXPECT_EQ(ParseInt("$1F", 7), 31);
  EXPECT_EQ(ParseInt("0x10", 7), 16);
  EXPECT_EQ(ParseInt("12a", 7), 7);
  EXPECT_EQ(ParseInt("", 7), 7);
  EXPECT_EQ(ParseInt("99999999999999999999999", 7), 7);
}

// CR, LF and CRLF each end a line, and "d\r\r\n" yields only "d" with no blank line after it. A
// real blank line, as in "x\r\n\r\n", is kept. Text() ends every line with CRLF, and an embedded
// NUL stays inside its line.
TEST(LineList, SplitsAtEveryKindOfLineEndAndWritesCrLf) {
  TMyStringList l;
  l.SetText("a\rb\nc\r\nd\r\r\ne");
  EXPECT_EQ(l.lines, (Items{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\ne\r\n");
  l.SetText("x\r\n\r\n");
  EXPECT_EQ(l.lines, (Items{"x", ""}));
  l.SetText(std::string("n\0ul\r\n", 6));
  ASSERT_EQ(l.Count(), 1u);
  EXPECT_EQ(l[0].size(), 4u);
}

// Saving truncates the target. The 70000 x's are replaced by ten bytes, and 5000 lines of 25
// characters plus CRLF give 27 bytes each. A missing file on load and a missing folder on save
// both throw runtime_error.
TEST(LineList, LoadAndSaveRoundTripAndReportMissingFile) {
  testutil::ScratchDir dir;
  testutil::WriteFile(dir.File("m.txt"), "one\ntwo\r\n");
  TMyStringList l;
  l.LoadFromFile(dir.File("m.txt"));
  l.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(testutil::ReadFile(dir.File("out.txt")), "one\r\ntwo\r\n");
  EXPECT_THROW(l.LoadFromFile(dir.File("missing.txt")), std::runtime_error);
  // Saving over a longer and over a shorter file leaves exactly the new text.
  testutil::WriteFile(dir.File("long.txt"), std::string(70000, 'x'));
  l.SaveToFile(dir.File("long.txt"));
  EXPECT_EQ(testutil::ReadFile(dir.File("long.txt")), "one\r\ntwo\r\n");
  l.lines.assign(5000, "a longer line than before");
  l.SaveToFile(dir.File("long.txt"));
  EXPECT_EQ(testutil::ReadFile(dir.File("long.txt")).size(), 5000u * 27);
  EXPECT_THROW(l.SaveToFile(dir.File("no-such-dir/x.txt")), std::runtime_error);
}

// Lines starting with a blank, tab, quote, colon or equals sign are joined to the header, and i is
// left at the first line not joined. The empty line stops "To:" before " body", and the list's
// last line is never joined.
TEST(HeaderUnfolding, JoinsContinuationsButNeverTheLastLineOrPastAnEmptyLine) {
  const Items lines = {"Subject: one", "\t two ", "\"three\"", ":four",   "=five",     "To: x",
                       " cont",        "",        " body",     "Last: y", " notjoined"};
  size_t i = 0;
  EXPECT_EQ(UnfoldHeader(lines, i), "Subject: one two \"three\" :four =five");
  EXPECT_EQ(i, 5u);
  EXPECT_EQ(UnfoldHeader(lines, i), "To: x cont");
  EXPECT_EQ(i, 7u);
  i = 9;
  EXPECT_EQ(UnfoldHeader(lines, i), "Last: y");
  EXPECT_EQ(i, 10u);
}

}  // namespace
}  // namespace chaffguard
