/*
 * Tests the Launch helpers against FakeLauncher while a RecordingLog captures their log lines, and
 * tests the quoting helpers by parsing their output with SplitCommandLine, a parser with the
 * Windows C run-time's rules. The fixture sets the global Process().root and resets the global
 * Process and Config values afterwards so tests do not leak state into each other. Return values
 * checked here are the helpers' failure conventions: -1, 0, 1 or false, depending on the helper.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/launch_helpers.h"
#include "fakes.h"

namespace {

using namespace control;
using control_test::FakeLauncher;
using control_test::LogEntry;
using control_test::RecordingLog;
using W = ILauncher::WaitResult;

class LaunchHelpers : public ::testing::Test {
 protected:
  void SetUp() override { Process().root = "c:\\ostrel\\"; }
  void TearDown() override {
    Process() = ProcessValues{};
    Config() = tConfig{};
  }
  FakeLauncher fake;
  Launch launch{fake};
  RecordingLog log;
};

// An empty verb is chosen only for an admin below major version 6; every other case asks for
// elevation with "runas". The call returns 0 because the fake's default ShellRun succeeds and its
// Wait reports the end at once.
TEST_F(LaunchHelpers, RunAsAdminUsesRunasFromWindowsSixEvenForAnAdmin) {
  struct Case {
    std::uint32_t major;
    bool admin;
    const char* verb;
  } cases[] = {
      {6, true, "runas"}, {10, true, "runas"}, {5, false, "runas"}, {5, true, ""}, {4, true, ""}};
  for (const Case& c : cases) {
    fake.calls.clear();
    fake.major = c.major;
    fake.admin = c.admin;
    EXPECT_EQ(launch.RunAsAdmin("net", "start \"Apache\"", kSwHide), 0);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].verb, c.verb) << c.major << c.admin;
    EXPECT_EQ(fake.calls[0].file, "net");
    EXPECT_EQ(fake.calls[0].params, "start \"Apache\"");
    EXPECT_EQ(fake.calls[0].dir, "");
    EXPECT_EQ(fake.calls[0].show, kSwHide);
  }
}

TEST_F(LaunchHelpers, RunAsAdminReportsRefusalAndWaitOutcomes) {
  // A refused start returns the error code itself, and SystemErrorMessage strips the fake's
  // trailing CR LF.
  fake.shell_results = {{false, 0, 1223}};
  EXPECT_EQ(launch.RunAsAdmin("net", "x", kSwHide), 1223);
  EXPECT_EQ(launch.SystemErrorMessage(1223), "The operation was canceled by the user.");

  // A start without a process handle cannot be waited on, so RunAsAdmin returns -1.
  fake.shell_results = {{true, 0, 0}};  // started, but no process handle
  EXPECT_EQ(launch.RunAsAdmin("net", "x", kSwHide), -1);

  // ProcessMessages runs once per timed-out wait (two here), the result is 0 whatever the exit
  // code, and the handle 77 from ShellRun is closed afterwards.
  fake.waits = {W::kTimeout, W::kTimeout, W::kEnded};
  fake.messages_processed = 0;
  fake.exit_code = 2;  // the program's own code is not read
  EXPECT_EQ(launch.RunAsAdmin("net", "x", kSwHide), 0);
  EXPECT_EQ(fake.messages_processed, 2);
  EXPECT_EQ(fake.closed.back(), 77u);
}

TEST_F(LaunchHelpers, QuittingEndsWaitsWithSuccess) {
  // The queue holds far more timeouts than needed; setting quitting on the third wait must end the
  // loop there with 0. ExecuteFile also returns 0 after three waits, even though ExitCode is set
  // to fail, which would otherwise give -1.
  fake.waits = std::deque<W>(1000, W::kTimeout);
  int waits = 0;
  fake.on_wait = [&] {
    if (++waits == 3) Process().quitting = true;
  };
  EXPECT_EQ(launch.RunAsAdmin("net", "x", kSwHide), 0);
  EXPECT_EQ(waits, 3);
  Process().quitting = false;
  waits = 0;
  fake.exit_code_ok = false;
  EXPECT_EQ(launch.ExecuteFile("open", "a.exe", "", true, kSwShow), 0);
  EXPECT_EQ(waits, 3);
}

TEST_F(LaunchHelpers, ExecuteFileGivesExitCodeOrMinusOne) {
  fake.exit_code = 7;
  // Waiting returns the exit code, 7 here; without waiting, the code read at once is returned as
  // is, so kStillActive gives 259. A failed start and a failed ExitCode each give -1.
  EXPECT_EQ(launch.ExecuteFile("open", "a.exe", "-x", true, kSwShow, "d"), 7);
  EXPECT_EQ(fake.calls.back().dir, "d");
  fake.exit_code = kStillActive;
  EXPECT_EQ(launch.ExecuteFile("open", "a.exe", "", false, kSwShow), 259);
  fake.shell_results = {{false, 0, 2}};
  EXPECT_EQ(launch.ExecuteFile("open", "a.exe", "", true, kSwShow), -1);
  fake.exit_code_ok = false;
  EXPECT_EQ(launch.ExecuteFile("open", "a.exe", "", true, kSwShow), -1);
}

TEST_F(LaunchHelpers, RunProcessWithoutWaitFillsPidAndGivesZeroForARunningProgram) {
  fake.exit_code = kStillActive;
  std::uint32_t pid = 0;
  // Without waiting, kStillActive turns into 0 and the pid from NewProcess (4242) is filled in;
  // with waiting, the exit code 3 is returned; a failed NewProcess gives 0.
  EXPECT_EQ(launch.RunProcess("corvane.exe", kSwHide, false, &pid), 0u);
  EXPECT_EQ(pid, 4242u);
  fake.exit_code = 3;
  EXPECT_EQ(launch.RunProcess("x.exe", kSwHide, true), 3u);
  fake.create_ok = false;
  EXPECT_EQ(launch.RunProcess("missing.exe", kSwHide, true), 0u);
}

TEST_F(LaunchHelpers, ShellOpenDefaultsToTheRoot) {
  // The fake answers 42; the helper fills in the root as directory and kSwShow.
  EXPECT_EQ(launch.ShellOpen("http://localhost/"), 42);
  EXPECT_EQ(fake.calls.back().dir, "c:\\ostrel\\");
  EXPECT_EQ(fake.calls.back().show, kSwShow);
}

TEST_F(LaunchHelpers, KillProcessAnswersWhetherTheProcessWasEnded) {
  // Pid 10 opens and terminates, 11 opens but fails to terminate, 12 is not in the map and cannot
  // be opened.
  fake.killable = {{10, true}, {11, false}};
  EXPECT_TRUE(launch.KillProcess(10));
  EXPECT_FALSE(launch.KillProcess(11));
  EXPECT_FALSE(launch.KillProcess(12));
}

TEST_F(LaunchHelpers, ErrorsAreLoggedWithToolsTagAndGiveFailureValues) {
  // Each helper catches the fake's exception, logs one ltError line under the "Tools" tag, and
  // returns its failure value: 0, 0, -1, 1 and false in turn.
  fake.throw_on_call = true;
  EXPECT_EQ(launch.RunProcess("a b", kSwHide, false), 0u);
  EXPECT_EQ(launch.ShellOpen("f.txt"), 0);
  EXPECT_EQ(launch.ExecuteFile("open", "e.exe", "", true, kSwShow), -1);
  EXPECT_EQ(launch.RunAsAdmin("net", "", kSwHide), 1);
  EXPECT_FALSE(launch.KillProcess(9));
  EXPECT_EQ(log.lines, (std::vector<LogEntry>{
                           {"Tools", "EXCEPTION: 无法运行进程: a b", ltError},
                           {"Tools", "EXCEPTION: 无法执行文件: f.txt", ltError},
                           {"Tools", "EXCEPTION: Problem shell executing e.exe", ltError},
                           {"Tools", "EXCEPTION: 以管理员身份运行的问题 net", ltError},
                           {"Tools", "EXCEPTION: 问题终止PID 9", ltError},
                       }));
}

// Splits a command line the way the C run-time of a Windows program does.
std::vector<std::string> SplitCommandLine(const std::string& s) {
  // Backslashes matter only before a quote: 2n of them give n and leave the quote to toggle
  // quoting, 2n+1 give n and a literal quote, so a\"b yields a"b; inside quotes, a doubled quote
  // gives one literal quote. An opening and closing quote with nothing between them still pushes
  // an empty argument.
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      std::size_t bs = 0;
      while (i < s.size() && s[i] == '\\') ++bs, ++i;
      if (i < s.size() && s[i] == '"') {
        arg.append(bs / 2, '\\');
        if (bs % 2) {
          arg += '"';
        } else if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(bs, '\\');
        // If the backslashes ran to the end of the text, they were appended and nothing more is
        // added.
        if (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) arg += s[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

TEST(QuoteArgument, AnyTextBecomesExactlyOneArgument) {
  // Includes texts with quotes, shell operators, % expansions, an empty name and trailing
  // backslashes, which the parser would halve before a closing quote unless QuoteArgument doubles
  // them.
  const std::string names[] = {"Apache", "a\"b", "x\" & del /q *", "ends\\", "a\\\"b",
                               "%PATH%", "",     "\\\\srv\\"};
  for (const auto& n : names) {
    EXPECT_EQ(SplitCommandLine("start " + QuoteArgument(n)), (std::vector<std::string>{"start", n}))
        << n;
  }
  EXPECT_EQ(QuoteArgument("Apache"), "\"Apache\"");
}

TEST(PlainArgument, QuotesOnlyWhatAParserWouldSplitOrAct) {
  const struct {
    std::string in, out;
  } cases[] = {{"FileZillaServer", "FileZillaServer"},
               {"a-b_c.d", "a-b_c.d"},
               {"My FTP", "\"My FTP\""},
               {"a\"&calc", "\"a\\\"&calc\""},
               {"x|y", "\"x|y\""},
               {"50%", "\"50%\""},
               {"", "\"\""},
               {"tab\there", "\"tab\there\""}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlainArgument(c.in), c.out) << c.in;
    EXPECT_EQ(SplitCommandLine("-servicename " + PlainArgument(c.in)),
              (std::vector<std::string>{"-servicename", c.in}));
  }
}

TEST(InterpreterLine, ScriptStaysOneQuotedWordAndUnsafeTextsAreNamed) {
  // The script path is quoted and the whole /c text is wrapped in one more pair of quotes, with
  // any arguments placed after the path's closing quote but inside the outer pair.
  EXPECT_EQ(InterpreterParams("c:\\a&b\\x.bat", ""), "/c \"\"c:\\a&b\\x.bat\"\"");
  EXPECT_EQ(InterpreterParams("c:\\r\\x.bat", "install Tomcat7"),
            "/c \"\"c:\\r\\x.bat\" install Tomcat7\"");
  const struct {
    std::string text;
    bool path_ok, argument_ok;
  } cases[] = {
      {"c:\\my root (x86)\\a&b,c;d=e\\s.bat", true, false},
      {"install Tomcat 7", true, true},
      {"c:\\100%\\s.bat", false, false},
      {"c:\\wow!\\s.bat", false, false},
      {"c:\\a^b\\s.bat", false, false},
      {"a\"b", false, false},
      {"x|y", true, false},
      {"x<y>z", true, false},
      {"line\nbreak", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeForInterpreter(c.text, InterpreterText::kQuotedPath), c.path_ok) << c.text;
    EXPECT_EQ(SafeForInterpreter(c.text, InterpreterText::kBatchArgument), c.argument_ok) << c.text;
  }
}

}  // namespace
