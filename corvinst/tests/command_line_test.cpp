/*
 * Tests BuildServiceCommandLine, InstallerDirectory and ArgumentText through table-driven cases
 * and boundary checks. Each LineCase gives the installer's own path, the desktop choice and the
 * argument text. It expects the quoted path of corvane.exe in the same folder, then -s or -sw,
 * then the arguments unchanged. The limit tests derive their inputs from kMaxCommandLine, so they
 * stay exact if that value changes. The ArgumentText cases pin down how the program name is
 * skipped.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using corvinst::ArgumentText;
using corvinst::BuildServiceCommandLine;
using corvinst::InstallerDirectory;
using corvinst::kMaxCommandLine;

// One row of the parameterized test. what becomes the generated test's name, so it may hold only
// letters, digits and underscores.
struct LineCase {
  const char* what;
  const char* module_path;
  bool desktop;
  const char* arguments;
  const char* expected;
};

class ServiceCommandLine : public testing::TestWithParam<LineCase> {};

// Every row expects a line, and a refused one stops at the ASSERT before *line is read.
TEST_P(ServiceCommandLine, IsBuiltFromTheInstallersDirectory) {
  const LineCase& c = GetParam();
  const auto line = BuildServiceCommandLine(c.module_path, c.desktop, c.arguments);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, c.expected);
}

// The rows show four rules: slashes become backslashes; a drive root or UNC folder keeps its form;
// a doubled backslash before the name yields one; and a name with no folder, or only a drive as in
// C:corvinst.exe, gives a bare corvane.exe.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceCommandLine,
    testing::Values(
        LineCase{"Plain", R"(C:\Corvane\corvinst.exe)", false, "",
                 R"("C:\Corvane\corvane.exe" -s)"},
        LineCase{"DesktopInteraction", R"(C:\Corvane\corvinst.exe)", true, "",
                 R"("C:\Corvane\corvane.exe" -sw)"},
        LineCase{"ArgumentsPassedOn", R"(C:\Corvane\corvinst.exe)", false, "-x test",
                 R"("C:\Corvane\corvane.exe" -s -x test)"},
        LineCase{"ArgumentsAfterDesktopSwitch", R"(C:\Corvane\corvinst.exe)", true, "-x test",
                 R"("C:\Corvane\corvane.exe" -sw -x test)"},
        LineCase{"ArgumentsKeptUnchanged", R"(C:\Corvane\corvinst.exe)", false, R"("a b"  c/d )",
                 R"("C:\Corvane\corvane.exe" -s "a b"  c/d )"},
        // Unquoted, the service manager would try C:\Program.exe and
        // C:\Program Files\Corvane.exe first.
        LineCase{"FolderWithBlanks", R"(C:\Program Files\Corvane Mail\corvinst.exe)", false,
                 "-x test", R"("C:\Program Files\Corvane Mail\corvane.exe" -s -x test)"},
        LineCase{"ForwardSlashes", "C:/Corvane/Mail/corvinst.exe", false, "",
                 R"("C:\Corvane\Mail\corvane.exe" -s)"},
        LineCase{"MixedSlashes", R"(C:/Corvane\Mail/corvinst.exe)", false, "",
                 R"("C:\Corvane\Mail\corvane.exe" -s)"},
        LineCase{"DriveRoot", R"(C:\corvinst.exe)", false, "", R"("C:\corvane.exe" -s)"},
        LineCase{"DirectoryEndingInColon", "C:/corvinst.exe", false, "", R"("C:\corvane.exe" -s)"},
        LineCase{"UncPath", R"(\\server\share\corvinst.exe)", false, "",
                 R"("\\server\share\corvane.exe" -s)"},
        LineCase{"DirectoryEndingInBackslash", R"(C:\Corvane\\corvinst.exe)", false, "",
                 R"("C:\Corvane\corvane.exe" -s)"},
        LineCase{"NoDirectoryAtAll", "corvinst.exe", false, "", R"("corvane.exe" -s)"},
        LineCase{"DriveRelativeName", "C:corvinst.exe", false, "", R"("corvane.exe" -s)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.what); });

// The base `"C:\Corvane\corvane.exe" -s ` is 28 characters, including the blank that separates the
// switch from the arguments. kMaxCommandLine minus 28 x's therefore lands the line exactly on the
// limit.
TEST(ServiceCommandLineLimit, AcceptsExactly255Characters) {
  const std::string dir = R"(C:\Corvane\)";
  const std::string base = '"' + dir + "corvane.exe\" -s ";
  const std::string arguments(kMaxCommandLine - base.size(), 'x');
  const auto line = BuildServiceCommandLine(dir + "corvinst.exe", false, arguments);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), kMaxCommandLine);
  EXPECT_EQ(*line, base + arguments);
}

// One character past the case above: the result must be empty, not a shortened line.
TEST(ServiceCommandLineLimit, RefusesOneCharacterMore) {
  const std::string dir = R"(C:\Corvane\)";
  const std::string base = '"' + dir + "corvane.exe\" -s ";
  const std::string arguments(kMaxCommandLine - base.size() + 1, 'x');
  EXPECT_FALSE(BuildServiceCommandLine(dir + "corvinst.exe", false, arguments).has_value());
}

// Both calls use the same arguments, so only the extra w decides the outcome.
TEST(ServiceCommandLineLimit, CountsTheDesktopSwitch) {
  const std::string dir = R"(C:\Corvane\)";
  // 255 characters with " -s", 256 with " -sw".
  const std::string arguments(kMaxCommandLine - ('"' + dir + "corvane.exe\" -s ").size(), 'x');
  EXPECT_TRUE(BuildServiceCommandLine(dir + "corvinst.exe", false, arguments).has_value());
  EXPECT_FALSE(BuildServiceCommandLine(dir + "corvinst.exe", true, arguments).has_value());
}

TEST(ServiceCommandLineLimit, RefusesALongDirectoryInsteadOfCuttingIt) {
  const std::string dir = "C:\\" + std::string(250, 'd');
  EXPECT_FALSE(BuildServiceCommandLine(dir + "\\corvinst.exe", false, "").has_value());
}

// Refused whatever the desktop choice or arguments.
TEST(ServiceCommandLineLimit, RefusesAnEmptyModulePath) {
  EXPECT_FALSE(BuildServiceCommandLine("", false, "").has_value());
  EXPECT_FALSE(BuildServiceCommandLine("", true, "-x test").has_value());
}

TEST(ServiceCommandLineLimit, RefusesAModulePathHoldingAQuote) {
  // It would end the quoted path early; no Windows path holds one.
  EXPECT_FALSE(BuildServiceCommandLine(R"(C:\a" -x "\corvinst.exe)", false, "").has_value());
}

// The trailing-backslash case shows the cut falls at the last backslash even when nothing follows
// it.
TEST(InstallerDirectoryTest, CutsAtTheLastBackslashAfterTurningSlashes) {
  EXPECT_EQ(InstallerDirectory("C:/a/b/corvinst.exe"), R"(C:\a\b)");
  EXPECT_EQ(InstallerDirectory(R"(C:\a\b\)"), R"(C:\a\b)");
  EXPECT_EQ(InstallerDirectory("corvinst.exe"), "");
}

// Without the backslash, C: alone would mean the current folder on that drive.
TEST(InstallerDirectoryTest, KeepsTheBackslashOfADriveRoot) {
  EXPECT_EQ(InstallerDirectory(R"(C:\corvinst.exe)"), R"(C:\)");
  EXPECT_EQ(InstallerDirectory("D:/corvinst.exe"), R"(D:\)");
}

struct ArgCase {
  const char* what;
  const char* command_line;
  const char* expected;
};

class ArgumentTextOf : public testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentTextOf, SkipsTheProgramNameAndFollowingBlanks) {
  EXPECT_EQ(ArgumentText(GetParam().command_line), GetParam().expected);
}

// The program name ends at the first blank, or at the closing quote when it starts with one.
// Blanks and tabs after it are dropped and everything else is kept. An unclosed quote swallows the
// whole line, which gives empty arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTextOf,
    testing::Values(ArgCase{"NameOnly", "corvinst.exe", ""},
                    ArgCase{"NameAndBlanks", "corvinst.exe   ", ""},
                    ArgCase{"Plain", "corvinst.exe -x test", "-x test"},
                    ArgCase{"TabsAndBlanksSkipped", "corvinst.exe \t -x test", "-x test"},
                    ArgCase{"InnerAndTrailingBlanksKept", "corvinst.exe -x  test ", "-x  test "},
                    ArgCase{"QuotedNameWithBlanks", R"("C:\Program Files\corvinst.exe" -x)", "-x"},
                    ArgCase{"QuotedArgumentsKept", R"(corvinst.exe "a b" c)", R"("a b" c)"},
                    ArgCase{"TextRightAfterClosingQuote", R"("C:\x.exe"-x test)", "-x test"},
                    ArgCase{"UnclosedQuote", R"("C:\x y.exe -x)", ""}, ArgCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.what); });

}  // namespace
