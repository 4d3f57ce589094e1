// chaffguard-host --configure where there is no window system: CONFIGURE is
// called and answers 1, and the configure flow itself (loading the settings,
// filling the form) writes nothing: only the dialog's OK stores anything, and
// there is no dialog here. What the dialog's buttons write or leave, and the
// answer after each, is checked under Wine by chaffguard_gui.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostrun.h"
#include "testutil.h"

namespace {

using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

TEST(ConfigureHost, WithoutAWindowAnswersOneAndStoresNothingOutsideTheDialog) {
  ScratchDir dir;
  const std::string ini = "[bayDynamic]\r\nbaySpamProb=53\r\n";
  WriteFile(dir.File("chaffguard.ini"), ini);
  WriteFile(dir.File("cgwhite.txt"), "*@example.com\n");
  for (const char* version : {"4.1", "4.0"}) {
    auto r = cg_test::RunHostHere({"--configure", "--host-version", version, "--base", dir.Str()},
                                  dir.Str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CONFIGURE\t1\n");
  }
  EXPECT_EQ(ReadFile(dir.File("chaffguard.ini")), ini);
  EXPECT_EQ(ReadFile(dir.File("cgwhite.txt")), "*@example.com\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("cgexclde.txt")));
}

TEST(ConfigureHost, ConfigureTakesNoMessages) {
  ScratchDir dir;
  WriteFile(dir.File("m.eml"), "Subject: x\r\n\r\nbody\r\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--configure"},
      {"--configure", "--base", dir.Str(), dir.File("m.eml")},
      {"--configure", "--base", dir.Str(), "--from", "a@b"},
      {"--configure", "--base", dir.Str(), "--to", "c@d"}};
  for (const auto& args : cases) {
    auto r = cg_test::RunHostHere(args, dir.Str());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
