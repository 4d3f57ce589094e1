// The held-out share: its size per class, its stability across runs, input
// orders and seeds, and the --holdout number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "train/holdout.h"

namespace chaffguard::train {
namespace {

// Digests of the shapes a learning record may keep: 32 raw bytes that
// differ in one byte only (a weak hash would map them to neighbours), and
// 64 hex characters.
std::vector<std::string> RawDigests(int n, char class_byte) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string d(32, class_byte);
    d[30] = static_cast<char>(i >> 8);
    d[31] = static_cast<char>(i & 0xff);
    out.push_back(d);
  }
  return out;
}

std::vector<std::string> HexDigests(int n, const std::string& prefix) {
  std::vector<std::string> out;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < n; ++i) {
    std::string d = prefix;
    std::uint64_t v = static_cast<std::uint64_t>(i);
    while (d.size() < 64) {  // high bits of a 64-bit linear congruential sequence
      v = v * 6364136223846793005ull + 1442695040888963407ull;
      d += kHex[v >> 60];
    }
    out.push_back(d);
  }
  return out;
}

std::set<std::string> HeldOut(const std::vector<std::string>& digests, const HoldoutRule& rule) {
  std::set<std::string> held;
  for (const auto& d : digests)
    if (IsHeldOut(d, rule)) held.insert(d);
  return held;
}

TEST(Holdout, HoldsOutTheShareOfEachClass) {
  const int n = 20000;
  const std::vector<std::vector<std::string>> classes = {RawDigests(n, 's'), RawDigests(n, 'h'),
                                                         HexDigests(n, "a1"), HexDigests(n, "")};
  for (double percent : {1.0, 2.5, 10.0, 50.0, 90.0}) {
    for (std::uint64_t seed : {0ull, 1ull, 4242ull, ~0ull}) {
      for (size_t c = 0; c < classes.size(); ++c) {
        const double p = percent / 100;
        const double want = n * p;
        const double slack = 4 * std::sqrt(n * p * (1 - p));  // four standard deviations
        const double got = static_cast<double>(HeldOut(classes[c], {percent, seed}).size());
        EXPECT_NEAR(got, want, slack) << percent << "% seed " << seed << " class " << c;
      }
    }
  }
}

TEST(Holdout, ZeroHoldsOutNothingAndHundredEverything) {
  const auto digests = HexDigests(2000, "");
  for (std::uint64_t seed : {0ull, 7ull}) {
    EXPECT_TRUE(HeldOut(digests, {0.0, seed}).empty());
    EXPECT_EQ(HeldOut(digests, {100.0, seed}).size(), digests.size());
  }
  EXPECT_FALSE(IsHeldOut("", {0.0, 0}));
  EXPECT_TRUE(IsHeldOut("", {100.0, 0}));
}

TEST(Holdout, SameDecisionWhateverTheOrderAndTheOtherMessages) {
  const HoldoutRule rule{10.0, 99};
  auto digests = HexDigests(3000, "");
  const auto first = HeldOut(digests, rule);
  ASSERT_FALSE(first.empty());
  // A resumed run sees the messages again, in another order, with others
  // mixed in and some missing: each decision stays.
  std::reverse(digests.begin(), digests.end());
  auto more = RawDigests(500, 'x');
  std::vector<std::string> mixed;
  for (size_t i = 0; i < digests.size(); i += 2) {
    mixed.push_back(digests[i]);
    if (i / 2 < more.size()) mixed.push_back(more[i / 2]);
  }
  for (const auto& d : mixed) {
    if (d.size() != 64) continue;  // one of the added messages
    EXPECT_EQ(IsHeldOut(d, rule), first.count(d) == 1) << d;
  }
  EXPECT_EQ(HeldOut(HexDigests(3000, ""), rule), first);
}

TEST(Holdout, AnotherSeedPicksAnotherShare) {
  const auto digests = HexDigests(20000, "");
  const auto a = HeldOut(digests, {10.0, 1});
  const auto b = HeldOut(digests, {10.0, 2});
  std::vector<std::string> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  // Independent choices overlap in about 1 % of the messages (200), the same
  // choice in 10 %.
  EXPECT_LT(both.size(), 300u);
  EXPECT_GT(both.size(), 100u);
  EXPECT_EQ(HeldOut(digests, {10.0, 1}), a);
}

TEST(Holdout, ALargerShareHoldsOutASuperset) {
  const auto digests = HexDigests(5000, "");
  const auto small = HeldOut(digests, {5.0, 3});
  const auto large = HeldOut(digests, {20.0, 3});
  EXPECT_TRUE(std::includes(large.begin(), large.end(), small.begin(), small.end()));
  EXPECT_GT(large.size(), small.size());
}

TEST(Holdout, ParsesThePercentWithoutTheLocale) {
  struct Case {
    const char* text;
    bool ok;
    double want;
  } cases[] = {
      {"10", true, 10.0},       {"0", true, 0.0},       {"100", true, 100.0}, {"2.5", true, 2.5},
      {"0.0001", true, 0.0001}, {"100.0", true, 100.0}, {"007", true, 7.0},   {"", false, 0},
      {"100.0001", false, 0},   {"101", false, 0},      {"1000", false, 0},   {"-1", false, 0},
      {"+5", false, 0},         {"2,5", false, 0},      {"2.", false, 0},     {".5", false, 0},
      {"1e1", false, 0},        {" 10", false, 0},      {"10 ", false, 0},    {"10%", false, 0},
      {"0.00001", false, 0},    {"abc", false, 0},
  };
  for (const auto& c : cases) {
    double got = -1;
    EXPECT_EQ(ParseHoldoutPercent(c.text, got), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(got, c.want) << c.text;
    } else {
      EXPECT_EQ(got, -1) << "changed on failure: " << c.text;
    }
  }
}

}  // namespace
}  // namespace chaffguard::train
