// The held-out share of a learning run: see holdout.h.
#include "train/holdout.h"

#include <cmath>

namespace chaffguard::train {

namespace {

constexpr std::uint64_t kPartsPerMillion = 1000000;

// The finaliser of splitmix64: every input bit moves every output bit.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

// FNV-1a over the bytes, started from the mixed seed.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t start) {
  std::uint64_t h = start;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::uint64_t SharePpm(double percent) {
  if (!(percent > 0)) return 0;  // also NaN
  if (percent >= 100) return kPartsPerMillion;
  return static_cast<std::uint64_t>(std::llround(percent * 10000.0));
}

}  // namespace

std::uint64_t HoldoutPosition(std::string_view digest, std::uint64_t seed) {
  const std::uint64_t start = 0xcbf29ce484222325ULL ^ Mix(seed + 0x9e3779b97f4a7c15ULL);
  return Mix(HashBytes(digest, start) ^ static_cast<std::uint64_t>(digest.size()));
}

bool IsHeldOut(std::string_view digest, const HoldoutRule& rule) {
  const std::uint64_t share = SharePpm(rule.percent);
  if (share == 0) return false;
  if (share >= kPartsPerMillion) return true;
  return HoldoutPosition(digest, rule.seed) % kPartsPerMillion < share;
}

bool ParseHoldoutPercent(std::string_view text, double& percent) {
  // Whole part and up to four decimals, counted in 1/10000 of a percent.
  std::uint64_t units = 0;
  std::size_t i = 0;
  std::size_t whole_digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++whole_digits) {
    if (whole_digits >= 4) return false;  // above 100 in any case
    units = units * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (whole_digits == 0) return false;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (decimals == 4) return false;
      units = units * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++decimals;
    }
    if (decimals == 0) return false;
  }
  if (i != text.size()) return false;
  for (; decimals < 4; ++decimals) units *= 10;
  if (units > 100 * 10000) return false;
  percent = static_cast<double>(units) / 10000.0;
  return true;
}

}  // namespace chaffguard::train
