// The tomcat controller's cases that need a system without drive letters.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/tomcat.h"
#include "testutil.h"

namespace {

using namespace control;

// The interpreter is looked for at each use: the sysnative one appears and
// disappears under a running controller. (Relative to the current folder
// here, where the backslashes are part of one file name.)
TEST(TomcatModule, InterpreterIsChosenAtEachUse) {
  testutil::ScratchDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(tTomcat::Interpreter(), "cmd");
  testutil::WriteFile(kSysnativeInterpreter, "MZ");
  EXPECT_EQ(tTomcat::Interpreter(), kSysnativeInterpreter);
  std::filesystem::remove(kSysnativeInterpreter);
  EXPECT_EQ(tTomcat::Interpreter(), "cmd");
  std::filesystem::current_path(cwd);
}

}  // namespace
