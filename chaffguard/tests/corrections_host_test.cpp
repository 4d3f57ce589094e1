// Correction batches and address learning driven through the stand-in host:
// requests wait in the correction mailboxes and are trained when the next
// message that needs testing arrives.
#include <gtest/gtest.h>

#include <filesystem>

#include "hostrun.h"
#include "plugin_log_lines.h"
#include "storage/bayes4.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// Tests how correction requests waiting in MAIL/spam and MAIL/nospam are trained into the word
// database, and how a local user's forwards and outbound mail move addresses between the white and
// black lists. Each test works in a scratch base directory: it writes chaffguard.ini, creates or
// seeds the databases, and drops requests into the mailboxes. It then runs the host on kTrigger,
// inbound mail from an outside client to a local user. That run works off the waiting batch.
// Results are read back from the plug-in log, spamstat.txt, token counts, list entries and the
// files left in the boxes.
const char kTrigger[] =
    "Received: from client (8.8.8.8) by mail\r\nSubject: hello\r\n\r\nordinary words\r\n";
// A request whose only token is "zzzword".
const char kOneToken[] = "Received: from pc (127.0.0.1) by mail\r\n\r\nzzzword\r\n";

class Corrections : public ::testing::Test {
 protected:
  // Also called again at the start of each table case, so the folders, settings and trigger file
  // are restored; each case then deletes the files it must start without.
  void SetUp() override {
    for (const char* box : {"MAIL/bob", "MAIL/me", "MAIL/spam", "MAIL/nospam"})
      std::filesystem::create_directories(dir.Path() / box);
    // The database helpers in this suite take the base directory with a trailing separator, so the
    // same string serves for creating, seeding and reading back.
    data = WithTrailingSep(dir.Str());
    CreateDatabases(data);
    Settings("");
    WriteFile(dir.File("trigger.eml"), kTrigger);
  }
  // The plug-in keeps missing "bayDynamic" keys from its last load, so every
  // settings file names the two this suite changes.
  void Settings(const std::string& extra, int boost = 2, int spam_prob = 80) {
    // extra is spliced in before the [bayDynamic] header, so any keys it carries land in the
    // [chaffguard] section.
    WriteFile(dir.File("chaffguard.ini"),
              "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") +
                  "\r\nSpamAddr=spam@localhost\r\nNoSpamAddr=nospam@localhost\r\n" + extra +
                  "[bayDynamic]\r\nbayNoSpamBoost=" + std::to_string(boost) +
                  "\r\nbaySpamProb=" + std::to_string(spam_prob) + "\r\n");
  }
  // Leaves the plug-in's remembered settings at their defaults for later suites.
  void TearDown() override {
    Settings("");
    // The run is needed because the plug-in only takes the rewritten defaults when it loads
    // settings during a host run.
    Trigger();
  }
  cg_test::HostResult Run(const std::string& from, const std::string& to,
                          const std::string& message, const std::string& flags = "0") {
    // Flags stay text so tests can pass hex such as "0x800". A non-zero status is reported as a
    // failure, but the result is still returned for the caller's own checks.
    auto r = cg_test::RunHostHere(
        {"--base", dir.Str(), "--flags", flags, "--from", from, "--to", to, dir.File(message)},
        dir.Str());
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
  cg_test::HostResult Trigger() { return Run("eve@ext.org", "bob@localhost", "trigger.eml"); }
  std::vector<std::string> LogLines() { return cg_test::PluginLogLines(dir.File("cg.log")); }
  bool Logged(const std::string& line) { return cg_test::PluginLogged(dir.File("cg.log"), line); }
  std::string Log() { return ReadFile(dir.File("cg.log")); }
  void Seed(const std::string& word, int64_t spam, int64_t good) {
    // Writes exactly one row for word, with the given spam and good counts, stamped with the
    // current time.
    auto db = OpenWordsDb(data, true);
    WriteTokenList(*db, {{word, 0, 0, spam, good}}, Now());
  }
  std::pair<int64_t, int64_t> Counts(const std::string& word) {
    auto db = OpenWordsDb(data, true);
    auto row = LookupToken(*db, word);
    // A token with no row reads as (-1, -1), which never equals a real pair of counts, so a
    // missing token fails the comparison instead of passing as zero.
    return row ? std::make_pair(row->spamcount, row->nospamcount)
               : std::make_pair(int64_t{-1}, int64_t{-1});
  }
  void List(int kind, const std::string& address) {
    auto db = OpenListDb(data, true);
    AddOrConfirm(*db, kind, address, Now());
  }
  bool Listed(int kind, const std::string& address) {
    auto db = OpenListDb(data, true);
    return IsListed(*db, kind, address);
  }
  size_t Waiting(const std::string& box) {
    size_t n = 0;
    // Only regular files count, so a subfolder in a box is not a waiting request;
    // directory_iterator without an error_code throws if the box is missing.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "MAIL" / box))
      n += e.is_regular_file();
    return n;
  }
  testutil::ScratchDir dir;
  std::string data;
};

// Worked example for "twelve passes": starting from spam 0 and good 2, eleven passes add 1 spam
// each and the twelfth adds 10 and takes 10 from good. That gives 21 rounds and counts (21, 0),
// with good stopping at 0. In the "not needed" cases the token already has 10 spam, yet its spam
// count still rises to 12, 13 or 11 for boost 2, 3 or 0.
TEST_F(Corrections, RequestsAreTrainedUntilTheClassifierAgrees) {
  struct Case {
    const char* name;
    const char* box;
    const char* file;
    int boost, spam_prob;
    int64_t spam, good;
    std::vector<std::string> lines;
    std::pair<int64_t, int64_t> after;
    const char* stat;
  };
  const Case cases[] = {
      {"twelve passes",
       "spam",
       "REQ.CNM",
       2,
       80,
       0,
       2,
       {"Ccorrections to SPAM", "CREQ.CNM", "Cfrom: ", "CRounds: 21"},
       {21, 0},
       "missedSPAM=1"},
      {"false positive",
       "nospam",
       "req.cnm",
       2,
       80,
       10,
       0,
       {"Ccorrections to NoSPAM", "Creq.cnm", "CRounds: 1"},
       {10, 1},
       "falsePositive=1"},
      {"not needed", "spam", "a.Cnm", 2, 80, 10, 0, {"CNot needed!"}, {12, 0}, "missedSPAM=0"},
      {"not needed, boost 3",
       "spam",
       "b.cnm",
       3,
       80,
       10,
       0,
       {"CNot needed!"},
       {13, 0},
       "missedSPAM=0"},
      {"not needed, boost 0",
       "spam",
       "c.cnm",
       0,
       80,
       10,
       0,
       {"CNot needed!"},
       {11, 0},
       "missedSPAM=0"},
      {"spam at 100",
       "spam",
       "d.cnm",
       2,
       100,
       0,
       2,
       {"CRounds: 1", "CStopped after round 1: baySpamProb 100 cannot be reached"},
       {1, 2},
       "missedSPAM=1"},
      {"good at 0",
       "nospam",
       "e.cnm",
       2,
       0,
       2,
       0,
       {"CRounds: 1", "CStopped after round 1: baySpamProb 0 cannot be reached"},
       {2, 1},
       "falsePositive=1"},
  };
  // The word database and spamstat.txt are recreated for each case, so the counts and the
  // missedSPAM or falsePositive figure reflect this case's single request only.
  for (const auto& c : cases) {
    SetUp();
    std::filesystem::remove(dir.File("cg.log"));
    std::filesystem::remove(dir.File("words4.db3"));
    std::filesystem::remove(dir.File("spamstat.txt"));
    CreateDatabases(data);
    Settings("", c.boost, c.spam_prob);
    Seed("zzzword", c.spam, c.good);
    // The request goes straight into the mailbox, bypassing the host's intake; the file names vary
    // the case of the .cnm extension.
    WriteFile((dir.Path() / "MAIL" / c.box / c.file).string(), kOneToken);
    Trigger();
    for (const auto& l : c.lines) EXPECT_TRUE(Logged(l)) << c.name << ": " << l << "\n" << Log();
    EXPECT_EQ(Counts("zzzword"), c.after) << c.name;
    // A request leaves its box whether it was trained, found not needed or stopped as unreachable.
    EXPECT_EQ(Waiting(c.box), 0u) << c.name;
    EXPECT_NE(ReadFile(dir.File("spamstat.txt")).find(c.stat), std::string::npos) << c.name;
  }
}

TEST_F(Corrections, SixtyWaitingRequestsAreWorkedOffAs51Then9) {
  for (int i = 0; i < 60; ++i)
    WriteFile(dir.File("MAIL/nospam/R" + std::to_string(100 + i) + ".CNM"),
              "Received: from pc (127.0.0.1) by mail\r\n\r\nword" + std::to_string(i) + "x\r\n");
  // Counts the "C" lines naming a request file. The log is not cleared between the two triggers,
  // so the second check sees the running total 51 + 9 = 60.
  auto trained = [&] {
    size_t n = 0;
    for (const auto& l : LogLines()) n += l.size() > 5 && l[0] == 'C' && l.ends_with(".CNM");
    return n;
  };
  Trigger();
  EXPECT_EQ(Waiting("nospam"), 9u);
  EXPECT_EQ(trained(), 51u);
  Trigger();
  EXPECT_EQ(Waiting("nospam"), 0u);
  EXPECT_EQ(trained(), 60u);
  EXPECT_EQ(Counts("word59x").second, 2);  // "Not needed!" with the default boost
}

TEST_F(Corrections, ForwardedMessagesMoveTheQuotedSenderBetweenTheLists) {
  struct Case {
    const char* to;
    int start_kind;
    const char* settings;
    std::vector<std::string> lines;
    int end_kind;
  };
  const Case cases[] = {
      {"spam@localhost",
       kWhiteList,
       "",
       {"RWH-: spammer@bad.example", "ABL+: spammer@bad.example"},
       kBlackList},
      {"nospam@localhost",
       kBlackList,
       "",
       {"AWH+: spammer@bad.example", "RBL-: spammer@bad.example"},
       kWhiteList},
      {"spam@localhost", kWhiteList, "IgnoreWhite=1\r\n", {}, kWhiteList},
  };
  WriteFile(
      dir.File("forward.eml"),
      "Received: from pc (127.0.0.1) by mail\r\nFrom: Me <me@localhost>\r\nSubject: Fwd: offer\r\n\r\n"
      "-------- Forwarded Message --------\r\nFrom: Spammer <Spammer@Bad.example>\r\n"
      "Subject: offer\r\n\r\ncheap pills\r\n");
  for (const auto& c : cases) {
    SetUp();
    std::filesystem::remove(dir.File("cg.log"));
    std::filesystem::remove(dir.File("white4.db3"));
    CreateDatabases(data);
    Settings(c.settings);
    List(c.start_kind, "spammer@bad.example");
    auto stored = Run("me@localhost", c.to, "forward.eml", "0x800");
    // "\t1\t" in the host's output is result 1, which these tests see when the message was taken
    // as a request.
    EXPECT_NE(stored.out.find("\t1\t"), std::string::npos) << stored.out;
    Trigger();
    for (const auto& l : c.lines) EXPECT_TRUE(Logged(l)) << c.to << ": " << l << "\n" << Log();
    EXPECT_TRUE(Listed(c.end_kind, "spammer@bad.example")) << c.to;
    // 1 - c.end_kind picks the other list only while the two list kinds are 0 and 1.
    EXPECT_FALSE(Listed(1 - c.end_kind, "spammer@bad.example")) << c.to;
    // The forwarding user's own address must end up on neither list.
    EXPECT_FALSE(Listed(kWhiteList, "me@localhost"));
    EXPECT_FALSE(Listed(kBlackList, "me@localhost"));
  }
}

// One host process hands over a local user's forward to spam@ and then an
// inbound message: each file goes with the sender, flags and recipients given
// before it, and the second --to begins a new recipient list (else the
// inbound message would reach spam@ too and be stored as a request).
TEST_F(Corrections, OneHostProcessTakesEachMessageWithItsOwnEnvelope) {
  WriteFile(
      dir.File("forward.eml"),
      "Received: from pc (127.0.0.1) by mail\r\nFrom: Me <me@localhost>\r\nSubject: Fwd: offer\r\n\r\n"
      "-------- Forwarded Message --------\r\nFrom: Spammer <Spammer@Bad.example>\r\n"
      "Subject: offer\r\n\r\ncheap pills\r\n");
  auto r = cg_test::RunHostHere(
      {"--base", dir.Str(), "--flags", "0x800", "--from", "me@localhost", "--to", "spam@localhost",
       dir.File("forward.eml"), "--flags", "0", "--from", "eve@ext.org", "--to", "bob@localhost",
       dir.File("trigger.eml")},
      dir.Str());
  ASSERT_EQ(r.status, 0) << r.err;
  // The output is split where the second message's path first appears; everything before it
  // belongs to the forward.
  const size_t second = r.out.find(dir.File("trigger.eml"));
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(r.out.substr(0, second).find("\t1\t"), std::string::npos)
      << r.out;                                                        // stored as a request
  EXPECT_EQ(r.out.find("\t1\t", second), std::string::npos) << r.out;  // delivered, not stored
  EXPECT_TRUE(Logged("ABL+: spammer@bad.example")) << Log();
  EXPECT_TRUE(Listed(kBlackList, "spammer@bad.example"));
  // Inbound mail does not whitelist its sender.
  EXPECT_FALSE(Listed(kWhiteList, "eve@ext.org"));
  // The request stored earlier in the same process was trained when the inbound message arrived,
  // so the box is empty again.
  EXPECT_EQ(Waiting("spam"), 0u);
}

// A local sender writing to a blacklisted external address only gets an LBL log line; an unlisted
// recipient of the same mail is whitelisted.
TEST_F(Corrections, BlacklistedExternalRecipientOfALocalSenderIsOnlyLogged) {
  List(kBlackList, "friend@ext.org");
  WriteFile(dir.File("out.eml"), "Received: from pc (127.0.0.1) by mail\r\n\r\nhi\r\n");
  Run("me@localhost", "friend@ext.org", "out.eml", "0x800");
  Run("me@localhost", "other@ext.org", "out.eml", "0x800");
  EXPECT_TRUE(Logged("LBL: friend@ext.org")) << Log();
  EXPECT_FALSE(Logged("AWH+: friend@ext.org"));
  EXPECT_FALSE(Listed(kWhiteList, "friend@ext.org"));
  EXPECT_TRUE(Logged("AWH+: other@ext.org"));
  EXPECT_TRUE(Listed(kWhiteList, "other@ext.org"));
}

// The database refuses inserts of "boom", so b.cnm fails partway through the batch. a.cnm is
// trained before it and keeps its result, the same (21, 0) as the table's first case. The failure
// is logged in both logs, the failed request stays in the box, and the trigger message is still
// classified.
TEST_F(Corrections, ErrorInABatchIsLoggedAndWhatWasDoneIsCommitted) {
  Seed("zzzword", 0, 2);
  {
    auto db = OpenWordsDb(data, true);  // the database refuses the token "boom"
    db->ExecSQL(
        "CREATE TRIGGER refuse BEFORE INSERT ON words WHEN NEW.word='boom' "
        "BEGIN SELECT RAISE(ABORT, 'boom refused'); END");
  }
  WriteFile(dir.File("MAIL/spam/a.cnm"), kOneToken);
  WriteFile(dir.File("MAIL/spam/b.cnm"), "Received: from pc (127.0.0.1) by mail\r\n\r\nboom\r\n");
  Trigger();
  bool crash = false;
  // rfind with position 0 is a starts-with test for a "!" line whose text begins with "Correction:
  // ".
  for (const auto& l : LogLines()) crash = crash || l.rfind("!Correction: ", 0) == 0;
  EXPECT_TRUE(crash) << Log();
  EXPECT_NE(ReadFile(dir.File("host.log")).find(" - Correction CRASH: "), std::string::npos);
  EXPECT_NE(Log().find("boom refused"), std::string::npos) << Log();
  EXPECT_EQ(Counts("zzzword"), std::make_pair(int64_t{21}, int64_t{0}));  // the first request stays
  EXPECT_TRUE(std::filesystem::exists(dir.File("MAIL/spam/b.cnm")));      // the failed one waits
  EXPECT_EQ(Waiting("spam"), 1u);
  EXPECT_TRUE(Logged("NnoSPAM 0.2286")) << Log();  // the message itself is still classified
}

}  // namespace
}  // namespace chaffguard
