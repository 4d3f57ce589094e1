// The held-out share of a learning run: which messages chaffguard-train sets
// aside, before learning, to test the trained databases on afterwards.
//
//   HoldoutRule{percent, seed}
//       percent  0 to 100 of each class (spam and ham) is held out; 0 holds
//                out nothing (--holdout 0), 100 everything. Fractions are
//                kept to 1/10000 of a percent.
//       seed     any number (--seed N); another seed picks another share.
//   IsHeldOut(digest, rule)
//       true when the message whose content digest is `digest` is held out.
//       `digest` is any stable digest of the message's bytes (the one the
//       learning record keeps, in whatever form it keeps it: raw bytes or
//       text); the decision is a pure function of (digest, seed, percent).
//   ParseHoldoutPercent(text, percent)
//       "10", "2.5", "0", "100": a decimal number from 0 to 100 with "." as
//       the separator whatever the locale; false (percent unchanged) for
//       anything else (signs, exponents, spaces, commas, more than 100).
//
// Invariants:
//   - Stable: the same message gets the same decision in every run with the
//     same seed and percent, whatever the order of the inputs, the other
//     messages given or how often the run was stopped and resumed. A message
//     learnt by a stopped run is therefore never held out by the run that
//     carries on, and a held-out message is never learnt.
//   - Share: each message is held out independently with probability
//     percent / 100 (a 64-bit mix of seed and digest, compared with the
//     share in parts per million), so each class gets that share of its
//     messages up to chance: for n messages of a class the count held out is
//     binomial, about n * p +- 2 * sqrt(n * p * (1 - p)). A class of few
//     messages may get none held out; the evaluation reports that.
//   - Nested: with the same seed, a larger percent holds out a superset of
//     what a smaller one holds out.
#pragma once

#include <cstdint>
#include <string_view>

namespace chaffguard::train {

inline constexpr double kDefaultHoldoutPercent = 10.0;

struct HoldoutRule {
  double percent = kDefaultHoldoutPercent;  // 0 .. 100
  std::uint64_t seed = 0;
};

// The 64-bit position of a message in the seeded order (uniform over all
// values); IsHeldOut compares it with the share. Exposed for tests.
std::uint64_t HoldoutPosition(std::string_view digest, std::uint64_t seed);

bool IsHeldOut(std::string_view digest, const HoldoutRule& rule);

bool ParseHoldoutPercent(std::string_view text, double& percent);

}  // namespace chaffguard::train
