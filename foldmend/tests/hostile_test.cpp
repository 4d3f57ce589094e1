#include <gtest/gtest.h>

#include <random>

#include "ops/check.h"
#include "ops/compact.h"
#include "ops/fixids.h"
#include "fixture.h"
#include "folder/format.h"
#include "ops/repair.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

std::string RecordBytes(std::uint32_t flags, std::uint32_t offset, std::uint32_t seq,
                        std::uint32_t length) {
  Record r;
  r.SetFlags(flags);
  r.SetOffset(offset);
  r.SetSequence(seq);
  r.SetLength(length);
  std::memset(&r.b[10], 'Q', kIdField);  // an ID field without its NUL
  return std::string(reinterpret_cast<char*>(r.b.data()), kRecordSize);
}

}  // namespace

// Every operation ends with the status its case calls for, on folders of any
// shape, and a repair gives a folder that fix IDs can work on, or refuses a
// file that holds no folder (#078) and leaves it as it was.
TEST(HostileFolders, EveryOperationEndsWithAStatus) {
  std::mt19937 gen(11);
  std::string random_bytes(5000, '\0');
  for (auto& c : random_bytes) c = static_cast<char>(gen());
  std::string many;
  for (std::uint32_t i = 0; i < 65537; ++i) many += RecordBytes(0, 128, i, 1);
  // check: the check's status; fixed: IDs fix IDs changed; compact_status:
  // the status number after the compaction (which fails on every case: a
  // master without a whole header is passed over without a line); repaired:
  // the repair's result.
  struct Case {
    const char* name;
    std::string master, index;
    int check, fixed, compact_status, repaired;
  } cases[] = {
      {"short master", "abc", RecordBytes(0, 128, 0, 5), 6, 0, 0, 0},
      {"huge offset and length", std::string(200, 'x'), RecordBytes(0, 0xFFFFFFFF, 0, 0xFFFFFFFF),
       6, 0, 26, 0},
      {"huge length", std::string(200, 'x'), RecordBytes(0, 128, 0, 0xFFFFFFF0), 0, 0, 25, 0},
      {"huge length, a message", FolderHeaderBytes() + "x: y\r\n",
       RecordBytes(0, 128, 0, 0xFFFFFFF0), 0, 0, 25, 1},
      {"random", random_bytes, random_bytes.substr(0, 118 * 20), 5, 0, 26, 1},
      {"65537 records", std::string(129, 'x'), many, 8, 65536, 26, 0},
      {"65537 records, a message", FolderHeaderBytes() + "\x1A", many, 8, 65536, 26, 1},
      {"empty", "", "", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    Recorded r;
    std::string tmp = dir.Str();
    auto env = [&](const char* n) -> const char* {
      return std::string(n) == "TEMP" ? tmp.c_str() : nullptr;
    };
    std::string m = dir.File("H.VTM");
    WriteAll(m, c.master);
    WriteAll(dir.File("H.VTI"), c.index);
    std::string line;
    EXPECT_EQ(CheckFolder(r.ctx, m, line), c.check) << c.name;
    EXPECT_LE(line.size(), 100u) << c.name;
    EXPECT_EQ(FixIdsFolder(r.ctx, m), c.fixed) << c.name;
    EXPECT_EQ(CompactFolder(r.ctx, m), 0) << c.name;
    EXPECT_EQ(r.ctx.out.Status(), c.compact_status) << c.name;
    std::string before = ReadAll(m);
    EXPECT_EQ(RepairFolder(r.ctx, m, env), c.repaired) << c.name;
    if (c.repaired == 0) {
      EXPECT_EQ(r.ctx.out.Status(), 78) << c.name;
      EXPECT_EQ(ReadAll(m), before) << c.name;
    }
    EXPECT_GE(FixIdsFolder(r.ctx, m), 0) << c.name;
  }
}

TEST(HostileFolders, SixtyFiveThousandFiveHundredThirtySevenRecordsFailTheSequenceTest) {
  ScratchDir dir;
  Recorded r;
  std::string idx;
  std::string master = FolderHeaderBytes();
  for (std::uint32_t i = 0; i < 65537; ++i) {
    idx += RecordBytes(0, static_cast<std::uint32_t>(master.size()), i, 2);
    master += "m\x1A";
  }
  WriteAll(dir.File("H.VTM"), master);
  WriteAll(dir.File("H.VTI"), idx);
  std::string line;
  EXPECT_EQ(CheckFolder(r.ctx, dir.File("H.VTM"), line), 5);
}
