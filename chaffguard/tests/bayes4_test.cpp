/*
 * Tests the words and list databases: writing token lists (insert, update, halving, delete),
 * refreshing dates, the neutral and old cleaning passes, and the white and black list operations.
 * The fixture creates both databases in a scratch directory and opens each for writing. `Insert`
 * writes rows directly, so the cleaning tests choose counts, date and stored prob independently.
 * The `dt` checks show dates stored as yyyymmdd numbers, e.g. 20260630.
 */
#include <gtest/gtest.h>

#include "storage/bayes4.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

// Only year, month and day are set; every other field keeps its LocalDateTime default.
LocalDateTime Day(int y, int m, int d) {
  LocalDateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

class WordsDb : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabases(WithTrailingSep(dir.Str()));
    words = OpenWordsDb(WithTrailingSep(dir.Str()), true);
    list = OpenListDb(WithTrailingSep(dir.Str()), true);
  }
  // Parameters are bound by name before ExecSQL runs the statement, so prob need not agree with
  // the counts the way WriteTokenList would compute it.
  void Insert(const std::string& w, int s, int g, const LocalDateTime& dt, double prob) {
    words->AddParamText(":w", w);
    words->AddParamInt(":s", s);
    words->AddParamInt(":g", g);
    words->AddParamText(":dt", DateNumber(dt));
    words->AddParamFloat(":p", prob);
    words->ExecSQL(
        "INSERT INTO words (word, spamcount, nospamcount, dt, prob) VALUES (:w, :s, :g, :dt, :p)");
  }
  bool Has(const std::string& w) { return LookupToken(*words, w).has_value(); }

  testutil::ScratchDir dir;
  std::unique_ptr<TSQLiteDatabase> words, list;
  const LocalDateTime today = Day(2026, 6, 30);
};

TEST_F(WordsDb, WriteInsertsUpdatesHalvesAndDeletesZeroRows) {
  // Key 0 marks both tokens as new. The spam count 1500000 comes back halved to 750000, and the
  // good count 3 is halved with it to 1.
  WriteTokenList(*words, {{"s*new", 2, 0, 3, 1}, {"s*big", 1, 0, 1500000, 3}}, today);
  auto n = LookupToken(*words, "s*new");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->spamcount, 3);
  EXPECT_EQ(n->nospamcount, 1);
  auto big = LookupToken(*words, "s*big");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->spamcount, 750000);
  EXPECT_EQ(big->nospamcount, 1);
  words->AddParamInt(":k", n->key);
  EXPECT_EQ(words->GetTableValue("SELECT dt FROM words WHERE key=:k"), 20260630);
  // prob = |(3+1)/(3+1+2) - 0.5|
  words->AddParamInt(":k", n->key);
  // 0.16666… times 1000000 is read back as the integer 166666, so the check needs no
  // floating-point tolerance.
  auto t = words->GetTable("SELECT prob * 1000000 AS p FROM words WHERE key=:k");
  EXPECT_EQ(t->FieldAsInteger("p"), 166666);
  t.reset();
  // With a stored key the given counts replace the row's counts rather than add to them (20, not
  // 21, below). Spam -2 and good 0 delete the row.
  WriteTokenList(*words, {{"s*new", 0, n->key, -2, 0}}, today);
  EXPECT_FALSE(Has("s*new"));
  WriteTokenList(*words, {{"s*big", 0, big->key, 10, 20}}, today);
  EXPECT_EQ(LookupToken(*words, "s*big")->nospamcount, 20);
}

TEST_F(WordsDb, TouchRefreshesOnlyStoredTokens) {
  Insert("a", 1, 1, Day(2026, 1, 1), 0.1);
  auto a = LookupToken(*words, "a");
  // "b" has key 0, so it is not stored, and touching leaves it out rather than inserting it.
  TouchTokenList(*words, {{"a", 0, a->key, 1, 1}, {"b", 0, 0, 1, 1}}, today);
  words->AddParamInt(":k", a->key);
  EXPECT_EQ(words->GetTableValue("SELECT dt FROM words WHERE key=:k"), 20260630);
  EXPECT_FALSE(Has("b"));
}

// With 30 days, "neutral" (31 days, prob 0.1) goes. "edge" stays because 0.2 is not below the
// bound, and "recent" stays because 29 days is within the age. The return value is the number of
// rows deleted.
TEST_F(WordsDb, NeutralCleaningRemovesOldTokensBelowTwoTenths) {
  Insert("neutral", 3, 3, AddDays(today, -31), 0.1);
  Insert("edge", 3, 3, AddDays(today, -31), 0.2);
  Insert("recent", 3, 3, AddDays(today, -29), 0.1);
  EXPECT_EQ(CleanNeutral(*words, today, 30), 1);
  EXPECT_FALSE(Has("neutral"));
  EXPECT_TRUE(Has("edge"));
  EXPECT_TRUE(Has("recent"));
}

// A total of 19 at 100 days goes while 20 stays. Any row at 181 days goes. At 31 days a total of 4
// goes while 5 stays, leaving two rows.
TEST_F(WordsDb, OldCleaningAppliesTheThreeAgeRules) {
  Insert("n19", 10, 9, AddDays(today, -100), 0.4);
  Insert("n20", 10, 10, AddDays(today, -100), 0.4);
  Insert("n20old", 10, 10, AddDays(today, -181), 0.4);
  Insert("n4", 2, 2, AddDays(today, -31), 0.4);
  Insert("n5", 3, 2, AddDays(today, -31), 0.4);
  EXPECT_EQ(CleanOld(*words, today, 180, 30), 3);
  EXPECT_FALSE(Has("n19"));
  EXPECT_TRUE(Has("n20"));
  EXPECT_FALSE(Has("n20old"));
  EXPECT_FALSE(Has("n4"));
  EXPECT_TRUE(Has("n5"));
  EXPECT_EQ(CountWords(*words), 2);
}

// Addresses match regardless of case. AddOrConfirm answers true only when it inserts; a
// confirmation refreshes `dt` to today. An empty address is neither added nor listed. Cleaning at
// 30 days removes the black entry dated January 1.
TEST_F(WordsDb, ListAddsOnceThenRefreshesAndKeepsKindsApart) {
  EXPECT_TRUE(AddOrConfirm(*list, kWhiteList, "Bob@Example.com", Day(2026, 1, 1)));
  EXPECT_FALSE(AddOrConfirm(*list, kWhiteList, "bob@example.com", today));
  EXPECT_EQ(CountList(*list), 1);
  EXPECT_EQ(list->GetTableValue("SELECT dt FROM white"), 20260630);
  EXPECT_TRUE(IsListed(*list, kWhiteList, "BOB@example.com"));
  EXPECT_FALSE(IsListed(*list, kBlackList, "bob@example.com"));
  EXPECT_FALSE(AddOrConfirm(*list, kWhiteList, "", today));
  EXPECT_FALSE(IsListed(*list, kWhiteList, ""));
  EXPECT_TRUE(AddOrConfirm(*list, kBlackList, "bob@example.com", Day(2026, 1, 1)));
  RemoveListed(*list, kWhiteList, "bob@example.com");
  EXPECT_FALSE(IsListed(*list, kWhiteList, "bob@example.com"));
  EXPECT_EQ(CleanList(*list, today, 30), 1);
  EXPECT_EQ(CountList(*list), 0);
}

}  // namespace
}  // namespace chaffguard
