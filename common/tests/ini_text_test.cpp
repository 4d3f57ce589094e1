/*
 * IniText parses INI text and edits it in place, keeping every byte it does not change, and
 * IniRules changes how lines, headers, keys, comments and rewrites are read and written. Each test
 * builds an IniText from a string, with the default rules or with ones made by With. It then
 * checks Get, Has or Lines, or checks Text after Set, Replace or Delete. With the defaults,
 * sections and keys match without regard to case, values are trimmed, only the first matching
 * section counts, and new lines take the file's own line ending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ini_text.h"

namespace {

using common::IniText;

TEST(IniText, UnchangedTextIsKeptByteForByte) {
  // The cases mix CRLF, LF and lone CR endings, a last line with no ending, a leading byte-order
  // mark, and lines that are neither headers nor keys; all must come back unchanged.
  const std::string cases[] = {
      "",
      "[A]\r\nx=1\r\n",
      "; comment\n[A]\nx = 1 \n\n  junk line\n[B]\r\ny=2",
      "\xEF\xBB\xBF[A]\rk=v\r",
  };
  for (const auto& text : cases) {
    IniText ini(text);
    EXPECT_EQ(ini.Text(), text);
  }
}

TEST(IniText, SettingTheSameValueLeavesTheLineAlone) {
  IniText ini("[A]\r\nKey =  v  \r\n");
  // Section and key differ in case and the stored value has blanks around it. Set still writes
  // nothing, because the trimmed value already equals "v".
  ini.Set("a", "KEY", "v");
  EXPECT_EQ(ini.Text(), "[A]\r\nKey =  v  \r\n");
}

TEST(IniText, GetMatchesSectionAndKeyWithoutCaseAndTrimsBlanks) {
  IniText ini("[Common]\nEditor =  notepad.exe \n[Other]\nEditor=x\n");
  EXPECT_EQ(ini.Get("COMMON", "editor"), "notepad.exe");
  EXPECT_EQ(ini.Get("other", "Editor"), "x");
  EXPECT_FALSE(ini.Get("Common", "Browser"));
  EXPECT_FALSE(ini.Get("Missing", "Editor"));
}

TEST(IniText, ChangedValueIsReplacedInPlace) {
  IniText ini("[A]\nx=1\ny=2\n");
  ini.Set("A", "x", "9");
  EXPECT_EQ(ini.Text(), "[A]\nx=9\ny=2\n");
}

TEST(IniText, NewKeyGoesAfterTheLastLineOfItsSection) {
  IniText ini("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // The new key follows x=1 and comes before the blank line above [B], and it copies the CRLF
  // ending.
  ini.Set("A", "z", "3");
  EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

TEST(IniText, NewSectionGoesToTheEndWithTheFilesLineEnding) {
  // The last line has no ending, so it first gets the file's "\n". Empty text has no ending to
  // copy, so CRLF is used.
  IniText ini("[A]\nx=1");
  ini.Set("B", "y", "2");
  EXPECT_EQ(ini.Text(), "[A]\nx=1\n[B]\ny=2\n");
  IniText empty("");
  empty.Set("C", "k", "");
  EXPECT_EQ(empty.Text(), "[C]\r\nk=\r\n");
}

TEST(IniText, ValueMayContainEqualsSigns) {
  IniText ini("[A]\nx=a=b\n");
  EXPECT_EQ(ini.Get("A", "x"), "a=b");
}

TEST(IniText, ReplaceChangesOnlyAnExistingKey) {
  IniText ini("[A]\nx=1\n");
  // Replace adds nothing when the key or the section is missing.
  EXPECT_FALSE(ini.Replace("A", "y", "2"));
  EXPECT_FALSE(ini.Replace("B", "x", "2"));
  EXPECT_EQ(ini.Text(), "[A]\nx=1\n");
  EXPECT_TRUE(ini.Replace("a", "X", "2"));
  EXPECT_EQ(ini.Text(), "[A]\nx=2\n");
}

TEST(IniText, DeleteRemovesTheFirstMatchingKeysLine) {
  // Only A's first y line goes; B's y and both x lines stay.
  IniText ini("[A]\r\nx=1\r\ny=2\r\nx=3\r\n[B]\r\ny=4\r\n");
  EXPECT_TRUE(ini.Delete("a", "Y"));
  EXPECT_FALSE(ini.Delete("A", "z"));
  EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\nx=3\r\n[B]\r\ny=4\r\n");
  EXPECT_TRUE(ini.Has("B", "y"));
  EXPECT_FALSE(ini.Has("A", "y"));
}

TEST(IniText, LinesAreTheLinesWithoutTheirEndings) {
  // "\n\r" is an LF followed by a lone CR, and each ends a line, so an empty line lies between
  // them. The final "y" counts as a line though it has no ending.
  IniText ini("[A]\r\nx=1\n\ry");
  EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[A]", "x=1", "", "y"}));
}

// The rules a program may name instead of the defaults, one at a time.

common::IniRules With(void (*change)(common::IniRules&)) {
  // The rules start from the defaults and take one change, so each test differs from the defaults
  // in a single field.
  common::IniRules rules;
  change(rules);
  return rules;
}

TEST(IniRules, CrCrLfIsOneLineEndingWhenAsked) {
  const std::string text = "[A]\r\r\nx=1\r\r\n";
  // By default "\r\r\n" is a lone CR followed by a CRLF, so each of the two lines brings an extra
  // empty line: 4 in all.
  EXPECT_EQ(IniText(text).Lines().size(), 4u);
  IniText ini(text, With([](common::IniRules& r) {
                r.line_ends = common::IniRules::LineEnds::kAlsoCrCrLf;
              }));
  EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[A]", "x=1"}));
  EXPECT_EQ(ini.Text(), text);
}

TEST(IniRules, OnlyLfEndsALineWithTheCrsBeforeIt) {
  const std::string text = "[A]\r\r\nx=1\rk=2\n\r\r";
  IniText ini(text, With([](common::IniRules& r) {
                r.line_ends = common::IniRules::LineEnds::kLfAfterCrs;
              }));
  // Only LF ends a line, with the CRs before it counted as part of the ending. The CR inside
  // "x=1\rk=2" stays in the line, so k is no key.
  EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[A]", "x=1\rk=2", ""}));
  EXPECT_EQ(ini.Get("A", "x"), "1\rk=2");
  EXPECT_FALSE(ini.Get("A", "k"));
  EXPECT_EQ(ini.Text(), text);
}

TEST(IniRules, ControlBytesAreBlanksWhenAsked) {
  const std::string text = "\v[A]\f\n\x01x\t=\x02 1\x1f\n";
  // With the default rules these control bytes are not blanks, so the header and the key do not
  // match "A" and "x".
  EXPECT_FALSE(IniText(text).Get("A", "x"));
  IniText ini(text, With([](common::IniRules& r) {
                r.blanks = common::IniRules::Blanks::kControlsAndSpace;
              }));
  EXPECT_EQ(ini.Get("A", "x"), "1");
}

TEST(IniRules, HeadersMayBeOnlyLinesStartingWithABracket) {
  const auto rules =
      With([](common::IniRules& r) { r.headers = common::IniRules::Headers::kBracketFirst; });
  // With the defaults, "[G]x" is header G, a lone "[" starts no section (so m stays in G), and the
  // "[ G ]" section is not found by the name " G ".
  const std::string text = "[G]x\nk=1\n[\nm=2\n [G]\nn=3\n[ G ]\np=4\n";
  IniText normal(text);
  EXPECT_EQ(normal.Get("G", "k"), "1");
  EXPECT_EQ(normal.Get("G", "m"), "2");
  EXPECT_FALSE(normal.Get(" G ", "p"));
  IniText ini(text, rules);
  EXPECT_EQ(ini.Get("G", "k"), "1");
  EXPECT_FALSE(ini.Get("G", "m"));  // "[" starts a section of no name
  EXPECT_FALSE(ini.Get("G", "n"));  // " [G]" is no header
  EXPECT_FALSE(ini.Get("G", "p"));  // " G " is not "G"
  EXPECT_EQ(ini.Get(" G ", "p"), "4");
}

TEST(IniRules, AKeyMayBeTheStartOfTheLine) {
  const std::string text = "[A]\n key=1\nkeyboard = 2\n";
  // Under kLineStartsWithName, " key=1" does not match because it starts with a blank. "keyboard =
  // 2" does match, because it starts with "key" regardless of case.
  EXPECT_EQ(IniText(text).Get("A", "key"), "1");
  IniText ini(text, With([](common::IniRules& r) {
                r.keys = common::IniRules::Keys::kLineStartsWithName;
              }));
  EXPECT_EQ(ini.Get("A", "KEY"), "2");
}

TEST(IniRules, OnlyTheNamedBytesLeadComments) {
  const std::string text = "[A]\n#x=1\n[y=2\n;z=3\n";
  EXPECT_FALSE(IniText(text).Get("A", "#x"));
  // With ";" as the only comment lead, the "#x" and "[y" lines are read as keys.
  IniText ini(text, With([](common::IniRules& r) { r.comment_leads = ";"; }));
  EXPECT_EQ(ini.Get("A", "#x"), "1");
  EXPECT_EQ(ini.Get("A", "[y"), "2");
  EXPECT_FALSE(ini.Get("A", ";z"));
}

TEST(IniRules, AnEmptyKeyMayBeNoKey) {
  const std::string text = "[A]\n = 1\n";
  EXPECT_EQ(IniText(text).Get("A", ""), "1");
  IniText ini(text, With([](common::IniRules& r) { r.empty_key = false; }));
  EXPECT_FALSE(ini.Get("A", ""));
}

TEST(IniRules, BlanksAfterAValueMayBeKept) {
  IniText ini("[A]\nx= 1 \t\n", With([](common::IniRules& r) { r.trim_value_end = false; }));
  EXPECT_EQ(ini.Get("A", "x"), "1 \t");
}

TEST(IniRules, ARewriteMayKeepTheBlanksBeforeTheValue) {
  IniText normal("[A]\nx =  1\n");
  normal.Set("A", "x", "2");
  // The default rewrite keeps "x =" but drops the blanks between "=" and the old value;
  // kAfterValueBlanks keeps them.
  EXPECT_EQ(normal.Text(), "[A]\nx =2\n");
  IniText ini("[A]\nx =  1\n", With([](common::IniRules& r) {
                r.rewrite = common::IniRules::Rewrite::kAfterValueBlanks;
              }));
  ini.Set("A", "x", "2");
  EXPECT_EQ(ini.Text(), "[A]\nx =  2\n");
}

TEST(IniRules, ARewriteMayWriteTheWholeLine) {
  // kWholeLine rewrites the line even though the value is the same, and it spells the key as Set
  // was given it.
  IniText ini("[A]\nKey = v\n",
              With([](common::IniRules& r) { r.rewrite = common::IniRules::Rewrite::kWholeLine; }));
  ini.Set("A", "key", "v");
  EXPECT_EQ(ini.Text(), "[A]\nkey=v\n");
}

TEST(IniRules, AWrittenLineMayEndAtALineBreak) {
  const auto rules = With([](common::IniRules& r) { r.cut_at_line_break = true; });
  IniText normal("[A]\nx=1\n");
  // By default the value is written as given, so its CRLF creates a y=3 line. With the cut, each
  // value stops at its first CR or LF: "2", "4", and "" for "\r6".
  normal.Set("A", "x", "2\r\ny=3");
  EXPECT_EQ(normal.Text(), "[A]\nx=2\r\ny=3\n");
  IniText ini("[A]\nx=1\n", rules);
  ini.Set("A", "x", "2\r\ny=3");
  ini.Set("A", "z", "4\n5");
  ini.Set("B", "w", "\r6");
  EXPECT_EQ(ini.Text(), "[A]\nx=2\nz=4\n[B]\nw=\n");
}

TEST(IniRules, ANewSectionMayFollowABlankLine) {
  const auto rules = With([](common::IniRules& r) { r.blank_line_before_new_section = true; });
  IniText ini("[A]\nx=1", rules);
  ini.Set("B", "y", "2");
  EXPECT_EQ(ini.Text(), "[A]\nx=1\n\n[B]\ny=2\n");
  // A line of blanks that already ends the text counts as the blank line, so no second one is
  // added.
  IniText blank("[A]\nx=1\n \n", rules);
  blank.Set("B", "y", "2");
  EXPECT_EQ(blank.Text(), "[A]\nx=1\n \n[B]\ny=2\n");
}

TEST(IniRules, EveryMatchMayBeReadAndChanged) {
  // [g] is the same section as [G]. The defaults look only in the first G section, where there is
  // no k. With every_match, Get returns the first k found, and Replace changes both k lines in [g]
  // but not the one in [H].
  const std::string text = "[G]\nj=0\n[H]\nk=1\n[g]\nk=2\nk=3\n";
  IniText normal(text);
  EXPECT_FALSE(normal.Get("G", "k"));
  IniText ini(text, With([](common::IniRules& r) { r.every_match = true; }));
  EXPECT_EQ(ini.Get("G", "k"), "2");
  EXPECT_TRUE(ini.Replace("G", "k", "9"));
  EXPECT_EQ(ini.Text(), "[G]\nj=0\n[H]\nk=1\n[g]\nk=9\nk=9\n");
}

TEST(IniRules, EveryLineMayEndTheSameWay) {
  // Each ending, the lone CR included, becomes CRLF, and the unended last line gets one too.
  IniText ini("a\nb\rc", With([](common::IniRules& r) { r.every_line_end = "\r\n"; }));
  EXPECT_EQ(ini.Text(), "a\r\nb\r\nc\r\n");
}

}  // namespace
