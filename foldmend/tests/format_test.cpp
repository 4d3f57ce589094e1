/*
 * Unit tests for the folder format helpers and the command support code. They cover date fields,
 * names derived from a master path, the record ID field, wildcard matching, the status kept by
 * Output, ID drawing, temporary-directory lookup and case-blind file operations. Each test builds
 * its inputs, calls one helper and compares exact strings or numbers. Only the last test touches
 * the disk, through a scratch directory.
 */
#include <gtest/gtest.h>

#include "command/context.h"
#include "folder/format.h"
#include "parser/header_values.h"
#include "files/winfs.h"

using namespace foldmend;

// The key counts every month as 31 days and adds the stated day in full. For 7 Mar 2011 09:05
// +0100 that is 21*535680 + 2*44640 + 7*1440 + 545 - 60 = 11349125. A +0000 zone reports 1 and
// adds nothing to the key.
TEST(DateFields, StatedDateGivesTextZoneAndKey) {
  struct Case {
    const char* value;
    const char* text;
    int zone_minutes;
    std::int32_t key;
  } cases[] = {
      {"Mon, 7 Mar 2011 09:05:00 +0100", "7 Mar 11 9:05", -60, 11349125},
      {"Tue, 1 Feb 2005 23:59 +0000", "1 Feb 5 23:59", 1,
       (105 - 90) * 535680 + 44640 + 1440 + 23 * 60 + 59},
      {"1 Feb 2005 10:00", "1 Feb 5 10:00", 1, (105 - 90) * 535680 + 44640 + 1440 + 600},
      {"Fri, 3 Jan 97 08:00:00 -0500", "3 Jan 97 8:00", 300,
       (97 - 90) * 535680 + 3 * 1440 + 480 + 300},
      {"Sat, 4 Jan 1997 08:00:00 EST", "4 Jan 97 8:00", 300,
       (97 - 90) * 535680 + 4 * 1440 + 480 + 300},
  };
  for (const auto& c : cases) {
    StatedDate d = ParseDate(c.value);
    EXPECT_EQ(DateText(d), c.text) << c.value;
    EXPECT_EQ(ZoneMinutes(d), c.zone_minutes) << c.value;
    EXPECT_EQ(DateKey(d), c.key) << c.value;
  }
}

// A default StatedDate still reports zone 1 and yields a fixed negative key rather than zero.
TEST(DateFields, NoDateGivesEmptyTextAndTheZeroKey) {
  StatedDate none;
  EXPECT_EQ(DateText(none), "");
  EXPECT_EQ(ZoneMinutes(none), 1);
  EXPECT_EQ(DateKey(none), -48255840);
}

// Only a dot after the last separator starts an extension, so "MAIL.D" gets ".VTI" appended.
// WithMasterExtension leaves any existing extension alone.
TEST(Names, DerivedFromTheMasterName) {
  EXPECT_EQ(IndexName("C:\\MAIL\\IN.VTM"), "C:\\MAIL\\IN.VTI");
  EXPECT_EQ(IndexName("C:\\MAIL.D\\IN"), "C:\\MAIL.D\\IN.VTI");
  EXPECT_EQ(UidMapName("D:IN.vtm"), "D:IN.VNM");
  EXPECT_EQ(BackupName("a/IN.VTM"), "a/IN.VTM.old");
  EXPECT_EQ(WithMasterExtension("x/y.z/IN"), "x/y.z/IN.VTM");
  EXPECT_EQ(WithMasterExtension("x/IN.abc"), "x/IN.abc");
  EXPECT_EQ(NamePart("C:IN.VTM"), "IN.VTM");
  EXPECT_EQ(DirPart("a\\b/c:IN.VTM"), "a\\b/c:");
}

// The ID field keeps at most thirteen characters, and b[23] is the byte after them.
TEST(Record, IdFieldHoldsThirteenCharactersAndZeroPadding) {
  Record r;
  r.SetId("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(r.Id(), "ABCDEFGHIJKLM");
  EXPECT_EQ(r.b[23], 0);
  r.b[23] = 'Z';  // a field without its NUL is read to its end only
  EXPECT_EQ(r.Id(), std::string("ABCDEFGHIJKLM") + "Z");
}

// Matching ignores case. "?" stands for exactly one character, and "*.*" also matches a name with
// no dot.
TEST(WildcardRule, MatchesLikeWindows) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.VTM", "inbox.vtm", true},
      {"*.VTM", "inbox.vti", false},
      {"*.*", "README", true},
      {"A*.*", "ABC", true},
      {"A*.*", "BC", false},
      {"?.VTM", "ab.VTM", false},
      {"IN?OX.VTM", "inbox.VTM", true},
      {"*.VTM", "X.VTM.cmp", false},
      {"*", "", true},
      {"MAILBOX*.LCK", "mailbox1.lck", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Status takes the number after a leading '#', and lines without one leave it unchanged.
TEST(Output, StatusNumberFollowsTheHash) {
  Output out;
  std::string seen;
  out.SetSink([&](int, const std::string& t) { seen += t; });
  out.Emit(0, "#%03d %s\r\n", 17, "x");
  EXPECT_EQ(out.Status(), 17);
  out.Emit(0, "plain line\r\n");
  EXPECT_EQ(out.Status(), 17);
  out.Emit(0, "#51 - error\r\n");
  EXPECT_EQ(out.Status(), 51);
  EXPECT_EQ(seen, "#017 x\r\nplain line\r\n#51 - error\r\n");
  // One Emit writes at most 1023 characters, so the 3000-character text adds 1023 to the 8 + 12 +
  // 13 already seen.
  std::string big(3000, 'a');
  out.Emit(0, "%s", big.c_str());
  EXPECT_EQ(seen.size(), 8u + 12u + 13u + 1023u);
}

// Draw8 advances the counter it is given by eight.
TEST(Ids, DrawnFromTheAlphabetWithTheirOwnCounter) {
  Context a, b;
  a.rng.Seed(5);
  b.rng.Seed(5);
  std::string x = a.Draw8(a.fix_counter);
  EXPECT_EQ(a.fix_counter, 8u);
  // The same draws with a counter that starts 8 further on.
  b.other_counter = 0;
  Random r(5);
  std::string expect;
  for (unsigned n = 0; n < 8; ++n) expect += kIdAlphabet[(r.Next() + n) % 36];
  EXPECT_EQ(x, expect);
  EXPECT_EQ(b.Draw8(b.other_counter), expect);
}

// Leading spaces and a trailing separator are dropped, except after a drive root. TEMP wins over
// TMP, which wins over the third variable. With none set the result is empty.
TEST(TempDir, FromTempThenTmpThenBtmp) {
  auto env = [](const char* t, const char* tmp, const char* b) {
    return [=](const char* n) -> const char* {
      std::string s(n);
      return s == "TEMP" ? t : s == "TMP" ? tmp : b;
    };
  };
  EXPECT_EQ(TempDir(env("  C:\\TEMP\\", "x", "y")), "C:\\TEMP");
  EXPECT_EQ(TempDir(env(nullptr, "C:\\", "y")), "C:\\");
  EXPECT_EQ(TempDir(env(nullptr, nullptr, "/tmp/")), "/tmp");
  EXPECT_EQ(TempDir(env(nullptr, nullptr, nullptr)), "");
}

#include "platform/fileio.h"
#include "fixture.h"
#include "testutil.h"

// Lookups, opens, renames and removals find the file whatever the case of its name.
TEST(FileNames, CompareWithoutRegardToCase) {
  testutil::ScratchDir dir;
  foldmend_test::WriteAll(dir.File("inbox.vti"), "x");
  EXPECT_TRUE(FsIsFile(dir.File("INBOX.VTI")));
  File f;
  EXPECT_TRUE(f.Open(dir.File("Inbox.Vti"), "rb"));
  f.Close();
  foldmend_test::WriteAll(dir.File("other.vti"), "y");
  EXPECT_FALSE(FsRename(dir.File("INBOX.VTI"), dir.File("OTHER.VTI")));  // the target exists
  EXPECT_TRUE(FsRename(dir.File("Other.VTI"), dir.File("third.vti")));
  EXPECT_TRUE(FsRemove(dir.File("INBOX.vti")));
  EXPECT_FALSE(FsExists(dir.File("inbox.vti")));
}
