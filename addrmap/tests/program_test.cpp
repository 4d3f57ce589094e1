/*
 * Runs addrmap::Run in-process on source files written to scratch folders, then checks the exact
 * exit status, the captured console text and the bytes of the alias file. Header and Record build
 * the expected alias files independently, so the tests pin down how source lines are parsed, the
 * case-insensitive stable order and the fixed record layout. TempEnv sets TMP and TEMP for each
 * test, because from 181 records on the sort needs run files there. Several tests then check that
 * the source, any old alias file and files already under run-file names keep their bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/alias.h"
#include "extsort/extsort.h"
#include "run_file_names.h"
#include "testutil.h"

namespace {

using addrmap_test::FirstRunFileNames;

using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

const char kBanner[] =
    "\nCorvane Mail Transport System,\n"
    "Alias compiler of the Ostrel distribution.\n"
    "addrmap - create alias file for Corvane, v1.03 (Win32).\n\n";

struct Result {
  int status;
  std::string output;
};

// Runs the program with `args` (after the program name), its output captured.
Result RunAddrmap(const ScratchDir& dir, std::vector<std::string> args) {
  // The args are taken by value, so the c_str pointers stay valid for the whole Run call.
  std::vector<const char*> argv{"addrmap"};
  for (auto& a : args) argv.push_back(a.c_str());
  const std::string out_path = dir.File("stdout.txt");
  std::FILE* out = std::fopen(out_path.c_str(), "wb");
  int status = addrmap::Run(static_cast<int>(argv.size()), argv.data(), out);
  std::fclose(out);
  std::string text = ReadFile(out_path);
  // The captured output is removed so that listings of dir show only the files the program made.
  std::remove(out_path.c_str());
  return {status, text};
}

bool StartsWith(const std::string& s, const std::string& head) {
  return s.compare(0, head.size(), head) == 0;
}

std::string Header() {
  std::string h(addrmap::kHeaderText);
  h.resize(addrmap::kHeaderLen, '\0');
  return h;
}

// Each field is cut to 179 characters, which leaves at least one zero byte before the target field
// at offset 180 and at the record's end. For example, alias200 is stored as 179 'q's.
std::string Record(const std::string& alias, const std::string& target) {
  std::string r(addrmap::kRecordLen, '\0');
  r.replace(0, std::min<std::size_t>(alias.size(), 179), alias.substr(0, 179));
  r.replace(180, std::min<std::size_t>(target.size(), 179), target.substr(0, 179));
  return r;
}

// TMP is set to dir so runs do not depend on the host's temporary folder.
TEST(Addrmap, CompilesSortsAndReportsMalformedLinesByNumber) {
  ScratchDir dir;
  testutil::TempEnv env(dir.Path().string(), std::nullopt);
  const std::string alias200(200, 'q');
  WriteFile(dir.File("aliases.txt"),
            "; the list\r\n"
            "Bob == bob@example.com\n"
            "\n"
            "alice==alice@example.com\r\n"
            " ;not a comment\n"
            "   \t\n"
            "Carl_x == carl\n"
            "postmaster == admin\n"
            "a==b==c\n"
            "==nobody\n"
            "BOB == second bob\n" +
                alias200 + " == long\n" + "no separator\n" + " \t== x\n" + "nobody == \t\n" +
                "==\n");
  Result r = RunAddrmap(dir, {dir.File("aliases.txt"), dir.File("aliases.bin")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string(kBanner) +
                          "Line 5 is malformed - ignored.\n"
                          "Line 6 is malformed - ignored.\n"
                          "Line 10 has an empty alias - ignored.\n"
                          "Line 13 is malformed - ignored.\n"
                          "Line 14 has an empty alias - ignored.\n"
                          "Line 15 has an empty target - ignored.\n"
                          "Line 16 has an empty alias - ignored.\n");
  EXPECT_EQ(ReadFile(dir.File("aliases.bin")),
            Header() + Record("a", "b==c") + Record("alice", "alice@example.com") +
                Record("Bob", "bob@example.com") + Record("BOB", "second bob") +
                Record("Carl_x", "carl") + Record("postmaster", "admin") +
                Record(alias200, "long"));
}

// A line is read in pieces of at most 511 characters, and every piece is parsed under the same
// line number.
TEST(Addrmap, ContinuesLinesLongerThan511CharactersAsTheNextLineUnderTheSameNumber) {
  ScratchDir dir;
  WriteFile(dir.File("in.txt"), "x==1\r\n" + std::string(600, 'k') + "==v\r\ny==2\n" +
                                    std::string(1100, 'm') + "\nbad\n" + std::string(511, 'n') +
                                    "\nbad too\n");
  Result r = RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")});
  EXPECT_EQ(r.output, std::string(kBanner) +
                          "Line 2 is malformed - ignored.\n"
                          "Line 4 is malformed - ignored.\n"
                          "Line 4 is malformed - ignored.\n"
                          "Line 4 is malformed - ignored.\n"
                          "Line 5 is malformed - ignored.\n"
                          "Line 6 is malformed - ignored.\n"
                          "Line 7 is malformed - ignored.\n");
  EXPECT_EQ(ReadFile(dir.File("out.bin")),
            Header() + Record(std::string(89, 'k'), "v") + Record("x", "1") + Record("y", "2"));
}

TEST(Addrmap, EmptyOrCommentOnlySourceGivesTheHeaderOnly) {
  // ';', '#' and '*' all start a comment line.
  for (const char* source : {"", "; only\n#comments\n\n* here\n"}) {
    ScratchDir dir;
    WriteFile(dir.File("in.txt"), source);
    Result r = RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    EXPECT_EQ(ReadFile(dir.File("out.bin")), Header());
  }
}

TEST(Addrmap, ExitStatusAndMessagesForUsageAndUnopenableFiles) {
  ScratchDir dir;
  WriteFile(dir.File("in.txt"), "a==b\n");
  Result usage = RunAddrmap(dir, {dir.File("in.txt")});
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(
      usage.output,
      std::string(kBanner) +
          "Usage: addrmap <source_file_name> <alias_file_name>\n"
          "Exit status: 0 done, 1 usage, 2 a file cannot be opened or used, 3 the alias file\n"
          "could not be written or sorted (an alias file already there is left as it was).\n");

  // Both open failures give status 2 and start with the system's reason. The final listing shows
  // that no output file, or anything else, was created.
  const std::string missing = dir.File("missing.txt");
  Result no_source = RunAddrmap(dir, {missing, dir.File("out.bin")});
  EXPECT_EQ(no_source.status, 2);
  EXPECT_TRUE(StartsWith(no_source.output, std::string(kBanner) + "Error opening source file '" +
                                               missing + "'.\nReason: "))
      << no_source.output;

  const std::string bad_out = dir.File("no-dir") + "/out.bin";
  Result no_output = RunAddrmap(dir, {dir.File("in.txt"), bad_out});
  EXPECT_EQ(no_output.status, 2);
  EXPECT_TRUE(StartsWith(no_output.output, std::string(kBanner) + "Error opening output file '" +
                                               bad_out + "'.\nReason: "))
      << no_output.output;
  EXPECT_EQ(dir.List(), std::vector<std::string>{"in.txt"});
}

// The source as alias file, under its own name or another one, and folders
// where files belong: refused before anything is written.
TEST(Addrmap, RefusesTheSourceAsAliasFileAndFoldersWhereFilesBelong) {
  ScratchDir dir;
  const std::string text = "a == b\n";
  const std::string src = dir.File("s.txt");
  WriteFile(src, text);
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_hard_link(src, dir.File("hard.txt"));
  // %1 and %2 stand for the source and output arguments as given. They are replaced in each case
  // below.
  const std::string same =
      "Error: the source file '%1' and the alias file '%2' are the same file.\n";
  struct Case {
    std::string source, output, message;
  } cases[] = {
      {src, src, same},
      {src, (dir.Path() / "." / "s.txt").string(), same},
      {src, (dir.Path() / "folder" / ".." / "s.txt").string(), same},
      {src, dir.File("hard.txt"), same},
      {dir.File("hard.txt"), src, same},
      {dir.File("folder"), dir.File("out.bin"),
       "Error opening source file '%1'.\nReason: it is a folder, not a file\n"},
      {src, dir.File("folder"),
       "Error opening output file '%2'.\nReason: it is a folder, not a file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.output);
    Result r = RunAddrmap(dir, {c.source, c.output});
    EXPECT_EQ(r.status, 2);
    std::string want = c.message;
    for (auto [mark, name] : {std::pair{"%1", c.source}, std::pair{"%2", c.output}}) {
      if (auto at = want.find(mark); at != std::string::npos) want.replace(at, 2, name);
    }
    EXPECT_EQ(r.output, kBanner + want);
    EXPECT_TRUE(ReadFile(src) == text) << "the source was written";
    // Nothing is created or removed, not even inside the folder used as a path.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"folder", "hard.txt", "s.txt"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
  }
}

// A source of `n` distinct valid lines, in reverse order.
std::string Lines(int n) {
  std::string s;
  for (int i = n; i > 0; --i) s += "user" + std::to_string(100000 + i) + " == t\n";
  return s;
}

// From 181 records on the sort needs run files in TMP. A TMP that cannot
// hold them fails the run with exit status 3 and the reason, and the alias
// file that was there before stays as it was; a long TMP path works.
TEST(Addrmap, RunFilesNeedAUsableTemporaryDirectoryFrom181RecordsOn) {
  ScratchDir dir;
  const std::string missing_tmp = dir.File("no-tmp");
  const std::string long_tmp = dir.File(std::string(70, 'L'));
  std::filesystem::create_directory(long_tmp);
  const std::string old_alias_file = "the alias file of yesterday";
  // The separator is taken from how the scratch path itself is written.
  const std::string sep = missing_tmp.find('\\') != std::string::npos ? "\\" : "/";
  const std::string failed =
      "\naddrmap: Failed creating subfile '" + missing_tmp + sep + "00294823.$$$'\nReason: ";
  struct Case {
    int lines;
    std::string tmp;
    int status;
  } cases[] = {
      {180, missing_tmp, 0}, {181, dir.Path().string(), 0}, {181, missing_tmp, 3},
      {400, long_tmp, 0},    {2000, long_tmp, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, TMP=" << c.tmp);
    testutil::TempEnv env(c.tmp, std::nullopt);
    WriteFile(dir.File("in.txt"), Lines(c.lines));
    WriteFile(dir.File("out.bin"), old_alias_file);
    Result r = RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")});
    EXPECT_EQ(r.status, c.status);
    std::string out = ReadFile(dir.File("out.bin"));
    if (c.status == 0) {
      EXPECT_EQ(r.output, kBanner);
      ASSERT_EQ(out.size(), addrmap::kHeaderLen + c.lines * addrmap::kRecordLen);
      EXPECT_EQ(out.substr(addrmap::kHeaderLen, 10), "user100001");
    } else {
      EXPECT_TRUE(StartsWith(r.output, kBanner + failed)) << r.output;
      EXPECT_TRUE(testutil::EndsWith(r.output, "\nError sorting output file.\nThe alias file '" +
                                                   dir.File("out.bin") + "' was not changed.\n"))
          << r.output;
      EXPECT_TRUE(out == old_alias_file) << "the old alias file was changed";
    }
    // The old alias file stays and no temporary or half-written file remains beside it. Listings
    // are compared in sorted order, so the 'L' folder comes first.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{std::string(70, 'L'), "in.txt", "out.bin"}));
    EXPECT_TRUE(std::filesystem::is_empty(long_tmp));
  }
}

// Files that hold run-file names in a shared TMP (another run's, or strays)
// are passed over and never opened: they keep their bytes, the run its
// records.
TEST(Addrmap, LeavesFilesUnderRunFileNamesInTmpAsTheyWere) {
  for (int planted : {3, 30}) {
    SCOPED_TRACE(testing::Message() << planted << " names taken");
    ScratchDir dir, tmp;
    testutil::TempEnv env(tmp.Str(), std::nullopt);
    // These are the names the program tries first, so a fresh run has to pass over every one of
    // them.
    const std::vector<std::string> names = FirstRunFileNames(planted);
    for (const auto& n : names) WriteFile(tmp.File(n), "not yours: " + n);
    WriteFile(dir.File("in.txt"), Lines(2000));
    Result r = RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner);
    const std::string out = ReadFile(dir.File("out.bin"));
    ASSERT_EQ(out.size(), addrmap::kHeaderLen + 2000 * addrmap::kRecordLen);
    // Every record must be in place, not just the first, so no record was lost to a taken name.
    for (int i = 1; i <= 2000; ++i)
      ASSERT_EQ(out.substr(addrmap::kHeaderLen + (i - 1) * addrmap::kRecordLen, 10),
                "user" + std::to_string(100000 + i));
    for (const auto& n : names)
      EXPECT_TRUE(ReadFile(tmp.File(n)) == "not yours: " + n) << n << " was written";
    EXPECT_EQ(tmp.List().size(), names.size());
  }
}

// TempEnv's first argument is TMP and its second is TEMP. 200 lines need run files, so the folder
// actually used decides the outcome.
TEST(Addrmap, TmpWinsOverTempAndTempIsUsedWithoutTmp) {
  ScratchDir dir, other;
  WriteFile(dir.File("in.txt"), Lines(200));
  const std::string missing = other.File("missing");
  {
    testutil::TempEnv env(dir.Path().string(), missing);
    EXPECT_EQ(RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")}).output, kBanner);
  }
  {
    testutil::TempEnv env(std::nullopt, missing);
    // Without TMP the missing TEMP folder is used, and its path appears in the failure message.
    EXPECT_NE(RunAddrmap(dir, {dir.File("in.txt"), dir.File("out.bin")}).output.find(missing),
              std::string::npos);
  }
}

}  // namespace
