// Two hosts working on one data folder at the same time: SQLite's locking with
// the busy timeout keeps every write and raises no error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "hostrun.h"
#include "storage/bayes4.h"
#include "storage/inifile.h"
#include "storage/pluglog.h"
#include "storage/stats.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

TEST(TwoHosts, ShareOneDatabaseFolderWithoutLosingAWrite) {
  testutil::ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "MAIL" / "bob");
  testutil::WriteFile(dir.File("chaffguard.ini"),
                      "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") + "\r\n");
  // A local sender writing to external addresses: each message whitelists them.
  testutil::WriteFile(dir.File("out.eml"),
                      "Received: from pc (127.0.0.1) by mail\r\nSubject: x\r\n\r\nbody\r\n");
  constexpr int kMessages = 15;
  std::vector<long long> hosts;
  for (const char* who : {"a", "b"}) {
    std::vector<std::string> args = {"--base", dir.Str(), "--from", "me@localhost"};
    for (int i = 0; i < 4; ++i) {
      args.push_back("--to");
      args.push_back(std::string(who) + std::to_string(i) + "@ext.org");
    }
    args.push_back("--to");
    args.push_back("shared@ext.org");
    for (int i = 0; i < kMessages; ++i) args.push_back(dir.File("out.eml"));
    hosts.push_back(cg_test::StartHost(args));
  }
  for (auto h : hosts) EXPECT_EQ(cg_test::WaitHost(h), 0);

  auto list = OpenListDb(WithTrailingSep(dir.Str()), true);
  EXPECT_EQ(CountList(*list), 9);  // 4 + 4 own addresses + the shared one
  const std::string log = testutil::ReadFile(dir.File("cg.log"));
  size_t done = 0;
  for (size_t p = log.find(" Done. ("); p != std::string::npos; p = log.find(" Done. (", p + 1))
    ++done;
  EXPECT_EQ(done, 2u * kMessages);
  EXPECT_EQ(log.find("\r\n! "), std::string::npos) << log;
  EXPECT_NE(log.rfind("! ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("host.log")) &&
               testutil::ReadFile(dir.File("host.log")).find("ERROR") != std::string::npos);
}

TEST(TwoHosts, CountEveryStatisticsEvent) {
  testutil::ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "MAIL" / "bob");
  testutil::WriteFile(dir.File("chaffguard.ini"),
                      "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") + "\r\n");
  testutil::WriteFile(dir.File("virus.eml"),
                      "Received: from c (8.8.8.8) by m\r\nSubject: [attach removed]\r\n\r\nx\r\n");
  constexpr int kMessages = 20;
  std::vector<long long> hosts;
  for (int h = 0; h < 2; ++h) {
    std::vector<std::string> args = {"--base",      dir.Str(), "--from",
                                     "eve@ext.org", "--to",    "bob@localhost"};
    for (int i = 0; i < kMessages; ++i) args.push_back(dir.File("virus.eml"));
    hosts.push_back(cg_test::StartHost(args));
  }
  for (auto h : hosts) EXPECT_EQ(cg_test::WaitHost(h), 0);
  const std::string stat = testutil::ReadFile(dir.File("spamstat.txt"));
  EXPECT_NE(stat.find("\r\nvirus=" + std::to_string(2 * kMessages) + "\r\n"), std::string::npos)
      << stat;
}

TEST(LockedDatabase, IsWaitedForWithinTheBusyTimeout) {
  testutil::ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "MAIL" / "bob");
  testutil::WriteFile(dir.File("chaffguard.ini"),
                      "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") + "\r\n");
  testutil::WriteFile(dir.File("out.eml"),
                      "Received: from pc (127.0.0.1) by mail\r\nSubject: x\r\n\r\nbody\r\n");
  const std::string data = WithTrailingSep(dir.Str());
  CreateDatabases(data);
  auto holder = OpenListDb(data, true);
  holder->BeginTransaction("", "EXCLUSIVE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    holder->Commit();
  });
  auto r = cg_test::RunHostHere({"--base", dir.Str(), "--from", "me@localhost", "--to",
                                 "friend@ext.org", dir.File("out.eml")},
                                dir.Str());
  release.join();
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = testutil::ReadFile(dir.File("cg.log"));
  EXPECT_NE(log.find(" WH+: friend@ext.org\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n! "), std::string::npos) << log;
  EXPECT_TRUE(IsListed(*holder, kWhiteList, "friend@ext.org"));
}

TEST(LockedDatabase, HeldPastTheBusyTimeoutFailsTheJobAndLeavesTheMessage) {
  testutil::ScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "MAIL" / "bob");
  testutil::WriteFile(dir.File("chaffguard.ini"),
                      "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") + "\r\n");
  const std::string message = "Received: from pc (127.0.0.1) by mail\r\nSubject: x\r\n\r\nbody\r\n";
  testutil::WriteFile(dir.File("out.eml"), message);
  const std::string data = WithTrailingSep(dir.Str());
  CreateDatabases(data);
  auto holder = OpenListDb(data, true);
  holder->BeginTransaction("", "EXCLUSIVE");
  const auto start = std::chrono::steady_clock::now();
  auto r = cg_test::RunHostHere({"--base", dir.Str(), "--from", "me@localhost", "--to",
                                 "friend@ext.org", dir.File("out.eml")},
                                dir.Str());
  const auto waited = std::chrono::steady_clock::now() - start;
  holder->Commit();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(waited, std::chrono::milliseconds(9500)) << "the busy timeout is 10 s";
  const std::string log = testutil::ReadFile(dir.File("cg.log"));
  EXPECT_NE(log.find("Error executing SQL"), std::string::npos) << log;
  EXPECT_NE(log.find("database file is locked"), std::string::npos) << log;
  EXPECT_NE(testutil::ReadFile(dir.File("host.log")).find(" - ERROR: "), std::string::npos);
  EXPECT_FALSE(IsListed(*holder, kWhiteList, "friend@ext.org"));
  // The job file the host reports (third column) still holds the message as it arrived.
  const auto tab = r.out.rfind('\t');
  ASSERT_NE(tab, std::string::npos) << r.out;
  std::string job = r.out.substr(tab + 1);
  while (!job.empty() && (job.back() == '\n' || job.back() == '\r')) job.pop_back();
  EXPECT_EQ(testutil::ReadFile(job), message);
}

// Four hosts at once on one data folder, each handling ordinary mail and
// correction requests to both mailboxes, while the statistics period and the
// database cleaning fall due (at the start of each phase, when all four race
// for them). Afterwards every counter equals the events the log shows, each
// due time gave one CSV row and one cleaning, and every request was trained
// exactly once.
class FourHosts : public ::testing::Test {
 protected:
  static constexpr int kHosts = 4, kPhases = 3, kRounds = 2, kRequests = 5, kMessages = 25;

  void SetUp() override {
    for (const char* box : {"MAIL/bob", "MAIL/me", "MAIL/spam", "MAIL/nospam"})
      std::filesystem::create_directories(dir.Path() / box);
    // StatRate 2000 and a cleaning tomorrow: nothing falls due by the clock
    // during the run, only where the test makes it due.
    testutil::WriteFile(
        dir.File("chaffguard.ini"),
        "[chaffguard]\r\nEnabled=1\r\nLogFile=" + dir.File("cg.log") +
            "\r\nSpamAddr=spam@localhost\r\nNoSpamAddr=nospam@localhost\r\nStatRate=2000\r\nSpamTrack=1\r\nTrainAlways=0\r\n"
            "[bayDynamic]\r\nbayMaxCorrCnt=100000\r\nbayForcedWrites=0\r\n");
    testutil::WriteFile(
        dir.File("mail.eml"),
        "Received: from client (8.8.8.8) by mail\r\nFrom: eve@ext.org\r\nSubject: offer\r\n\r\n"
        "cheap pills offer today\r\n");
  }
  // A request of its own words: spam requests teach the words of the
  // ordinary mail as spam, and requests to good mail share "pills" with them,
  // so that they can disagree with what the spam requests taught.
  std::string RequestFile(int host, int phase, int round, int n, const char* kind) {
    std::string word = "uniq";
    for (int v : {host, phase, round, n}) word += static_cast<char>('a' + v);
    const std::string path = dir.File(std::string(kind) + word + ".eml");
    const std::string shared = std::string(kind) == "spam" ? "cheap pills offer today " : "pills ";
    testutil::WriteFile(path, "Received: from pc (127.0.0.1) by mail\r\nSubject: fwd\r\n\r\n" +
                                  shared + word + kind + "\r\n");
    return path;
  }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--base", dir.Str()});
    return cg_test::WaitHost(cg_test::StartHost(args));
  }
  void Worker(int host, int phase) {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::string> args = {"--from", "eve@ext.org", "--to", "bob@localhost"};
      for (int n = 0; n < kMessages; ++n) args.push_back(dir.File("mail.eml"));
      EXPECT_EQ(Run(args), 0);
      for (const char* kind : {"spam", "nospam"}) {
        args = {"--from", "me@localhost", "--to", std::string(kind) + "@localhost"};
        for (int n = 0; n < kRequests; ++n)
          args.push_back(RequestFile(host, phase, round, n, kind));
        EXPECT_EQ(Run(args), 0);
      }
    }
  }
  std::map<std::string, int64_t> Counters(const std::string& file) {
    IniFile ini;
    ini.Load(dir.File(file));
    std::map<std::string, int64_t> c;
    for (const char* k :
         {"spam", "nospam", "whitelisted", "blockedSPAM", "virus", "missedSPAM", "falsePositive"})
      c[k] = ini.ReadInteger("stat", k, 0);
    return c;
  }
  testutil::ScratchDir dir;
};

TEST_F(FourHosts, CountEveryEventOnceAndTrainEveryRequestOnce) {
  const std::string data = WithTrailingSep(dir.Str());
  for (int phase = 0; phase < kPhases; ++phase) {
    if (phase > 0) {  // the period and the cleaning fall due now
      FlagsFile flags(data);
      flags.Write("nextstat", AddHours(Now(), -1));
      flags.Write("nextclean", AddHours(Now(), -1));
    }
    std::vector<std::thread> workers;
    for (int h = 0; h < kHosts; ++h) workers.emplace_back([this, h, phase] { Worker(h, phase); });
    for (auto& w : workers) w.join();
  }
  // One more message trains what arrived after the last batch.
  ASSERT_EQ(Run({"--from", "eve@ext.org", "--to", "bob@localhost", dir.File("mail.eml")}), 0);

  // The log, line by line per job: "T yyyymmdd hhnnss.zzz JOB text".
  std::map<std::string, int> saved, trained;
  std::map<std::string, std::string> target;  // job -> the batch it is in
  int64_t spam = 0, nospam = 0, missed = 0, false_positive = 0, cleanings = 0, errors = 0;
  for (const auto& line : testutil::ReadLines(dir.File("cg.log"))) {
    size_t p = 0;
    for (int i = 0; i < 3 && p != std::string::npos; ++i) p = line.find(' ', p + 1);
    ASSERT_NE(p, std::string::npos) << line;
    const size_t q = line.find(' ', p + 1);
    const std::string job = line.substr(p + 1, q - p - 1), text = line.substr(q + 1);
    const char type = line[0];
    if (type == '!') ++errors;
    if (text.rfind("Correction request saved as: ", 0) == 0)
      ++saved[std::filesystem::path(text.substr(29)).filename().string()];
    if (type == 'C' && (text == "corrections to SPAM" || text == "corrections to NoSPAM"))
      target[job] = text;
    if (type == 'C' && testutil::EndsWith(text, ".CNM")) ++trained[text];
    if (type == 'C' && text.rfind("Rounds: ", 0) == 0)
      ++(target[job] == "corrections to SPAM" ? missed : false_positive);
    if (type == 'S') ++spam;
    if (type == 'N') ++nospam;
    if (type == 'X' && text == "Start cleaning...") ++cleanings;
  }
  EXPECT_EQ(errors, 0) << testutil::ReadFile(dir.File("cg.log"));
  const size_t requests = 2u * kHosts * kPhases * kRounds * kRequests;
  size_t saved_total = 0;
  for (const auto& [name, times] : saved) saved_total += static_cast<size_t>(times);
  EXPECT_EQ(saved_total, requests);
  EXPECT_EQ(trained, saved) << "every request trained exactly once";
  for (const char* box : {"spam", "nospam"})
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "MAIL" / box)) << box;
  EXPECT_EQ(spam + nospam, int64_t{kHosts} * kPhases * kRounds * kMessages + 1);
  EXPECT_EQ(cleanings, kPhases);
  EXPECT_GT(spam, 0);
  EXPECT_EQ(testutil::ReadFile(dir.File(kSpamTrackFile)),
            "bob@localhost=" + std::to_string(spam) + "\r\n");

  // Totals: the counters of all time equal the events, and equal the CSV rows
  // plus the current period.
  auto all = Counters(kStatAllFile);
  const auto period = Counters(kStatPeriodFile);
  EXPECT_EQ(all["spam"], spam);
  EXPECT_EQ(all["nospam"], nospam);
  EXPECT_EQ(all["missedSPAM"], missed);
  EXPECT_EQ(all["falsePositive"], false_positive);
  const auto rows = testutil::ReadLines(dir.File(kStatCsvFile));
  ASSERT_EQ(rows.size(), 1u + kPhases) << "one row per due time";
  int64_t sums[7] = {};  // spam, nospam, whitelist, blockedspam, virus, missed, falsepositive
  for (size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string> f;
    for (size_t a = 0, b; a != std::string::npos; a = b == std::string::npos ? b : b + 1) {
      b = rows[r].find(';', a);
      f.push_back(rows[r].substr(a, b == std::string::npos ? b : b - a));
    }
    ASSERT_EQ(f.size(), 11u) << rows[r];
    for (int i = 0; i < 7; ++i) sums[i] += std::stoll(f[static_cast<size_t>(i) + 2]);
  }
  EXPECT_EQ(sums[0] + period.at("spam"), all["spam"]);
  EXPECT_EQ(sums[1] + period.at("nospam"), all["nospam"]);
  EXPECT_EQ(sums[5] + period.at("missedSPAM"), all["missedSPAM"]);
  EXPECT_EQ(sums[6] + period.at("falsePositive"), all["falsePositive"]);
}

}  // namespace
}  // namespace chaffguard
