/*
 * Tests the external sort and its run-file naming apart from the program: TempNamer's number
 * sequence and the paths it builds, SortRecords against std::stable_sort on generated alias files,
 * its failures, and RunFile's exclusive creation. Each sort case writes a header, records and a
 * short trailing tail to one file, sorts it in place through the FILE*, and compares the whole
 * file with StableSorted of the input. A fresh TempNamer always starts the same sequence, so
 * PlantFiles and reference namers can predict which names a sort will draw. Run files go to a
 * folder of their own, so an empty folder afterwards shows none were left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/alias.h"
#include "extsort/extsort.h"
#include "platform/run_file.h"
#include "testutil.h"

namespace {

using testutil::ScratchDir;

TEST(TempNamer, DrawsTheRuntimeSequenceFromSeedOne) {
  extsort::TempNamer n;
  // These values are checked in order, so any change to the generator or its seed changes every
  // run-file name the program uses.
  const int want[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int w : want) EXPECT_EQ(n.Next(), w);
}

// A separator is added only when the folder is non-empty and does not already end in '/', '\\' or
// ':'. The name is the first two numbers in hex: 41 is 0029 and 18467 is 4823, giving
// 00294823.$$$. The 300-character folder checks that long folders are kept whole.
TEST(TempNamer, NamesJoinTheFolderAndASeparatorHoweverLongTheFolder) {
  const char sep = extsort::DirSeparator();
  struct Case {
    std::string dir, want;
  } cases[] = {
      {"tmp", std::string("tmp") + sep + "00294823.$$$"},
      {"tmp/", "tmp/00294823.$$$"},
      {"tmp\\", "tmp\\00294823.$$$"},
      {"C:", "C:00294823.$$$"},
      {"", "00294823.$$$"},
      {std::string(300, 'd'), std::string(300, 'd') + sep + "00294823.$$$"},
  };
  for (const auto& c : cases) {
    extsort::TempNamer n;
    EXPECT_EQ(n.NextPath(c.dir), c.want);
    // Both paths share the same folder prefix, so the last 12 characters are the second name: 6334
    // is 18be and 26500 is 6784.
    EXPECT_EQ(n.NextPath(c.dir).substr(c.want.size() - 12), "18be6784.$$$")
        << "the next two numbers";
  }
}

// Creates files at the first `n` run-file names in `dir`, each holding its
// own name; returns their paths.
std::vector<std::string> PlantFiles(const std::string& dir, int n) {
  // A fresh namer, so these are the very names a sort with its own fresh namer would try first.
  extsort::TempNamer namer;
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) {
    paths.push_back(namer.NextPath(dir));
    testutil::WriteFile(paths.back(), "someone else's " + paths.back());
  }
  return paths;
}

// An alias file with `n` records whose aliases repeat a lot (in mixed case),
// each record's target holding its input position.
std::string MakeAliasFile(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string file(addrmap::kHeaderLen, '\0');
  std::memcpy(file.data(), addrmap::kHeaderText.data(), addrmap::kHeaderText.size());
  // The list mixes case, includes an empty alias and '[' and '_', so the comparison's ordering and
  // its ties are both exercised.
  const char* names[] = {"alice", "Bob", "bob", "carl_x", "aZb", "a_b", "", "zed", "ZED", "[x"};
  unsigned char rec[addrmap::kRecordLen];
  for (std::size_t i = 0; i < n; ++i) {
    std::string alias = names[rng() % 10];
    // About one record in three gets a number from 0 to 49, so aliases repeat often but not
    // always.
    if (rng() % 3 == 0) alias += std::to_string(rng() % 50);
    // The target is the input position, which makes any loss of stability visible in the output
    // bytes.
    addrmap::BuildRecord(alias, std::to_string(i), rec);
    file.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  return file;
}

// What the sort must produce: a stable sort of the records by CompareAliases.
std::string StableSorted(const std::string& file) {
  // Floor division leaves any partial trailing bytes out of the record count; they are appended
  // unchanged at the end.
  const std::size_t n = (file.size() - addrmap::kHeaderLen) / addrmap::kRecordLen;
  std::vector<std::string> recs;
  for (std::size_t i = 0; i < n; ++i)
    recs.push_back(file.substr(addrmap::kHeaderLen + i * addrmap::kRecordLen, addrmap::kRecordLen));
  std::stable_sort(recs.begin(), recs.end(), [](const std::string& a, const std::string& b) {
    return addrmap::CompareAliases(reinterpret_cast<const unsigned char*>(a.data()),
                                   reinterpret_cast<const unsigned char*>(b.data())) < 0;
  });
  std::string out = file.substr(0, addrmap::kHeaderLen);
  for (const auto& r : recs) out += r;
  return out + file.substr(addrmap::kHeaderLen + n * addrmap::kRecordLen);
}

// One sort scenario and the number of run files it is expected to create.
struct SortCase {
  std::size_t records;
  std::size_t max_open;  // 0: the system's limit
  // SIZE_MAX means no allocation limit.
  std::size_t fail_alloc_above;
  int runs;  // run files made while cutting runs
};

TEST(SortRecords, EqualsStableSortAndLeavesNoRunFiles) {
  // The cases straddle the point where a run file is first needed: 180 against 181 records with no
  // allocation limit, and 89 against 90 with a 40000-byte limit. Small max_open values force
  // merges in several passes.
  const SortCase cases[] = {
      {0, 0, SIZE_MAX, 0},   {1, 0, SIZE_MAX, 0},   {180, 0, SIZE_MAX, 0},   {181, 0, SIZE_MAX, 1},
      {400, 0, SIZE_MAX, 3}, {400, 2, SIZE_MAX, 3}, {2000, 3, SIZE_MAX, 12}, {2000, 0, 40000, 23},
      {2000, 2, 20000, 46},  {89, 0, 40000, 0},     {90, 0, 40000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, max_open " << c.max_open
                                    << ", alloc limit " << c.fail_alloc_above);
    ScratchDir tmp;
    const std::string path = tmp.File("aliases.bin");
    // The seed depends on both fields, so cases of the same size still get different data. The
    // "tail" checks that bytes after the last whole record survive the sort.
    const std::string input =
        MakeAliasFile(c.records, static_cast<unsigned>(c.records + c.max_open)) + "tail";
    testutil::WriteFile(path, input);

    extsort::SortParams p;
    p.header_len = addrmap::kHeaderLen;
    p.record_len = addrmap::kRecordLen;
    p.compare = addrmap::CompareAliases;
    // Only even record counts get a prefix key, so the sort is tested both with and without one.
    if (c.records % 2 == 0) p.prefix_key = addrmap::AliasPrefixKey;
    const std::string tdir = (tmp.Path() / "runs").string();
    std::filesystem::create_directory(tdir);
    p.temp_dir = tdir.c_str();
    p.max_open_runs = c.max_open;
    p.fail_alloc_above = c.fail_alloc_above;
    p.merge_budget = 4096;  // a few records per run buffer: exercises refills
    extsort::TempNamer namer;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // The sort rewrites the file through this handle, which must be open for reading and writing.
    EXPECT_TRUE(extsort::SortRecords(f, p, &namer));
    std::fclose(f);
    EXPECT_EQ(testutil::ReadFile(path), StableSorted(input));
    // Shows that every run file, including intermediate merge files, was removed.
    EXPECT_TRUE(std::filesystem::is_empty(tdir));

    // Each run file drew two numbers; intermediate merge files draw more.
    extsort::TempNamer reference;
    // After the sort, the namer should be exactly 2 * runs draws in. Comparing its next value with
    // the reference therefore checks how many run files were made.
    for (int i = 0; i < 2 * c.runs; ++i) reference.Next();
    // Checked only with the system's limit. Under a small limit, intermediate merges draw extra
    // names that the runs count does not include.
    if (c.max_open == 0) {
      EXPECT_EQ(namer.Next(), reference.Next()) << "run files made";
    }
  }
}

TEST(SortRecords, FailsCleanlyWithoutWorkBufferOrTempDir) {
  ScratchDir tmp;
  const std::string path = tmp.File("aliases.bin");
  const std::string input = MakeAliasFile(500, 7);
  extsort::SortParams p;
  p.header_len = addrmap::kHeaderLen;
  p.record_len = addrmap::kRecordLen;
  p.compare = addrmap::CompareAliases;
  std::string missing = (tmp.Path() / "nd").string();
  // This folder does not exist, so creating the first run file fails at once.
  p.temp_dir = missing.c_str();

  // Messages go to a separate folder so they do not show up in the listing of tmp at the end.
  ScratchDir out_dir;
  std::string messages_path = out_dir.File("messages");
  std::FILE* messages = std::fopen(messages_path.c_str(), "wb");
  p.messages = messages;

  testutil::WriteFile(path, input);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  // No namer is passed. The expected message still names the first name of the sequence.
  EXPECT_FALSE(extsort::SortRecords(f, p));
  std::fclose(f);
  std::fclose(messages);
  const std::string text = testutil::ReadFile(messages_path);
  // The message gives the full path of the run file that could not be created, followed by the
  // system's reason.
  const std::string first = "\naddrmap: Failed creating subfile '" + missing +
                            extsort::DirSeparator() + "00294823.$$$'\nReason: ";
  EXPECT_EQ(text.substr(0, first.size()), first);
  EXPECT_GT(text.size(), first.size() + 1) << "the reason is given";
  EXPECT_EQ(testutil::ReadFile(path), input) << "nothing sorted, nothing lost";

  // Below 8193 bytes there is no work buffer at all.
  const std::string tdir = tmp.Path().string();
  p.temp_dir = tdir.c_str();
  // With the limit set here, the sort must fail before it makes any run file. That is why tmp, now
  // used as temp_dir, should hold only the input afterwards.
  p.fail_alloc_above = 8192;
  messages = std::fopen(messages_path.c_str(), "wb");
  p.messages = messages;
  f = std::fopen(path.c_str(), "r+b");
  EXPECT_FALSE(extsort::SortRecords(f, p));
  std::fclose(f);
  std::fclose(messages);
  EXPECT_EQ(testutil::ReadFile(messages_path),
            "\naddrmap: Failed allocating the sort buffer\nReason: not enough memory\n");
  EXPECT_EQ(tmp.List(), std::vector<std::string>{"aliases.bin"});
}

// Another process's run files, stray files: whatever holds a name is
// passed over and never opened, and the sort goes on with the next names.
TEST(SortRecords, PassesOverTakenNamesAndLeavesTheirFilesAsTheyWere) {
  // Both one taken name and many taken names in a row must be skipped.
  for (int planted : {1, 25}) {
    SCOPED_TRACE(testing::Message() << planted << " names taken");
    ScratchDir tmp, runs;
    const std::string path = tmp.File("aliases.bin");
    const std::string input = MakeAliasFile(1000, 3);
    testutil::WriteFile(path, input);
    const std::vector<std::string> others = PlantFiles(runs.Str(), planted);
    extsort::SortParams p;
    p.header_len = addrmap::kHeaderLen;
    p.record_len = addrmap::kRecordLen;
    p.compare = addrmap::CompareAliases;
    const std::string dir = runs.Str();
    p.temp_dir = dir.c_str();
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // With 1000 records the sort needs run files, so it meets the planted names first and has to
    // pass over them.
    EXPECT_TRUE(extsort::SortRecords(f, p));
    std::fclose(f);
    EXPECT_EQ(testutil::ReadFile(path), StableSorted(input));
    // Each planted file still holds its own name, which shows it was never opened for writing.
    for (const auto& o : others) EXPECT_EQ(testutil::ReadFile(o), "someone else's " + o);
    EXPECT_EQ(runs.List().size(), others.size()) << "only the planted files are left";
  }
}

// CreateNew refuses any existing path rather than opening it, can be called again on the same
// object after Close, and reports kFailed, with a reason in LastError, when the folder is missing.
TEST(RunFile, CreatesOnlyNewFiles) {
  ScratchDir dir;
  testutil::WriteFile(dir.File("taken"), "kept");
  extsort::RunFile f;
  EXPECT_EQ(f.CreateNew(dir.File("taken")), extsort::RunFile::CreateResult::kTaken);
  EXPECT_EQ(f.CreateNew(dir.File("sub")), extsort::RunFile::CreateResult::kCreated);
  EXPECT_TRUE(f.Write("abc", 3));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(f.CreateNew(dir.File("sub")), extsort::RunFile::CreateResult::kTaken);
  EXPECT_EQ(f.CreateNew(dir.File("no-dir") + "/x"), extsort::RunFile::CreateResult::kFailed);
  EXPECT_FALSE(extsort::RunFile::LastError().empty());
  EXPECT_EQ(testutil::ReadFile(dir.File("taken")), "kept");
  EXPECT_EQ(testutil::ReadFile(dir.File("sub")), "abc");
}

}  // namespace
