// The held-out evaluation: verdicts on small hand-made databases whose
// counts make the expected false positives and missed spam known at each
// setting, the sweep against the plug-in's own classify per setting, the
// advice and the printed report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bayes/bayscore.h"
#include "bayes/baytokens.h"
#include "platform/clock.h"
#include "storage/bayes4.h"
#include "testutil.h"
#include "text/mystrlist.h"
#include "train/evaluation.h"

namespace chaffguard::train {
namespace {

std::vector<std::string> Message(const std::string& body) {
  TMyStringList l;
  l.SetText("Subject: x\r\n\r\n" + body + "\r\n");  // no token from the headers
  return l.lines;
}

// Ten words the database has never seen (probability 0.40 each).
const char kUnknown[] = "alpha bravo charlie delta echo foxtrot golf hotel india juliet";

// Token counts (spam, good) chosen so that:
//   "cheapmeds" and "promo" (9, 1): 10/12 = 0.83 with boost 1 (spam),
//       10/13 = 0.77 with boost 2 (not spam);
//   "casino" (98, 0): 0.99 whatever the boost; with n unknown words beside it
//       the score is 1 / (1 + 1.5^n / 99), above 0.80 only for n <= 7, so
//       only 5 of its 11 tokens (not 10 or more) make it spam;
//   "invoice" (0, 9): good mail at every setting.
class HandMade : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabases(dir.Str());
    db = OpenWordsDb(dir.Str(), false);
    WriteTokenList(*db,
                   {{"cheapmeds", 0, 0, 9, 1},
                    {"promo", 0, 0, 9, 1},
                    {"casino", 0, 0, 98, 0},
                    {"invoice", 0, 0, 0, 9}},
                   Now());
  }
  void AddFour(HeldOutEvaluation& ev) {
    ev.AddMessage(Message("cheapmeds"), true, *db);                        // missed unless boost 1
    ev.AddMessage(Message(std::string("casino ") + kUnknown), true, *db);  // missed unless 5 tokens
    ev.AddMessage(Message("invoice"), false, *db);                         // good everywhere
    ev.AddMessage(Message("promo"), false, *db);  // a false positive with boost 1
  }
  const SweepPoint& At(const HeldOutEvaluation& ev, int boost, int tokens) {
    for (const auto& p : ev.Sweep())
      if (p.boost == boost && p.max_tokens == tokens) return p;
    ADD_FAILURE() << "no point " << boost << "/" << tokens;
    return ev.Sweep().front();
  }
  testutil::ScratchDir dir;
  std::unique_ptr<TSQLiteDatabase> db;
};

TEST_F(HandMade, CountsFalsePositivesAndMissedSpamAtEachSetting) {
  HeldOutEvaluation ev{Settings()};
  AddFour(ev);
  EXPECT_EQ(ev.Sweep().size(), 5u * 10u);
  struct Want {
    int boost, tokens;
    long long fp, fn;
  } wants[] = {
      {2, 25, 0, 2}, {1, 25, 1, 1},  {2, 5, 0, 1},  {1, 5, 1, 0},
      {3, 5, 0, 1},  {5, 100, 0, 2}, {1, 10, 1, 1}, {4, 10, 0, 2},
  };
  for (const auto& w : wants) {
    const Tally& t = At(ev, w.boost, w.tokens).tally;
    EXPECT_EQ(t.ham, 2);
    EXPECT_EQ(t.spam, 2);
    EXPECT_EQ(t.false_positives, w.fp) << w.boost << "/" << w.tokens;
    EXPECT_EQ(t.missed_spam, w.fn) << w.boost << "/" << w.tokens;
  }
  const Tally& now = ev.AtSettings();
  EXPECT_EQ(now.false_positives, 0);
  EXPECT_EQ(now.missed_spam, 2);
}

TEST_F(HandMade, TheSettingsPointFollowsTheSettings) {
  Settings s;
  s.bayNoSpamBoost = 1;
  s.bayClasifyMaxTokens = 12;  // not in the fixed list: added to the sweep
  HeldOutEvaluation ev{s};
  AddFour(ev);
  EXPECT_EQ(ev.Sweep().size(), 5u * 11u);
  EXPECT_EQ(ev.Sweep()[static_cast<size_t>(ev.SettingsIndex())].boost, 1);
  EXPECT_EQ(ev.Sweep()[static_cast<size_t>(ev.SettingsIndex())].max_tokens, 12);
  EXPECT_EQ(ev.AtSettings().false_positives, 1);
  EXPECT_EQ(ev.AtSettings().missed_spam, 1);
  // A lower threshold makes every message here spam (invoice scores 0.05
  // with boost 2, 0.09 with boost 1).
  s.baySpamProb = 0.04;
  HeldOutEvaluation low{s};
  AddFour(low);
  EXPECT_EQ(low.AtSettings().false_positives, 2);
  EXPECT_EQ(low.AtSettings().missed_spam, 0);
}

// Every point of the sweep against a fresh run of the plug-in's path with
// that point's settings: tokenize, look up, classify, threshold.
TEST_F(HandMade, EachPointIsThePluginsOwnVerdictAtThatSetting) {
  WriteTokenList(*db, {{"bravo", 0, 0, 3, 2}, {"delta", 0, 0, 1, 4}, {"su*x", 0, 0, 2, 2}}, Now());
  const std::vector<std::pair<std::string, bool>> messages = {
      {"cheapmeds", true},
      {std::string("casino ") + kUnknown, true},
      {"invoice", false},
      {"promo", false},
      {"promo bravo bravo delta casino invoice", true},
      {"delta delta alpha cheapmeds promo golf", false},
      {"casino casino invoice echo", false}};
  HeldOutEvaluation ev{Settings()};
  for (const auto& m : messages) ev.AddMessage(Message(m.first), m.second, *db);
  for (const SweepPoint& p : ev.Sweep()) {
    Settings s;
    s.bayNoSpamBoost = p.boost;
    s.bayClasifyMaxTokens = p.max_tokens;
    Tally want;
    for (const auto& m : messages) {
      mime::TmwQuickAndDirtyHashStrings tokens;
      const std::string text = DecodedFilteredText(Message(m.first), s, MimeWalkOptions{}, tokens);
      TokenizeMessage(text, s, tokens);
      LookupTokens(tokens, *db, s);
      const bool spam = IsSpamScore(Classify(tokens, s.bayClasifyMaxTokens, nullptr), s);
      if (m.second) {
        ++want.spam;
        want.missed_spam += spam ? 0 : 1;
      } else {
        ++want.ham;
        want.false_positives += spam ? 1 : 0;
      }
    }
    EXPECT_EQ(p.tally.false_positives, want.false_positives) << p.boost << "/" << p.max_tokens;
    EXPECT_EQ(p.tally.missed_spam, want.missed_spam) << p.boost << "/" << p.max_tokens;
    EXPECT_EQ(p.tally.ham, want.ham);
    EXPECT_EQ(p.tally.spam, want.spam);
  }
}

TEST_F(HandMade, NothingIsWrittenToTheDatabase) {
  const long long before = CountWords(*db);
  HeldOutEvaluation ev{Settings()};
  AddFour(ev);
  EXPECT_EQ(CountWords(*db), before);
  const auto row = LookupToken(*db, "casino");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->spamcount, 98);
  EXPECT_EQ(row->nospamcount, 0);
}

TEST_F(HandMade, AdvisesTheSmallestChangeThatKeepsFalsePositivesWithinTheGoal) {
  // Two ham: 0.5 % of them is no false positive at all, so boost 1 is out;
  // 5 tokens catch the casino spam without a false positive.
  HeldOutEvaluation few{Settings()};
  AddFour(few);
  const Advice a = Advise(few);
  EXPECT_TRUE(a.change);
  EXPECT_EQ(a.best.boost, 2);  // unchanged: the smaller change among equals
  EXPECT_EQ(a.best.max_tokens, 5);
  EXPECT_EQ(a.best.tally.missed_spam, 1);
  EXPECT_FALSE(a.goal_met);  // 1 of 2 spam missed

  // With 200 more ham, one false positive is within 0.5 %: boost 1 and 5
  // tokens catch both spam.
  HeldOutEvaluation many{Settings()};
  AddFour(many);
  for (int i = 0; i < 200; ++i) many.AddMessage(Message("invoice"), false, *db);
  const Advice b = Advise(many);
  EXPECT_TRUE(b.change);
  EXPECT_EQ(b.best.boost, 1);
  EXPECT_EQ(b.best.max_tokens, 5);
  EXPECT_EQ(b.best.tally.false_positives, 1);
  EXPECT_EQ(b.best.tally.missed_spam, 0);
  EXPECT_TRUE(b.goal_met);

  // A stricter goal (no false positive) keeps boost 2.
  EvaluationGoal strict;
  strict.max_false_positive_percent = 0;
  EXPECT_EQ(Advise(many, strict).best.boost, 2);
}

TEST_F(HandMade, KeepsTheSettingsWhenNothingDoesBetter) {
  HeldOutEvaluation ev{Settings()};
  ev.AddMessage(Message("invoice"), false, *db);
  ev.AddMessage(Message("casino"), true, *db);
  const Advice a = Advise(ev);
  EXPECT_FALSE(a.change);
  EXPECT_TRUE(a.goal_met);
  const std::string r = EvaluationReport(ev, a, "/srv/cg/chaffguard.ini");
  EXPECT_NE(r.find("Advice: keep the settings"), std::string::npos) << r;
  EXPECT_EQ(r.find("bayNoSpamBoost=1\n"), std::string::npos) << r;
}

TEST_F(HandMade, NoAdviceWithoutHamAndSpamHeldOut) {
  HeldOutEvaluation ev{Settings()};
  ev.AddMessage(Message("cheapmeds"), true, *db);
  const Advice a = Advise(ev);
  EXPECT_FALSE(a.change);
  EXPECT_FALSE(a.goal_met);
  EXPECT_NE(EvaluationReport(ev, a, "x.ini").find("Too few held out"), std::string::npos);
}

TEST_F(HandMade, ReportPrintsTheFiguresAndTheIniLinesToChange) {
  HeldOutEvaluation ev{Settings()};
  AddFour(ev);
  for (int i = 0; i < 200; ++i) ev.AddMessage(Message("invoice"), false, *db);
  const std::string r = EvaluationReport(ev, Advise(ev), "/srv/cg/chaffguard.ini");
  for (
      const char* want : {
          "Held-out check: 202 ham and 2 spam messages",
          "At the settings (bayNoSpamBoost=2, bayClasifyMaxTokens=25, baySpamProb=80):\n",
          "  false positives: 0 of 202 ham (0.00 %)\n",
          "  missed spam:     2 of 2 spam (100.00 %)\n",
          "Advice: change bayNoSpamBoost from 2 to 1 and bayClasifyMaxTokens from 25 to 5:\n",
          "  false positives 0 -> 1 of 202 ham (0.00 % -> 0.50 %)\n",
          "  missed spam     2 -> 0 of 2 spam (100.00 % -> 0.00 %)\n"
          "  (chosen on these messages: expect other mail to come out somewhat worse)\n",
          "[bayDynamic] section of \"/srv/cg/chaffguard.ini\"",
          "\n  bayNoSpamBoost=1\n  bayClasifyMaxTokens=5\n",
          "The goal, at most 0.50 % false positives and 10.00 % missed spam, is met with the advice",
      })
    EXPECT_NE(r.find(want), std::string::npos) << "missing: " << want << "\nin:\n" << r;
  // The sweep table: the settings' cell and the advised one are marked.
  EXPECT_NE(r.find("0/2*"), std::string::npos) << r;
  EXPECT_NE(r.find("1/0+"), std::string::npos) << r;
}

TEST(FormatPercent, TwoDecimalsRoundedHalfUpFromIntegers) {
  struct Case {
    long long part, whole;
    const char* want;
  } cases[] = {
      {1, 3, "33.33 %"},
      {2, 3, "66.67 %"},
      {0, 5, "0.00 %"},
      {1, 8, "12.50 %"},
      {1, 200, "0.50 %"},
      {1, 800, "0.13 %"},
      {7, 7, "100.00 %"},
      {5, 0, "-"},
      {1, 100000, "0.00 %"},
      {1, 20000, "0.01 %"},
      {123456, 1000000, "12.35 %"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPercent(c.part, c.whole), c.want) << c.part << "/" << c.whole;
}

}  // namespace
}  // namespace chaffguard::train
