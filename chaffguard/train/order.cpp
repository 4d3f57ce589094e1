/*
 * Builds the sequence of class-and-position picks that chaffguard-train learns in, and turns the
 * order's command-line text into an Order and back.
 */
#include "train/order.h"

namespace chaffguard::train {

std::vector<Pick> Arrange(std::size_t spam, std::size_t ham, Order order) {
  std::vector<Pick> out;
  // Exactly spam + ham picks are made in every order, so one reservation covers the whole result.
  out.reserve(spam + ham);
  auto all = [&out](bool is_spam, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(Pick{is_spam, i});
  };
  switch (order) {
    case Order::kHamFirst:
      all(false, ham);
      all(true, spam);
      break;
    case Order::kSpamFirst:
      all(true, spam);
      all(false, ham);
      break;
    case Order::kMixed: {
      std::size_t s = 0, h = 0;
      // Once ham is used up, take_spam is true; once spam is used up, the s < spam test makes it
      // false. Both counts run to their totals. With 3 spam and 6 ham, the first step compares 1*6
      // <= 1*3 and picks ham; the next compares 6 <= 9 and picks spam.
      while (s < spam || h < ham) {
        // (s + 1/2) / spam <= (h + 1/2) / ham, cross-multiplied in 64 bits.
        const bool take_spam =
            h == ham || (s < spam && (2 * s + 1) * static_cast<unsigned long long>(ham) <=
                                         (2 * h + 1) * static_cast<unsigned long long>(spam));
        if (take_spam)
          out.push_back(Pick{true, s++});
        else
          out.push_back(Pick{false, h++});
      }
      break;
    }
  }
  return out;
}

std::optional<Order> ParseOrder(std::string_view text) {
  if (text == "mixed") return Order::kMixed;
  if (text == "ham-first") return Order::kHamFirst;
  if (text == "spam-first") return Order::kSpamFirst;
  return std::nullopt;
}

const char* OrderName(Order order) {
  switch (order) {
    case Order::kMixed:
      return "mixed";
    case Order::kHamFirst:
      return "ham-first";
    case Order::kSpamFirst:
      return "spam-first";
  }
  // This is reached only for a value outside the three enumerators, which gets the default name.
  return "mixed";
}

}  // namespace chaffguard::train
