// Learning operations on a token list: see baylearn.h.
#include "bayes/baylearn.h"

#include <algorithm>
#include <cstdint>

#include "bayes/bayscore.h"

namespace chaffguard {

namespace {
// Clamps a 64-bit sum into the int32 range, so a count pushed past the limit stops there instead
// of wrapping: 2147483000 + 1000 gives 2147483647.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// amount * n within 64 bits (both are far below 2^31 in magnitude).
int64_t Times(long long amount, int32_t n) {
  // Clamping the amount to ±2^31 keeps the product with a 32-bit count within ±2^62, which always
  // fits in 64 bits.
  const long long a = std::clamp<long long>(amount, -(1LL << 31), 1LL << 31);
  return static_cast<int64_t>(a) * n;
}
}  // namespace

void TrainTokens(mime::TmwQuickAndDirtyHashStrings& list, bool to_spam, long long amount,
                 bool subtract) {
  for (int i = 0; i < list.Count(); ++i) {
    auto& item = list[i];
    // The change is the amount times the token's occurrences: amount 3 for a token seen 4 times
    // moves the count by 12.
    const int64_t d = Times(amount, item.count);
    int32_t& target = to_spam ? item.spam_count : item.good_count;
    int32_t& other = to_spam ? item.good_count : item.spam_count;
    // The addition is done in 64 bits because d is int64, so Saturate sees the true sum before
    // narrowing.
    target = Saturate(target + d);
    // The other count may go below zero here; RecomputeTokens is the step that raises negatives to
    // 0.
    if (subtract) other = Saturate(other - d);
  }
}

void RecomputeTokens(mime::TmwQuickAndDirtyHashStrings& list, const Settings& s) {
  for (int i = 0; i < list.Count(); ++i) {
    auto& item = list[i];
    item.spam_count = std::max(item.spam_count, 0);
    item.good_count = std::max(item.good_count, 0);
    // Both counts are halved together so their ratio stays close; integer division rounds down, so
    // 7 becomes 3.
    if (item.spam_count > kHalveAbove || item.good_count > kHalveAbove) {
      item.spam_count /= 2;
      item.good_count /= 2;
    }
    // The probability uses the bare counts and is not multiplied by item.count, unlike the row
    // probability of LookupTokens.
    item.probability = WordProbability(item.spam_count, item.good_count, s);
    item.interest = TokenInterest(item.probability);
  }
}

std::vector<TokenRecord> TokenRecords(const mime::TmwQuickAndDirtyHashStrings& list) {
  std::vector<TokenRecord> out;
  out.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    const auto& item = list[i];
    TokenRecord r;
    r.word = item.key;
    r.hash = item.hash;
    r.key = item.database_key;
    r.spam = item.spam_count;
    r.nospam = item.good_count;
    out.push_back(std::move(r));
  }
  return out;
}

void LearnFromVerdict(const mime::TmwQuickAndDirtyHashStrings& list, bool spam,
                      TSQLiteDatabase& words_db, const Settings& s, const LocalDateTime& today) {
  // With TrainAlways off, the counts stay as looked up; only the stored tokens' dates are
  // refreshed.
  if (!s.TrainAlways) {
    TouchTokenList(words_db, TokenRecords(list), today);
    return;
  }
  // The training runs on a copy because the caller's list is const and keeps its looked-up counts.
  mime::TmwQuickAndDirtyHashStrings trained = list;
  TrainTokens(trained, spam, 1, false);
  WriteTokenList(words_db, TokenRecords(trained), today);
}

// IMMEDIATE takes the write lock at once, so counts read inside the group cannot change before
// they are written.
WriteGroup::WriteGroup(TSQLiteDatabase& db) : db_(db) { db_.BeginTransaction("", "IMMEDIATE"); }

// A destructor must not throw while an exception unwinds, so a failed commit is swallowed here.
WriteGroup::~WriteGroup() {
  try {
    Commit();
  } catch (...) {
  }
}

void WriteGroup::Commit() {
  // open_ makes a second Commit, or the destructor's Commit after an explicit one, do nothing.
  if (!open_) return;
  try {
    db_.Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  open_ = false;
}

void WriteGroup::Rollback() noexcept {
  // open_ is cleared first so that the destructor does not try to commit again after a rollback.
  open_ = false;
  try {
    if (db_.InTransaction()) db_.ExecSQL("ROLLBACK");
  } catch (...) {
  }
}

}  // namespace chaffguard
