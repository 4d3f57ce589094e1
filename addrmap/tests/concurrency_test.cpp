// Several addrmap programs at once with one temporary folder: each must
// write only its own aliases and leave no run file behind. Their run files
// draw names from the same sequence, so they meet on every name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alias.h"
#include "child.h"
#include "testutil.h"

namespace {

using testutil::ReadFile;
using testutil::ScratchDir;

// The source of program `tag`: `n` aliases, each pointing to a target that
// names the program.
std::string Source(const std::string& tag, int n) {
  std::string s;
  for (int i = n; i > 0; --i)
    s += "a" + std::to_string(i) + " == " + tag + std::to_string(i) + "@x\r\n";
  return s;
}

// What addrmap alone makes of Source(tag, n).
std::string Expected(const std::string& tag, int n) {
  std::vector<std::string> recs;
  for (int i = n; i > 0; --i) {
    std::string r(addrmap::kRecordLen, '\0');
    const std::string alias = "a" + std::to_string(i), target = tag + std::to_string(i) + "@x";
    r.replace(0, alias.size(), alias);
    r.replace(addrmap::kFieldLen, target.size(), target);
    recs.push_back(r);
  }
  std::stable_sort(recs.begin(), recs.end(), [](const std::string& a, const std::string& b) {
    return addrmap::CompareAliases(reinterpret_cast<const unsigned char*>(a.data()),
                                   reinterpret_cast<const unsigned char*>(b.data())) < 0;
  });
  std::string out(addrmap::kHeaderText);
  out.resize(addrmap::kHeaderLen, '\0');
  for (const auto& r : recs) out += r;
  return out;
}

TEST(AddrmapProgram, RunsAtOnceOnOneTmpKeepTheirOwnAliasesAndLeaveNoRunFile) {
  constexpr int kPrograms = 4;
  constexpr int kLines = 6000;  // 34 run files each
  constexpr int kRounds = 3;
  ScratchDir dir, tmp;
  testutil::TempEnv env(tmp.Str(), std::nullopt);
  std::vector<std::string> tags, expected;
  for (int p = 0; p < kPrograms; ++p) {
    tags.push_back("prog" + std::to_string(p) + "-");
    testutil::WriteFile(dir.File(tags[p] + ".txt"), Source(tags[p], kLines));
    expected.push_back(Expected(tags[p], kLines));
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<long long> children;
    for (const auto& tag : tags)
      children.push_back(addrmap_test::StartChild({dir.File(tag + ".txt"), dir.File(tag + ".bin")},
                                                  dir.File(tag + ".out")));
    for (int p = 0; p < kPrograms; ++p) {
      EXPECT_EQ(addrmap_test::WaitChild(children[p]), 0) << ReadFile(dir.File(tags[p] + ".out"));
    }
    for (int p = 0; p < kPrograms; ++p) {
      const std::string out = ReadFile(dir.File(tags[p] + ".bin"));
      EXPECT_TRUE(out == expected[p])
          << tags[p] << ": " << out.size() << " bytes, "
          << std::count_if(tags.begin(), tags.end(),
                           [&](const std::string& t) {
                             return t != tags[p] && out.find(t) != std::string::npos;
                           })
          << " other programs' targets inside";
      EXPECT_EQ(ReadFile(dir.File(tags[p] + ".out")).find("rror"), std::string::npos);
    }
    EXPECT_EQ(tmp.List(), std::vector<std::string>{});
  }
}

}  // namespace
