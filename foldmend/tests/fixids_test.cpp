/*
 * Checks the repair of duplicate message IDs in a folder index. A seeded random test compares the
 * operation record by record with ReferenceFix, a plain all-pairs walk that draws from an
 * identically seeded generator. Fixed cases then pin down which record of a clashing pair is
 * renamed, that IDs differing only in letter case clash, the handling of empty, odd-sized and
 * missing indexes, wildcard matching, and the lines and status after failed reads and commits.
 * Records and SameId read the index back and compare IDs the way the reference needs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "ops/fixids.h"
#include "fixture.h"
#include "folder/format.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

std::vector<Record> Records(const std::string& index) {
  std::string b = ReadAll(index);
  // Integer division drops any trailing partial record.
  std::vector<Record> out(b.size() / kRecordSize);
  for (std::size_t i = 0; i < out.size(); ++i)
    std::memcpy(out[i].b.data(), &b[i * kRecordSize], kRecordSize);
  return out;
}

// Compares IDs ignoring ASCII letter case. tolower takes each byte as unsigned char, which keeps
// bytes above 127 in its valid range.
bool SameId(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The walk over all pairs, written plainly: the reference for the grouped one.
int ReferenceFix(Context& ctx, std::vector<Record>& recs) {
  int count = 0;
  auto make = [&](std::size_t r) {
    // Up to 30 draws. A candidate is rejected if it equals, ignoring case, any record's current
    // ID, the one being replaced included. After 30 rejections the whole walk returns -1.
    for (int a = 0; a < 30; ++a) {
      std::string id = ctx.Draw8(ctx.fix_counter) + ".CNM";
      bool clash = false;
      for (const auto& x : recs) clash = clash || SameId(x.Id(), id);
      if (!clash) {
        recs[r].SetId(id);
        return true;
      }
    }
    return false;
  };
  // Pairs run j < k in index order, and IDs change in place, so later pairs see the new IDs. With
  // three records sharing one ID, (0,1) renames record 1, (0,2) still clashes and renames record
  // 2, and (1,2) no longer clash, giving a count of 2.
  for (std::size_t j = 0; j < recs.size(); ++j)
    for (std::size_t k = j + 1; k < recs.size(); ++k) {
      if (!SameId(recs[j].Id(), recs[k].Id())) continue;
      // The later record k is renamed unless it carries kFlagKeepId and j does not. When both
      // carry it, k is renamed all the same.
      std::size_t r = !(recs[k].Flags() & kFlagKeepId)   ? k
                      : !(recs[j].Flags() & kFlagKeepId) ? j
                                                         : k;
      if (!make(r)) return -1;
      ++count;
    }
  return count;
}

}  // namespace

TEST(FixIds, GivesTheSameIdsInTheSameOrderAsTheAllPairsWalk) {
  std::mt19937 gen(42);
  // Thirty folders of 1 to 60 messages whose IDs come from six values, so duplicates are common.
  for (int round = 0; round < 30; ++round) {
    ScratchDir dir;
    std::vector<Message> msgs;
    int n = 1 + static_cast<int>(gen() % 60);
    for (int i = 0; i < n; ++i) {
      std::string id = "ID" + std::to_string(gen() % 6);
      // Half the IDs start with a lowercase i, so some clashes differ only in case.
      if (gen() % 2) id[0] = 'i';
      msgs.push_back({"m", (gen() % 3 == 0) ? kFlagKeepId : 0u, id});
    }
    Folder f = WriteFolder(dir.Str(), "IN", msgs);
    std::vector<Record> expect = Records(f.index);
    Context ref;
    // Both runs seed their generator with the round number. The draws therefore match only if the
    // operation meets the clashes in the same order as the reference.
    ref.rng.Seed(static_cast<std::uint32_t>(round));
    int expected_count = ReferenceFix(ref, expect);
    Recorded r;
    r.ctx.rng.Seed(static_cast<std::uint32_t>(round));
    EXPECT_EQ(FixIdsFolder(r.ctx, f.master), expected_count);
    auto got = Records(f.index);
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i].b, expect[i].b) << "round " << round << " rec " << i;
  }
}

TEST(FixIds, ChoosesWhoGetsTheNewId) {
  struct Case {
    std::vector<std::uint32_t> flags;
    std::vector<bool> changed;
  } cases[] = {
      {{0, 0, 0}, {false, true, true}},
      {{0, kFlagKeepId}, {true, false}},
      {{kFlagKeepId, kFlagKeepId}, {false, true}},
      {{kFlagKeepId, 0}, {false, true}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Recorded r;
    std::vector<Message> msgs;
    for (auto fl : c.flags) msgs.push_back({"m", fl, "ABCDEFGH.CNM"});
    Folder f = WriteFolder(dir.Str(), "IN", msgs);
    // A mapping file that must be removed once any ID changes. Every case here changes at least
    // one.
    WriteAll(dir.File("IN.VNM"), "map");
    int changes = 0;
    for (bool ch : c.changed) changes += ch;
    EXPECT_EQ(FixIdsFolder(r.ctx, f.master), changes);
    auto recs = Records(f.index);
    for (std::size_t i = 0; i < recs.size(); ++i) {
      EXPECT_EQ(recs[i].Id() != "ABCDEFGH.CNM", c.changed[i]);
      if (c.changed[i]) {
        // A new ID keeps the .CNM suffix after eight drawn characters, and bytes 22 and 23 of its
        // record must be zero.
        EXPECT_EQ(recs[i].Id().substr(8), ".CNM");
        EXPECT_EQ(recs[i].b[22], 0);
        EXPECT_EQ(recs[i].b[23], 0);
      }
    }
    EXPECT_EQ(r.text, "Made " + std::to_string(changes) +
                          " ID corrections to folder 'IN.VTM'.\r\n"
                          "CorvaneI UID mapping file 'IN.VNM' is now invalid - removing it.\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("IN.VNM")));
  }
}

TEST(FixIds, CaseOnlyDifferenceIsADuplicateAndDistinctIdsChangeNothing) {
  ScratchDir dir;
  Recorded r;
  // Two IDs that differ only in case count as one clash.
  Folder f = WriteFolder(dir.Str(), "IN", {{"a", 0, "ABCDEFGH.CNM"}, {"b", 0, "abcdefgh.CNM"}});
  EXPECT_EQ(FixIdsFolder(r.ctx, f.master), 1);
  Folder g = WriteFolder(dir.Str(), "OK", {{"a", 0, "A"}, {"b", 0, "B"}});
  // With nothing to change, both the index bytes and this mapping file must stay as they were.
  WriteAll(dir.File("OK.VNM"), "map");
  std::string before = ReadAll(g.index);
  r.text.clear();
  EXPECT_EQ(FixIdsFolder(r.ctx, g.master), 0);
  EXPECT_EQ(r.text, "No ID corrections were required in folder 'OK.VTM'.\r\n");
  EXPECT_EQ(ReadAll(g.index), before);
  EXPECT_TRUE(std::filesystem::exists(dir.File("OK.VNM")));
}

TEST(FixIds, EmptyInvalidAndMissingIndexes) {
  ScratchDir dir;
  Recorded r;
  // An empty index means nothing to do and gives 0. A one-byte index gives -1 for its size. A
  // missing index gives -1. The three lines must appear in exactly this order.
  WriteAll(dir.File("E.VTI"), "");
  EXPECT_EQ(FixIdsFolder(r.ctx, dir.File("E.VTM")), 0);
  WriteAll(dir.File("B.VTI"), "x");
  EXPECT_EQ(FixIdsFolder(r.ctx, dir.File("B.VTM")), -1);
  EXPECT_EQ(FixIdsFolder(r.ctx, dir.File("N.VTM")), -1);
  EXPECT_EQ(r.text,
            "Folder contains no messages - nothing to do.\r\n"
            "#045 Folder index is an invalid size - aborting.\r\n"
            "#039 Could not open the specified folder's existing index file.\r\n");
}

TEST(FixIds, WildcardOverMasterAndIndexProcessesTheFolderTwice) {
  ScratchDir dir;
  Recorded r;
  WriteFolder(dir.Str(), "IN", {{"a", 0, "X"}, {"b", 0, "X"}});
  // IN.* matches both the master and the index, and each is processed as naming the folder: one
  // pass fixes the clash and the other finds nothing. The result is 1 even when no file matches.
  EXPECT_EQ(FixIdsMatching(r.ctx, dir.File("IN.*")), 1);
  EXPECT_NE(r.text.find("Made 1 ID corrections"), std::string::npos);
  EXPECT_NE(r.text.find("No ID corrections were required"), std::string::npos);
  r.text.clear();
  EXPECT_EQ(FixIdsMatching(r.ctx, dir.File("NONE.*")), 1);
  EXPECT_EQ(r.text, "#041 No matching folder files found.\r\n");
}

// A failed read of the index is a read error (#041), not a lack of memory;
// new IDs not committed to the disk are a write error, and the UID mapping
// file stays until they are.
TEST(FixIds, ReadAndCommitFailuresSayWhatHappened) {
  struct Case {
    const char* name;
    FileOp op;
    const char* line;
    int status;
  } cases[] = {
      {"index not read", FileOp::kRead, "#041 File read error while loading folder index.\r\n", 41},
      {"new IDs not committed", FileOp::kSync,
       "#041 File write error saving index - you will need to rebuild this folder.\r\n", 41},
      {"index not closed", FileOp::kClose,
       "#041 File write error saving index - you will need to rebuild this folder.\r\n", 41},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Recorded r;
    Folder f = WriteFolder(dir.Str(), "D", {{SimpleMessage("a")}, {SimpleMessage("b")}},
                           Damage::kDuplicateIds);
    WriteAll(dir.File("D.VNM"), "uids");
    FailFileOp fail(c.op, ".VTI");
    EXPECT_EQ(FixIdsFolder(r.ctx, f.master), -1) << c.name;
    EXPECT_EQ(fail.Fired(), 1) << c.name;
    EXPECT_EQ(r.text, c.line) << c.name;
    EXPECT_EQ(r.ctx.out.Status(), c.status) << c.name;
    // The mapping file keeps its bytes because the new IDs never reached the disk.
    EXPECT_EQ(ReadAll(dir.File("D.VNM")), "uids") << c.name;
  }
}
