// chaffguard-host's own command line, as a new user meets it: the usage on
// request, a mistyped base folder, and --init's example folder run with the
// command it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hostrun.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

TEST(HostCommandLine, HelpPrintsTheUsageAndSucceeds) {
  testutil::ScratchDir dir;
  // Both spellings are tried alone and amid other options; each must print the usage on standard
  // output, succeed and write nothing to standard error.
  for (const char* option : {"--help", "-h"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{option},
          std::vector<std::string>{"--base", dir.Str(), option, "--from", "a@b"}}) {
      const auto r = cg_test::RunHostHere(args, dir.Str());
      EXPECT_EQ(r.status, 0) << option << ": " << r.err;
      // rfind with position 0 matches only at the very start, so the output must begin with the
      // usage line.
      EXPECT_EQ(r.out.rfind("usage: chaffguard-host", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("--init DIR"), std::string::npos) << r.out;
      EXPECT_TRUE(r.err.empty()) << r.err;
    }
  }
  // Asking for help, even with --base given, sets up no queue in the base folder.
  EXPECT_FALSE(fs::exists(dir.Path() / "QUEUE"));
}

TEST(HostCommandLine, AMissingBaseFolderIsAnErrorAndStaysMissing) {
  testutil::ScratchDir dir;
  WriteFile(dir.File("m.eml"), "Subject: x\r\n\r\nbody\r\n");
  // "bsae" is never created; both a message run and --configure must refuse it.
  const fs::path typo = dir.Path() / "bsae";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--base", typo.string(), "--from", "a@b", "--to", "bob@localhost",
                                 dir.File("m.eml")},
        std::vector<std::string>{"--configure", "--base", typo.string()}}) {
    const auto r = cg_test::RunHostHere(args, dir.Str());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find("base folder not found: " + typo.string()), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // The refusal must not create the mistyped folder as a side effect.
    EXPECT_FALSE(fs::exists(typo));
  }
}

// Job files in the queue are named after the process and a count. Process
// numbers come again (under Wine within minutes), and the files of handled
// messages stay: the host passes over every name an earlier process left
// and keeps those files as they are.
TEST(HostCommandLine, JobFilesLeftInTheQueueAreKeptAndPassedOver) {
  testutil::ScratchDir dir;
  WriteFile(dir.File("m.eml"), "Subject: x\r\n\r\nbody\r\n");
  const std::vector<std::string> args = {"--base", dir.Str(),       "--from",         "a@ext.org",
                                         "--to",   "bob@localhost", dir.File("m.eml")};
  // The job file of a first run: "...J<process>-<count>.MSG" in the last column.
  auto r = cg_test::RunHostHere(args, dir.Str());
  ASSERT_EQ(r.status, 0) << r.err;
  // The job file's path is the last tab-separated column of the output, up to the line end; only
  // its file name is kept.
  const std::string first =
      fs::path(
          r.out.substr(r.out.rfind('\t') + 1, r.out.find_last_not_of("\r\n") - r.out.rfind('\t')))
          .filename()
          .string();
  // The last dash splits "J<process>-" from the count; for "J123-1.MSG" the count is 1.
  const size_t dash = first.rfind('-');
  ASSERT_NE(dash, std::string::npos) << first;
  const int count = std::stoi(first.substr(dash + 1));
  std::vector<fs::path> left;
  // Names for the next three counts are taken in advance; for count 1 these are -2, -3 and -4. The
  // second run is in the same process, so it reuses the same prefix.
  for (int n = count + 1; n <= count + 3; ++n) {
    left.push_back(dir.Path() / "QUEUE" / (first.substr(0, dash + 1) + std::to_string(n) + ".MSG"));
    WriteFile(left.back().string(), "left by an earlier process");
  }
  r = cg_test::RunHostHere(args, dir.Str());
  EXPECT_EQ(r.status, 0) << r.err;
  // The second run must skip every taken name and use count + 4 (-5 in the example above).
  EXPECT_NE(r.out.find("-" + std::to_string(count + 4) + ".MSG"), std::string::npos) << r.out;
  for (const auto& f : left) EXPECT_EQ(ReadFile(f.string()), "left by an earlier process") << f;
}

// The words after "Try it: chaffguard-host " in --init's output.
std::vector<std::string> SuggestedArguments(const std::string& out) {
  const std::string lead = "Try it: chaffguard-host ";
  // When the lead is missing the result is empty, so the assertion that follows fails and shows
  // the output.
  const size_t at = out.find(lead);
  if (at == std::string::npos) return {};
  // The line runs up to the next newline, or to the end of the output when there is none.
  std::istringstream line(out.substr(at + lead.size(), out.find('\n', at) - at - lead.size()));
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  return words;
}

TEST(HostCommandLine, InitLaysOutAnExampleThatTheSuggestedCommandMarks) {
  testutil::ScratchDir dir;
  const fs::path demo = dir.Path() / "demo";
  const auto init = cg_test::RunHostHere({"--init", demo.string()}, dir.Str());
  ASSERT_EQ(init.status, 0) << init.err;
  const std::vector<std::string> args = SuggestedArguments(init.out);
  ASSERT_EQ(args,
            (std::vector<std::string>{"--base", demo.string(), "--from", "eve@example.net", "--to",
                                      "bob@localhost", (demo / "inbound.eml").string()}))
      << init.out;

  // Run from another folder: the log still lands in the example folder.
  const auto run = cg_test::RunHostHere(args, dir.Str());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string line = run.out.substr(0, run.out.find('\n'));
  const std::string job = line.substr(line.rfind('\t') + 1);
  // The first output line starts with the message path and status 0, and ends with the job file.
  EXPECT_EQ(line.rfind((demo / "inbound.eml").string() + "\t0\t", 0), 0u) << run.out;
  const std::string marked = ReadFile(job);
  EXPECT_EQ(marked.rfind("X-CHAFFGUARD: Passed through antiSPAM test by Chaffguard ", 0), 0u)
      << marked.substr(0, 200);
  EXPECT_NE(marked.find("\r\nX-CHAFFGUARD: probability - "), std::string::npos);
  // After the run, the example folder holds both databases.
  EXPECT_TRUE(fs::is_regular_file(demo / "words4.db3"));
  EXPECT_TRUE(fs::is_regular_file(demo / "white4.db3"));
  // The log lands in the example folder, although the run was started from the scratch folder.
  EXPECT_NE(
      ReadFile((demo / "chaffguard.log").string()).find("from: eve@example.net to: bob@localhost"),
      std::string::npos);
  for (const char* box : {"bob", "spam", "nospam"})
    EXPECT_TRUE(fs::is_directory(demo / "MAIL" / box));
}

TEST(HostCommandLine, InitTouchesNoFolderThatExists) {
  testutil::ScratchDir dir;
  fs::create_directory(dir.Path() / "empty");
  fs::create_directory(dir.Path() / "mine");
  WriteFile(dir.File("mine/chaffguard.ini"), "[chaffguard]\r\nEnabled=0\r\n");
  for (const char* name : {"empty", "mine"}) {
    const auto r = cg_test::RunHostHere({"--init", dir.File(name)}, dir.Str());
    // An existing folder is refused with status 2, whether it is empty or holds a user's
    // configuration.
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.Path() / "empty"));
  EXPECT_EQ(ReadFile(dir.File("mine/chaffguard.ini")), "[chaffguard]\r\nEnabled=0\r\n");
  // The user's folder still holds only its own file, unchanged.
  EXPECT_EQ(testutil::ScratchDir::View(dir.File("mine")).List(),
            std::vector<std::string>{"chaffguard.ini"});

  // Its parent must exist, and it takes nothing else.
  const auto nested = cg_test::RunHostHere({"--init", dir.File("no/such")}, dir.Str());
  // A missing parent gives status 5, and no part of the path is created.
  EXPECT_EQ(nested.status, 5) << nested.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "no"));
  const auto extra =
      cg_test::RunHostHere({"--init", dir.File("new"), "--base", dir.Str()}, dir.Str());
  // Any option after --init's folder is refused with status 2, before the folder is made.
  EXPECT_EQ(extra.status, 2);
  EXPECT_FALSE(fs::exists(dir.Path() / "new"));
}

}  // namespace
