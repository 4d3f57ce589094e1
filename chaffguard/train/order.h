// The order in which chaffguard-train learns the two classes.
//
//   Arrange(spam, ham, order)  the sequence of (class, position) picks over
//       `spam` spam and `ham` ham messages, each class in its own order:
//       kMixed     the two interleaved in proportion: after k picks each
//                  class has had its share of k within one message
//                  (pick spam when (2 * spam_done + 1) * ham <=
//                  (2 * ham_done + 1) * spam); 3 spam and 6 ham give
//                  H S H H S H H S H
//       kHamFirst  all ham, then all spam
//       kSpamFirst all spam, then all ham
//   ParseOrder("mixed" | "ham-first" | "spam-first")
//
// Every message is picked exactly once.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace chaffguard::train {

enum class Order { kMixed, kHamFirst, kSpamFirst };

struct Pick {
  bool spam = false;
  std::size_t index = 0;
};

std::vector<Pick> Arrange(std::size_t spam, std::size_t ham, Order order);
std::optional<Order> ParseOrder(std::string_view text);
const char* OrderName(Order order);

}  // namespace chaffguard::train
