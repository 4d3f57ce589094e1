/*
 * Tests the actions behind the panel's launch buttons against fakes: a file layer that can fail at
 * a chosen call, a launcher that records each shell opening, a message box that records shown
 * texts and a log that records lines. Each test points the process root at a fresh scratch folder,
 * calls one action, and compares the recorded openings, messages, file calls and log lines with
 * what it expects. The shell batch click writes its batch only when the file is not there yet, and
 * it opens the path even after a failed write.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/translate.h"
#include "fake_files.h"
#include "fakes.h"
#include "recording_message_box.h"
#include "shell_batch_fixture.h"
#include "testutil.h"
#include "window_logic/button_actions.h"

namespace {

using control::kSwShow;
using control_test::FailingFiles;
using control_test::FakeLauncher;
using control_test::LogEntry;
using control_test::RecordingLog;
using control_test::RecordingMessageBox;
using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

// Takes exactly sizeof bytes of the array, so no terminating zero is assumed and every byte, the
// final CRLF included, is part of the compared text.
const std::string kFixture(reinterpret_cast<const char*>(kShellBatchFixture),
                           sizeof kShellBatchFixture);

class Launchers : public ::testing::Test {
 protected:
  // The catalogue is emptied so messages come out untranslated. The root gets a trailing separator
  // because the expected strings join root and file names directly.
  void SetUp() override {
    control::SetCatalogue({});
    root = dir.File("");
    if (root.back() != '/' && root.back() != '\\') root += '/';
    control::Process().root = root;
    batch = root + control::kShellBatchName;
  }
  // Resets the shared process values and config so the next test starts from defaults.
  void TearDown() override {
    control::Process() = control::ProcessValues{};
    control::Config() = control::tConfig{};
  }
  // The shell openings, as "file|params|dir|show".
  std::vector<std::string> Opened() const {
    std::vector<std::string> out;
    // The show value is written as its decimal number, which is why other tests can expect "|5".
    for (const auto& c : fake.calls)
      out.push_back(c.file + "|" + c.params + "|" + c.dir + "|" + std::to_string(c.show));
    return out;
  }
  ScratchDir dir;
  std::string root, batch;
  FailingFiles files;
  FakeLauncher fake;
  // Openings made through launch land in fake.calls; fake is declared first, so it is built before
  // launch refers to it.
  control::Launch launch{fake};
  RecordingMessageBox box;
  RecordingLog log;
};

TEST_F(Launchers, ShellBatchIsTheFixtureByteForByte) {
  EXPECT_EQ(control::ShellBatchText(), kFixture);
  std::size_t lines = 0, pos = 0;
  while ((pos = kFixture.find("\r\n", pos)) != std::string::npos) ++lines, pos += 2;
  EXPECT_EQ(lines, 35u);
  EXPECT_EQ(kFixture.substr(kFixture.size() - 3), ")\r\n");
}

TEST_F(Launchers, ShellClickWritesTheBatchOnceAndOpensIt) {
  control::OstrelShellClick(root, files, launch, box);
  EXPECT_EQ(ReadFile(batch), kFixture);
  EXPECT_TRUE(box.shown.empty());

  // The second click must keep this user-edited file untouched.
  WriteFile(batch, "@ECHO OFF\r\nREM mine\r\n");  // edited by the user
  control::OstrelShellClick(root, files, launch, box);
  EXPECT_EQ(ReadFile(batch), "@ECHO OFF\r\nREM mine\r\n");
  // The first click checks and writes; the second click only checks, because the file now exists.
  EXPECT_EQ(files.calls,
            (std::vector<std::string>{"exists " + batch, "write " + batch, "exists " + batch}));
  const std::string open = batch + "||" + root + "|" + std::to_string(kSwShow);
  // Both clicks open the batch with no parameters and the root as working folder.
  EXPECT_EQ(Opened(), (std::vector<std::string>{open, open}));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(Launchers, AFailedWriteShowsTheErrorAndStillOpensThePath) {
  control::SetCatalogue({{"Error", "Fehler"}});
  // The first click's call order is an exists check followed by the write, so failing call 2 hits
  // the write.
  files.fail_call = 2;  // the write
  control::OstrelShellClick(root, files, launch, box);
  EXPECT_EQ(box.shown, (std::vector<std::string>{"Fehler: No space left on device"}));
  // Uses the real disk layer rather than the fake to confirm that no partial batch is left behind.
  EXPECT_FALSE(control::DiskFiles().Exists(batch)) << "the torn file is removed";
  EXPECT_EQ(Opened().size(), 1u);

  // With failing off, the file is absent again, so the click writes it in full.
  files.fail_call = 0;  // the next click writes the whole file
  control::OstrelShellClick(root, files, launch, box);
  EXPECT_EQ(ReadFile(batch), kFixture);
  // Still one message: the successful click shows none.
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(Launchers, AnUnwritableRootGivesTheSystemsMessage) {
  const std::string missing = root + "no-such-folder/";
  // The real disk layer, given a folder that does not exist, makes the write fail with the
  // system's own text.
  control::OstrelShellClick(missing, control::DiskFiles(), launch, box);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].rfind("Error: ", 0), 0u) << box.shown[0];
  // Seven is the length of "Error: ", so something must follow the prefix.
  EXPECT_GT(box.shown[0].size(), 7u) << "the failure's own message follows";
  EXPECT_EQ(Opened(),
            (std::vector<std::string>{missing + control::kShellBatchName + "||" + missing + "|5"}));
}

TEST_F(Launchers, ExplorerAndServicesOpenThenLogExecuting) {
  // Explorer opens the folder as both file and working folder, while services.msc opens in the
  // root. Each opening logs "Executing" with the quoted target under "main".
  control::ExplorerClick("c:\\ostrel\\", launch);
  control::SCMClick(launch);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"c:\\ostrel\\||c:\\ostrel\\|5",
                                                "services.msc||" + root + "|5"}));
  EXPECT_EQ(log.lines,
            (std::vector<LogEntry>{{"main", "Executing \"c:\\ostrel\\\"", control::ltDefault},
                                   {"main", "Executing \"services.msc\"", control::ltDefault}}));
}

TEST_F(Launchers, AddressesOpenInBrowserAppOrTheDefaultBrowser) {
  // An empty browser opens the address itself; a browser path opens that program with the address
  // as its parameters.
  control::OpenAddress(control::kOstrelSiteAddress, "", launch);
  control::OpenAddress(control::kHelpSupportAddress, "c:\\browsers\\fox.exe", launch);
  EXPECT_EQ(Opened(), (std::vector<std::string>{
                          std::string(control::kOstrelSiteAddress) + "||" + root + "|5",
                          "c:\\browsers\\fox.exe|" + std::string(control::kHelpSupportAddress) +
                              "|" + root + "|5"}));
}

TEST_F(Launchers, ReadmeOpensWhenPresentElseTheMessage) {
  const std::string readme = root + control::kReadmeName;
  // A missing readme returns the message instead of showing it, and opens nothing.
  EXPECT_EQ(control::OpenReadme(readme, files, launch),
            std::optional<std::string>("readme_en.txt 文件不存在!"));
  EXPECT_TRUE(fake.calls.empty());
  WriteFile(readme, "read me\r\n");
  // Once the file exists there is no message and exactly one opening.
  EXPECT_EQ(control::OpenReadme(readme, files, launch), std::nullopt);
  EXPECT_EQ(Opened(), (std::vector<std::string>{readme + "||" + root + "|5"}));
}

}  // namespace
