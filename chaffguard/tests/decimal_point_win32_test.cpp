// Under a host whose C locale writes numbers with a decimal comma (the
// plug-in shares the C run-time with the mail server), every number the
// plug-in writes keeps its ".": the score line, the probability header and
// the statistics percentages.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>

#include "bayes/bayscore.h"
#include "comma_locale.h"
#include "hostrun.h"
#include "plugin_log_lines.h"
#include "storage/stats.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

using testutil::CommaLocale;

TEST_F(CommaLocale, NumbersAreWrittenWithAPoint) {
  EXPECT_EQ(FormatFixed(0.1234L, 4), "0.1234");
  testutil::ScratchDir dir;
  const std::string data = WithTrailingSep(dir.Str());
  CountEvent(data, "v", kStatSpam);
  CountEvent(data, "v", kStatNoSpam);
  CountEvent(data, "v", kStatNoSpam);
  const std::string stat = testutil::ReadFile(dir.File(kStatAllFile));
  EXPECT_NE(stat.find("\r\nspampercent=33.33%\r\n"), std::string::npos) << stat;
  EXPECT_NE(stat.find("\r\nmissedRate=0.0000%\r\n"), std::string::npos) << stat;

  // The whole call through the host, with the plug-in loaded into this process.
  std::filesystem::create_directories(dir.Path() / "MAIL" / "bob");
  testutil::WriteFile(dir.File("chaffguard.ini"),
                      "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") +
                          "\r\nHoneyPot=bob@localhost\r\n");
  testutil::WriteFile(dir.File("m.eml"),
                      "Received: from c (8.8.8.8) by m\r\nSubject: hi\r\n\r\nhello there\r\n");
  auto r = cg_test::RunHostHere(
      {"--base", dir.Str(), "--from", "eve@ext.org", "--to", "bob@localhost", dir.File("m.eml")},
      dir.Str());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(cg_test::PluginLogged(dir.File("cg.log"), "SSPAM! 1.0000"))
      << testutil::ReadFile(dir.File("cg.log"));
  const std::string job =
      r.out.substr(r.out.rfind('\t') + 1, r.out.find_last_not_of("\r\n") - r.out.rfind('\t'));
  EXPECT_NE(testutil::ReadFile(job).find("X-CHAFFGUARD: probability - 100.0%\r\n"),
            std::string::npos)
      << testutil::ReadFile(job);
}

}  // namespace
}  // namespace chaffguard
