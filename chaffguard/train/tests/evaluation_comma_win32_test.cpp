// Under a C locale with a decimal comma, chaffguard-train's held-out report
// and its --holdout number keep the ".": percentages, the goal line, and
// "2.5" read as two and a half percent ("2,5" refused).
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "comma_locale.h"
#include "train/evaluation.h"
#include "train/holdout.h"

namespace chaffguard::train {
namespace {

using testutil::CommaLocale;

// One stored token with counts (spam, good), as a look-up leaves it.
mime::TmwQuickAndDirtyHashStrings Looked(int spam, int good) {
  mime::TmwQuickAndDirtyHashStrings list;
  auto& item = list[list.Add("word")];
  item.database_key = 1;
  item.spam_count = spam;
  item.good_count = good;
  return list;
}

TEST_F(CommaLocale, ReportAndHoldoutNumberUseAPoint) {
  EXPECT_EQ(FormatPercent(1, 3), "33.33 %");
  HeldOutEvaluation ev{Settings()};
  for (int i = 0; i < 2; ++i) ev.AddLookedUp(Looked(0, 9), false);  // good mail
  ev.AddLookedUp(Looked(98, 0), true);                              // caught
  ev.AddLookedUp(Looked(0, 9), true);                               // missed
  const std::string r = EvaluationReport(ev, Advise(ev), "C:\\cg\\chaffguard.ini");
  EXPECT_NE(r.find("  missed spam:     1 of 2 spam (50.00 %)\n"), std::string::npos) << r;
  EXPECT_NE(r.find("at most 0.50 % false positives and 10.00 % missed spam"), std::string::npos)
      << r;
  for (size_t at = r.find(','); at != std::string::npos; at = r.find(',', at + 1))
    EXPECT_FALSE(at + 1 < r.size() && r[at + 1] >= '0' && r[at + 1] <= '9')
        << "a decimal comma at " << at << ":\n"
        << r;

  double percent = -1;
  EXPECT_TRUE(ParseHoldoutPercent("2.5", percent));
  EXPECT_DOUBLE_EQ(percent, 2.5);
  EXPECT_FALSE(ParseHoldoutPercent("2,5", percent));
}

}  // namespace
}  // namespace chaffguard::train
