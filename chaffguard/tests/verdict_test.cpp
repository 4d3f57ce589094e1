// The verdict and the marking of a message, driven through the stand-in host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostrun.h"
#include "testutil.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

class Verdict : public ::testing::Test {
 protected:
  // The MAIL/bob folder is created before each test, matching the --to bob@localhost recipient
  // that Run passes to the host.
  void SetUp() override { std::filesystem::create_directories(dir.Path() / "MAIL/bob"); }
  // Runs one message through the host and returns the job file's lines.
  std::vector<std::string> Run(const std::string& settings, const std::string& message) {
    // The ini always enables the plug-in, puts LogFile in the scratch directory and sets SpamAddr
    // and NoSpamAddr; `settings` is appended after these lines, so each test's own keys must end
    // with CR LF themselves.
    WriteFile(dir.File("chaffguard.ini"),
              "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") +
                  "\r\nSpamAddr=spam@localhost\r\nNoSpamAddr=nospam@localhost\r\n" + settings);
    WriteFile(dir.File("in.eml"), message);
    // The host gets the base directory, the envelope sender and recipient and the message file,
    // and runs with the scratch directory as its working directory.
    auto r = cg_test::RunHostHere(
        {"--base", dir.Str(), "--from", "eve@ext.org", "--to", "bob@localhost", dir.File("in.eml")},
        dir.Str());
    // EXPECT rather than ASSERT: a non-zero status is reported with the host's stderr, but the
    // parsing below still runs.
    EXPECT_EQ(r.status, 0) << r.err;
    // The job file is the last tab-separated field of the first output line, e.g. "a\tb\t/x/job"
    // gives "/x/job"; with no tab, rfind gives npos, npos + 1 wraps to 0 and the whole line is
    // used.
    const std::string line = r.out.substr(0, r.out.find('\n'));
    const std::string job = line.substr(line.rfind('\t') + 1);
    // `text` keeps the raw job file so tests can search across line ends; the returned lines have
    // their CR LF removed by SetText.
    text = ReadFile(job);
    TMyStringList l;
    l.SetText(text);
    return l.lines;
  }
  std::string Log() { return ReadFile(dir.File("cg.log")); }
  testutil::ScratchDir dir;
  std::string text;
};

// The message's only Received line; the blocked test expects it directly after the four
// X-CHAFFGUARD lines.
const char kReceived[] = "Received: from client (8.8.8.8) by mail.example.com\r\n";

// BlockTag x-bulk matches the "X-Bulk: yes" header whatever its case, so the message is blocked at
// 100 %, its Subject gets the "[SPAM] " prefix and both receipt-request headers disappear.
TEST_F(Verdict, BlockedMessageIsMarkedTaggedAndStrippedOfReceiptRequests) {
  const auto lines =
      Run("BlockTag=x-bulk\r\nSubject=SPAM\r\n",
          std::string(kReceived) +
              "From: Eve <eve@ext.org>\r\nX-Bulk: yes\r\nSubject: hello\r\n"
              "Return-Receipt-To: eve@ext.org\r\nX-Confirm-Reading-To: eve@ext.org\r\n"
              " eve2@ext.org\r\n\r\nbody text\r\n");
  // Guards the indexing below so a short job file fails here with its whole text shown.
  ASSERT_GE(lines.size(), 5u) << text;
  EXPECT_TRUE(lines[0].starts_with("X-CHAFFGUARD: Passed through antiSPAM test by Chaffguard "))
      << lines[0];
  EXPECT_EQ(lines[1], "X-CHAFFGUARD: probability - 100.0%");
  EXPECT_EQ(lines[2], "X-CHAFFGUARD: SPAM detected!");
  EXPECT_EQ(lines[3], "X-CHAFFGUARD: Blocked SPAM!");
  EXPECT_EQ(lines[4], "Received: from client (8.8.8.8) by mail.example.com");
  EXPECT_NE(text.find("\r\nSubject: [SPAM] hello\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Receipt"), std::string::npos);
  EXPECT_EQ(text.find("Reading"), std::string::npos);
  // eve2@ is on the folded continuation line of X-Confirm-Reading-To, so its absence shows the
  // folded header was removed as a whole.
  EXPECT_EQ(text.find("eve2@"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n\r\nbody text\r\n"));
  EXPECT_NE(Log().find(" is on SMTP blacklist..."), std::string::npos) << Log();
  EXPECT_NE(Log().find(" SPAM! 1.0000"), std::string::npos);
}

// With BayDebug=1 every scored token gets a debug line and the combined value a final "..." line.
TEST_F(Verdict, UnknownTokensGiveAGoodVerdictWithDebugLines) {
  const auto lines = Run(
      "BayDebug=1\r\nSubject=SPAM\r\n",
      std::string(kReceived) + "From: Eve <eve@ext.org>\r\nSubject: hello\r\n\r\nbody text\r\n");
  ASSERT_GE(lines.size(), 9u) << text;
  EXPECT_TRUE(lines[0].starts_with("X-CHAFFGUARD: Passed through antiSPAM test by ")) << text;
  // Six unknown tokens at 0.40 each: 0.4^6 / (0.4^6 + 0.6^6).
  EXPECT_EQ(lines[1], "X-CHAFFGUARD: probability - 8.1%") << text;
  for (std::size_t i = 2; i < 8; ++i) {
    EXPECT_TRUE(lines[i].starts_with("X-CHAFFGUARD: Debug - ")) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(" 0.4000000000000")) << lines[i];
  }
  EXPECT_EQ(lines[8], "X-CHAFFGUARD: Debug - ... 0.0807061790668") << text;
  EXPECT_NE(text.find("X-CHAFFGUARD: Debug - ... "), std::string::npos);
  EXPECT_EQ(text.find("SPAM detected!"), std::string::npos);
  EXPECT_NE(text.find("\r\nSubject: hello\r\n"), std::string::npos);
  EXPECT_NE(Log().find(" noSPAM 0."), std::string::npos) << Log();
  EXPECT_NE(Log().find("Tokens: "), std::string::npos);
}

// A header-only message yields no tokens ("Tokens: 0" in the log), and that score of 1 is taken as
// spam.
TEST_F(Verdict, EmptyMessageScoresOneAndIsSpam) {
  const auto lines = Run("", std::string(kReceived) + "X-A: b\r\n\r\n");
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines[1], "X-CHAFFGUARD: probability - 100.0%");
  EXPECT_EQ(lines[2], "X-CHAFFGUARD: SPAM detected!");
  EXPECT_NE(Log().find("Tokens: 0"), std::string::npos) << Log();
}

TEST_F(Verdict, WhitelistPatternFileSkipsScoring) {
  WriteFile(dir.File("cgwhite.txt"), "*@ext.org\r\n");
  const auto lines = Run("", std::string(kReceived) + "X-A: b\r\n\r\n");
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines[1], "X-CHAFFGUARD: probability - 0.0%");
  EXPECT_EQ(lines[2], "X-CHAFFGUARD: Whitelisted");
  EXPECT_NE(Log().find(" is on cgwhite.txt"), std::string::npos) << Log();
}

}  // namespace
}  // namespace chaffguard
