// The order of learning: every message once, each class in its own order,
// and the mixed order's proportion after every pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "train/order.h"

namespace chaffguard::train {
namespace {

std::string Letters(const std::vector<Pick>& picks) {
  std::string s;
  for (const auto& p : picks) s += p.spam ? 'S' : 'H';
  return s;
}

TEST(LearningOrder, EachOrderOnSmallCounts) {
  struct Case {
    std::size_t spam, ham;
    Order order;
    const char* want;
  };
  const Case cases[] = {
      {3, 6, Order::kMixed, "HSHHSHHSH"}, {2, 2, Order::kMixed, "SHSH"},
      {1, 0, Order::kMixed, "S"},         {0, 2, Order::kMixed, "HH"},
      {0, 0, Order::kMixed, ""},          {4, 1, Order::kMixed, "SSHSS"},
      {2, 3, Order::kHamFirst, "HHHSS"},  {2, 3, Order::kSpamFirst, "SSHHH"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Letters(Arrange(c.spam, c.ham, c.order)), c.want)
        << c.spam << "/" << c.ham << " " << OrderName(c.order);
}

TEST(LearningOrder, MixedKeepsTheProportionAndPicksEveryMessageOnce) {
  const std::pair<std::size_t, std::size_t> sizes[] = {
      {1, 1000}, {1000, 1}, {397, 1201}, {5000, 5000}, {7, 13}};
  for (const auto& [spam, ham] : sizes) {
    const auto picks = Arrange(spam, ham, Order::kMixed);
    ASSERT_EQ(picks.size(), spam + ham);
    std::size_t s = 0, h = 0;
    for (const auto& p : picks) {
      // Each class in its own order.
      EXPECT_EQ(p.index, p.spam ? s : h);
      (p.spam ? s : h)++;
      // After k picks, spam has had its share of k within one message.
      const double k = static_cast<double>(s + h),
                   share = k * static_cast<double>(spam) / static_cast<double>(spam + ham);
      EXPECT_LE(std::abs(static_cast<double>(s) - share), 1.0) << spam << "/" << ham << " at " << k;
    }
  }
}

TEST(LearningOrder, Names) {
  for (Order o : {Order::kMixed, Order::kHamFirst, Order::kSpamFirst})
    EXPECT_EQ(ParseOrder(OrderName(o)), o);
  EXPECT_FALSE(ParseOrder("Mixed"));
  EXPECT_FALSE(ParseOrder(""));
}

}  // namespace
}  // namespace chaffguard::train
