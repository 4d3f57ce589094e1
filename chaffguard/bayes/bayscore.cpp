// Bayesian scoring: see bayscore.h.
#include "bayes/bayscore.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "storage/bayes4.h"

namespace chaffguard {

long double WordProbability(int64_t a, int64_t b, const Settings& s) {
  // Both counts zero means an unseen token. A pair like (-1, 0) passes this test and is scored as
  // (0, 0) by the formula, giving 0.5.
  if (a == 0 && b == 0) return static_cast<long double>(s.bayUnknownProb);
  const long double la = static_cast<long double>(std::max<int64_t>(a, 0));
  const long double lb = static_cast<long double>(std::max<int64_t>(b, 0));
  const long double k = static_cast<long double>(std::clamp(s.bayNoSpamBoost, 1, 5));
  // With a=3, b=1 and boost 2: 4 / (4 + 2 + 1) = 4/7 ≈ 0.571. The boost is clamped to 1..5, and
  // any b above 0 pulls the result toward good.
  return (la + 1) / (la + 1 + lb * k + 1);
}

// The neutral point lies just below 0.5, so p = 0.5 still gets an interest of 1e-12, not zero.
long double TokenInterest(long double p) { return std::fabs(p - kNeutralProbability); }

namespace {
// n * c without leaving the 64-bit range.
int64_t Scaled(int64_t n, int64_t c) {
  // A zero or negative operand gives 0. Where the product would pass INT64_MAX it is capped: n = 2
  // with c just above INT64_MAX/2 gives INT64_MAX.
  if (n <= 0 || c <= 0) return 0;
  if (c > INT64_MAX / n) return INT64_MAX;
  return n * c;
}
int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// F(n * spam, n * good) of a stored token that occurs n times in the message.
long double RowProbability(int64_t n, int64_t spam, int64_t good, const Settings& s) {
  // A token seen 3 times whose row has spam 2 and good 1 is scored as F(6, 3).
  return WordProbability(Scaled(n, spam), Scaled(n, good), s);
}
}  // namespace

void LookupTokens(mime::TmwQuickAndDirtyHashStrings& list, TSQLiteDatabase& db, const Settings& s) {
  // One read transaction covers all the look-ups, so every token is read from the same database
  // state.
  ReadTransaction snapshot(db);
  for (int i = 0; i < list.Count(); ++i) {
    auto& item = list[i];
    const auto row = LookupToken(db, item.key);
    if (!row) {
      // A database key of 0 marks the token as not found; RescoreTokens relies on this.
      item.database_key = item.spam_count = item.good_count = 0;
      item.probability = static_cast<long double>(s.bayUnknownProb);
    } else {
      item.database_key = Narrow(row->key);
      item.spam_count = Narrow(row->spamcount);
      item.good_count = Narrow(row->nospamcount);
      // The probability comes from the full 64-bit row counts, while the item keeps only the
      // narrowed copies.
      item.probability = RowProbability(item.count, row->spamcount, row->nospamcount, s);
    }
    item.interest = TokenInterest(item.probability);
  }
}

void RescoreTokens(mime::TmwQuickAndDirtyHashStrings& list, const Settings& s) {
  for (int i = 0; i < list.Count(); ++i) {
    auto& item = list[i];
    item.probability = item.database_key == 0
                           ? static_cast<long double>(s.bayUnknownProb)
                           : RowProbability(item.count, item.spam_count, item.good_count, s);
    item.interest = TokenInterest(item.probability);
  }
}

long double Classify(mime::TmwQuickAndDirtyHashStrings& list, int max_tokens,
                     std::vector<std::string>* debug) {
  if (list.Count() == 0) return 1.0L;
  list.SortByInterest();
  // A negative max is treated as 0 and a max above the count as the count. With take 0 the loop
  // does not run, p = q = 1, and the score is 0.5.
  const int take = std::min(std::max(max_tokens, 0), list.Count());
  long double p = 1.0L, q = 1.0L;
  // The loop walks backward from the last item, so it takes the last `take` items of the order
  // SortByInterest leaves.
  for (int i = list.Count() - 1; i >= list.Count() - take; --i) {
    const long double pi = list[i].probability;
    p *= pi;
    q *= 1.0L - pi;
    if (debug) debug->push_back(list[i].key + " " + FormatFixed(pi, 13));
  }
  // With probabilities 0.9 and 0.8: p = 0.72 and q = 0.02, so the score is about 0.973. If many
  // factors underflow both products to 0, the score falls back to 0.5.
  const long double score = (p + q) > 0 ? p / (p + q) : 0.5L;
  if (debug) debug->push_back("... " + FormatFixed(score, 13));
  return score;
}

bool IsSpamScore(long double score, const Settings& s) {
  // The comparison is strict, so a score equal to baySpamProb is not spam.
  return score > static_cast<long double>(s.baySpamProb);
}

}  // namespace chaffguard
