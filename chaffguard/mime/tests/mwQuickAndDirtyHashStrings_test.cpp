/*
 * Checks TmwQuickAndDirtyHashStrings, a counted list of string keys found through a byte-sum hash.
 * Keys match ignoring ASCII case only. Adding a known key raises its count, while a new key is
 * appended or, under kKeepSorted while the list is sorted, placed after its equal hashes. A lookup
 * sorts by hash with an unstable quicksort only when the list is unsorted and the key's hash could
 * be present, and SortByInterest reorders the list and clears the sorted flag. PlainReference
 * redoes that quicksort on the items themselves to pin the exact order.
 */
#include "mime/mwQuickAndDirtyHashStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace chaffguard::mime {
namespace {

using List = TmwQuickAndDirtyHashStrings;

// The hash is the plain sum of the bytes, each read as unsigned, after a to z are raised to A to
// Z: "abc" gives 65 + 66 + 67 = 198 and "su*1,000" gives 447. A byte above 127 counts as its own
// value, and 70000 bytes of 255 give 17850000, so the sum does not wrap at 16 bits.
TEST(TokenListHash, SumsTheBytesWithAsciiLettersUpperCased) {
  EXPECT_EQ(List::HashOf(""), 0u);
  EXPECT_EQ(List::HashOf("abc"), 65u + 66u + 67u);
  EXPECT_EQ(List::HashOf("aBc"), List::HashOf("ABC"));
  EXPECT_EQ(List::HashOf("su*1,000"), 83u + 85u + 42u + 49u + 44u + 48u + 48u + 48u);
  EXPECT_EQ(List::HashOf("\xE9"), 0xE9u);
  EXPECT_EQ(List::HashOf(std::string(70000, '\xFF')), 70000u * 255u);
}

// Case folding applies to a to z only. Bytes above 127 must match exactly, and "a[" against "A{"
// or "@" against "`" differ even though each pair is 32 apart like a case pair. Keys of different
// lengths never match.
TEST(TokenListIdentity, IgnoresAsciiCaseOnlyAndNeedsEqualLength) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Free", "FREE", true},
      {"free", "fReE", true},
      {"free", "free!", false},
      {"su*free", "SU*FREE", true},
      {"su*free", "free", false},
      {"\xE9t\xE9", "\xC9T\xC9", false},
      {"\xE9t\xE9", "\xE9T\xE9", true},
      {"a[", "A{", false},
      {"@", "`", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(List::SameKey(c.a, c.b), c.same) << c.a << " / " << c.b;
}

struct Step {
  const char* key;
  bool counting;
};

struct Expected {
  const char* key;
  int count;
};

// A new key enters with count 1 whether or not its step counts, so "money" (not counting) followed
// by "MONEY" (counting) ends at 2. An existing key is raised only by a counting step, so "free"
// leaves "Free" at 2. The first spelling is kept, and the two accented spellings stay separate
// because their non-ASCII bytes differ.
TEST(TokenList, CountsOccurrencesKeepingTheFirstSpelling) {
  const Step steps[] = {{"Free", true},      {"FREE", true},      {"free", false},
                        {"su*free", true},   {"money", false},    {"MONEY", true},
                        {"\xE9t\xE9", true}, {"\xC9T\xC9", true}, {"\xE9T\xE9", true}};
  const Expected expected[] = {
      {"Free", 2}, {"su*free", 1}, {"money", 2}, {"\xE9t\xE9", 2}, {"\xC9T\xC9", 1}};
  List list;
  for (const Step& s : steps) list.AddOccurrence(s.key, s.counting);
  ASSERT_EQ(list.Count(), 5);
  for (const Expected& e : expected) {
    const int i = list.IndexOf(e.key);
    ASSERT_GE(i, 0) << e.key;
    EXPECT_EQ(list[i].key, e.key);
    EXPECT_EQ(list[i].count, e.count) << e.key;
    EXPECT_EQ(list[i].hash, List::HashOf(e.key));
    // Entries added through AddOccurrence carry database_key 0.
    EXPECT_EQ(list[i].database_key, 0);
  }
}

// "AD", "BC", "CB" and "DA" all hash to 133, so a lookup must compare keys among equal hashes
// rather than take the first one with that hash.
TEST(TokenList, FindsEachOfSeveralKeysSharingOneHash) {
  List list;
  const char* keys[] = {"AD", "BC", "CB", "DA", "ad"};
  for (const char* k : keys) list.AddOccurrence(k, true);
  ASSERT_EQ(list.Count(), 4);  // "ad" is "AD"
  for (const char* k : {"AD", "BC", "CB", "DA"}) {
    const int i = list.IndexOf(k);
    ASSERT_GE(i, 0) << k;
    EXPECT_EQ(list[i].key, k);
  }
  EXPECT_EQ(list[list.IndexOf("AD")].count, 2);
  // "AE" hashes to 134, above every stored hash, so the lookup fails at once.
  EXPECT_EQ(list.IndexOf("AE"), -1);
}

// A lookup sorts only when it has to. "zzz" hashes to 270, above the 180 of "zz", so that lookup
// fails and the list keeps its insertion order. "AA" hashes to 130, which forces the sort that
// puts "aa" before "zz".
TEST(TokenList, InsertionClearsTheSortedFlagAndLookupSortsByHash) {
  List list;
  EXPECT_TRUE(list.IsSortedByHash());
  list.Add("zz");
  list.Add("aa");
  EXPECT_FALSE(list.IsSortedByHash());
  EXPECT_EQ(list[0].key, "zz");  // insertion order until a lookup
  // A hash above every inserted hash fails without sorting.
  EXPECT_EQ(list.IndexOf("zzz"), -1);
  EXPECT_FALSE(list.IsSortedByHash());
  EXPECT_EQ(list.IndexOf("AA"), 0);
  EXPECT_TRUE(list.IsSortedByHash());
  EXPECT_EQ(list[0].key, "aa");
  EXPECT_EQ(list[1].key, "zz");
  list.Add("mm");
  EXPECT_FALSE(list.IsSortedByHash());
}

// When the list is full, the capacity becomes count + count / 10 + 1 in integer arithmetic. Up to
// 10 that adds one slot; at 10 it gives 10 + 1 + 1 = 12, and at 12 it gives 14, so the 11th and
// 13th additions each add two slots.
TEST(TokenList, GrowsByATenthPlusOneWhenFull) {
  List list;
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 14; ++i) {
    list.Add("k" + std::to_string(i));
    capacities.push_back(list.Capacity());
  }
  const std::vector<std::size_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14, 14};
  EXPECT_EQ(capacities, expected);
}

// Reference check over many keys in orders that break naive quicksorts.
void ExpectMatchesReference(const std::vector<std::string>& keys, List::InsertPolicy policy) {
  // The map is keyed on the ASCII-upper-cased spelling, the same folding SameKey uses, so its size
  // is the number of distinct list entries.
  List list(policy);
  std::map<std::string, int> reference;  // upper-cased key -> count
  for (std::size_t i = 0; i < keys.size(); ++i) {
    list.AddOccurrence(keys[i], true);
    std::string upper = keys[i];
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    ++reference[upper];
    // A lookup every 997 insertions sorts the list part-way through, so later insertions meet a
    // sorted list, which kKeepSorted handles differently from an unsorted one.
    if (i % 997 == 0) list.IndexOf(keys[i]);  // interleave sorts with insertions
  }
  ASSERT_EQ(static_cast<std::size_t>(list.Count()), reference.size());
  for (const auto& [key, count] : reference) {
    const int i = list.IndexOf(key);
    ASSERT_GE(i, 0) << key;
    EXPECT_EQ(list[i].count, count) << key;
  }
  // The lookups above leave the list sorted by hash, so hashes must not decrease.
  for (int i = 1; i < list.Count(); ++i) ASSERT_LE(list[i - 1].hash, list[i].hash);
}

void ExpectManyKeysFound(List::InsertPolicy policy) {
  // The fixed seed makes any failure repeat.
  std::mt19937 rng(7);
  std::vector<std::string> random_keys;
  for (int i = 0; i < 3000; ++i) {
    std::string k;
    const int n = 3 + static_cast<int>(rng() % 10);
    // The eleven bytes include one above 127, so keys that differ only in a byte the folding does
    // not touch are exercised.
    for (int j = 0; j < n; ++j) k.push_back("abcXYZ019!\xE9"[rng() % 11]);
    random_keys.push_back(k);
  }
  ExpectMatchesReference(random_keys, policy);

  std::vector<std::string> ascending;
  // The run of 'a' grows every 100 keys, so hashes mostly rise with the index; once reversed, they
  // mostly fall.
  for (int i = 0; i < 2000; ++i)
    ascending.push_back(std::string(1 + i / 100, 'a') + std::to_string(i));
  ExpectMatchesReference(ascending, policy);
  std::reverse(ascending.begin(), ascending.end());
  ExpectMatchesReference(ascending, policy);

  // The 720 orderings of "abcdef" are distinct keys that all hash to 405, so every partition is
  // full of equal hashes.
  std::vector<std::string> one_hash;  // every permutation of the same letters
  std::string letters = "abcdef";
  do {
    one_hash.push_back(letters);
  } while (std::next_permutation(letters.begin(), letters.end()));
  ExpectMatchesReference(one_hash, policy);
}

TEST(TokenList, SortsAndFindsManyKeysInAnyOrder) {
  ExpectManyKeysFound(List::InsertPolicy::kLazyResort);
}

TEST(TokenListKeepSorted, FindsManyKeysInAnyOrder) {
  ExpectManyKeysFound(List::InsertPolicy::kKeepSorted);
}

// The hashes are "aa" 130, "BC" and "AD" 133, "mm" 154 and "zz" 180. "AD" arrives after "BC" and
// is placed after it, since insertion goes after equal hashes.
TEST(TokenListKeepSorted, InsertsAtTheHashPositionAfterEqualHashes) {
  List list(List::InsertPolicy::kKeepSorted);
  for (const char* k : {"zz", "aa", "BC", "mm", "AD"}) list.AddOccurrence(k, true);
  EXPECT_TRUE(list.IsSortedByHash());
  std::vector<std::string> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(list[i].key);
  EXPECT_EQ(order, (std::vector<std::string>{"aa", "BC", "AD", "mm", "zz"}));
  // Sorting by interest clears the sorted flag, so "ab" is appended at the end, and the following
  // lookup sorts by hash again and sets the flag.
  list.SortByInterest();  // after another ordering, additions append again until a lookup
  list.Add("ab");
  EXPECT_EQ(list[list.Count() - 1].key, "ab");
  EXPECT_GE(list.IndexOf("ab"), 0);
  EXPECT_TRUE(list.IsSortedByHash());
}

// Keys arrive in falling hash order ("k11" 173 down to "k0" 123), so each is inserted at the front
// of a sorted list. Growth must follow the same rule as for appending.
TEST(TokenListKeepSorted, GrowsByATenthPlusOneWhenFull) {
  List list(List::InsertPolicy::kKeepSorted);
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 12; ++i) {
    list.AddOccurrence("k" + std::to_string(11 - i), true);
    capacities.push_back(list.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12}));
}

// Interests are checked only for non-decreasing order: "t4" at 0.0 must come first and "t2" at
// 0.49 last.
TEST(TokenList, SortsByInterestAscending) {
  List list;
  const long double interests[] = {0.3L, 0.1L, 0.49L, 0.1L, 0.0L, 0.25L};
  for (int i = 0; i < 6; ++i) list[list.Add("t" + std::to_string(i))].interest = interests[i];
  list.SortByInterest();
  EXPECT_FALSE(list.IsSortedByHash());
  for (int i = 1; i < list.Count(); ++i) EXPECT_LE(list[i - 1].interest, list[i].interest);
  EXPECT_EQ(list[0].key, "t4");
  EXPECT_EQ(list[5].key, "t2");
  // The hash order is gone, yet the lookup still succeeds because it sorts by hash again.
  EXPECT_GE(list.IndexOf("t3"), 0);  // lookups still work after a sort by interest
}

// A NaN compares false both ways, so the partition scans stop on it; the sort must still finish
// with all 50 items present and findable.
TEST(TokenList, SortByInterestStaysInBoundsWithNotANumber) {
  List list;
  for (int i = 0; i < 50; ++i) {
    list[list.Add("n" + std::to_string(i))].interest =
        i % 7 == 0 ? std::numeric_limits<long double>::quiet_NaN()
                   : static_cast<long double>(i % 5);
  }
  list.SortByInterest();
  EXPECT_EQ(list.Count(), 50);
  for (int i = 0; i < 50; ++i) EXPECT_GE(list.IndexOf("n" + std::to_string(i)), 0);
}

TEST(TokenList, ClearEmptiesTheList) {
  List list;
  list.Add("abc");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOf("abc"), -1);
}

// The list's order written the plain way: the items themselves are moved by
// the same quicksort. The list must give exactly this order at every step.
class PlainReference {
 public:
  // keep_sorted_ mirrors kKeepSorted, and sorted_ mirrors the list's sorted-by-hash flag.
  explicit PlainReference(bool keep_sorted) : keep_sorted_(keep_sorted) {}
  // Applies the list's rules. A hit raises the count only when counting. A miss is inserted after
  // equal hashes while keep-sorted and sorted, and is otherwise appended. A list of fewer than two
  // items still counts as sorted.
  void AddOccurrence(const std::string& key, bool counting) {
    const int i = IndexOf(key);
    if (i >= 0) {
      if (counting) ++items[static_cast<std::size_t>(i)].count;
      return;
    }
    TmwHashStringItem item;
    item.hash = List::HashOf(key);
    item.key = key;
    if (keep_sorted_ && sorted_) {
      auto at =
          std::upper_bound(items.begin(), items.end(), item.hash,
                           [](std::uint32_t h, const TmwHashStringItem& x) { return h < x.hash; });
      items.insert(at, item);
      return;
    }
    items.push_back(item);
    sorted_ = items.size() < 2;
  }
  void SortByInterest() {
    Sort([](const TmwHashStringItem& x) { return x.interest; });
    sorted_ = items.size() < 2;
  }
  std::vector<TmwHashStringItem> items;

 private:
  // Returns -1 without sorting when the key's hash exceeds the largest stored hash, as the list
  // does. Otherwise it sorts if needed and scans linearly; since keys are unique, the index found
  // equals the list's.
  int IndexOf(const std::string& key) {
    if (items.empty()) return -1;
    std::uint32_t max_hash = 0;
    for (const auto& x : items) max_hash = std::max(max_hash, x.hash);
    if (List::HashOf(key) > max_hash) return -1;  // no sort needed to know
    if (!sorted_) {
      Sort([](const TmwHashStringItem& x) { return x.hash; });
      sorted_ = true;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
      if (List::SameKey(items[i].key, key)) return static_cast<int>(i);
    return -1;
  }
  template <typename Key>
  void Sort(Key key) {  // Hoare quicksort, middle pivot, smaller side first
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> work{
        {0, static_cast<std::ptrdiff_t>(items.size()) - 1}};
    while (!work.empty()) {
      auto [lo, hi] = work.back();
      work.pop_back();
      while (lo < hi) {
        std::ptrdiff_t i = lo, j = hi;
        // The pivot value is copied before swaps can move the middle element.
        const auto pivot = key(items[static_cast<std::size_t>(lo + (hi - lo) / 2)]);
        do {
          while (key(items[static_cast<std::size_t>(i)]) < pivot) ++i;
          while (pivot < key(items[static_cast<std::size_t>(j)])) --j;
          // When i equals j, both indices step past the meeting point without a swap.
          if (i <= j) {
            if (i != j)
              std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
            ++i;
            --j;
          }
        } while (i <= j);
        // The side lengths j - lo and hi - i decide which side is deferred.
        if (j - lo < hi - i) {
          if (i < hi) work.push_back({i, hi});
          hi = j;
        } else {
          if (lo < j) work.push_back({lo, j});
          lo = i;
        }
      }
    }
  }
  bool keep_sorted_;
  bool sorted_ = true;
};

// Each seed runs both insertion policies against PlainReference and compares key and count at
// every position after every step, so any difference in how equal hashes are permuted fails at
// once.
TEST(TokenList, KeepsExactlyTheOrderOfSortingTheItemsThemselves) {
  // Short keys over a small alphabet: many distinct keys share a hash, so the
  // order of equal hashes (which the quicksort permutes) is exercised. Longer
  // keys over a wider alphabet give long lists with few equal hashes, the
  // other regime of the hash sort.
  struct Keys {
    const char* alphabet;
    unsigned shortest, longest;
    int most_steps;
  };
  const Keys kKeyKinds[] = {{"abcdeABCDE01", 1, 4, 450},
                            {"abcdefghijklmnopqrstuvwxyz0123456789", 4, 12, 1000}};
  for (const Keys& kind : kKeyKinds) {
    const unsigned letters = static_cast<unsigned>(std::strlen(kind.alphabet));
    for (bool keep_sorted : {false, true}) {
      for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        List list(keep_sorted ? List::InsertPolicy::kKeepSorted : List::InsertPolicy::kLazyResort);
        PlainReference plain(keep_sorted);
        const int steps =
            50 + static_cast<int>(rng() % static_cast<unsigned>(kind.most_steps - 50));
        for (int step = 0; step < steps; ++step) {
          std::string key;
          for (unsigned n = kind.shortest + rng() % (kind.longest - kind.shortest + 1); n > 0; --n)
            key += kind.alphabet[rng() % letters];
          // About a third of the steps do not count, which exercises the rule that a new key
          // starts at 1.
          const bool counting = rng() % 3 != 0;
          list.AddOccurrence(key, counting);
          plain.AddOccurrence(key, counting);
          if (rng() % 60 == 0) {  // occasionally order by an interest with many ties
            for (int i = 0; i < list.Count(); ++i) {
              // Interest is (length mod 3) / 4, so it is only 0, 0.25 or 0.5; many items tie, and
              // the quicksort's order of ties must match too.
              const long double v = static_cast<long double>(list[i].key.size() % 3) / 4;
              list[i].interest = v;
              // The reference item is found by exact key, which the list keeps unchanged from its
              // first spelling.
              auto it =
                  std::find_if(plain.items.begin(), plain.items.end(),
                               [&](const TmwHashStringItem& x) { return x.key == list[i].key; });
              it->interest = v;
            }
            list.SortByInterest();
            plain.SortByInterest();
          }
          ASSERT_EQ(list.Count(), static_cast<int>(plain.items.size()));
          for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list[i].key, plain.items[static_cast<std::size_t>(i)].key)
                << "seed " << seed << " step " << step << " position " << i;
            ASSERT_EQ(list[i].count, plain.items[static_cast<std::size_t>(i)].count);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace chaffguard::mime
