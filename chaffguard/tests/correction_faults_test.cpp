// Correction batches when the file layer or the database fails: no request is
// lost and none is trained twice, and one bad request does not stop the rest.
// The batch runs here directly over the file layer's fault seam (wholefile.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bayes/corrections.h"
#include "platform/wholefile.h"
#include "storage/bayes4.h"
#include "storage/inifile.h"
#include "storage/stats.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;
namespace fs = std::filesystem;

class BatchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    data = WithTrailingSep(dir.Str());
    box = (dir.Path() / "spam").string();
    fs::create_directories(box);
    CreateDatabases(data);
    settings.bayDataDir = data;
    words = OpenWordsDb(data, true);
    list = OpenListDb(data, true);
    env.settings = &settings;
    env.words_db = words.get();
    env.list_db = list.get();
    env.is_local = [](const std::string&) { return false; };
    env.log = [this](char t, const std::string& m) { log.push_back(std::string(1, t) + m); };
    env.version = "v";
  }
  void TearDown() override {
    for (FileOp op :
         {FileOp::kRead, FileOp::kWrite, FileOp::kRename, FileOp::kDelete, FileOp::kClose})
      FailFileOps(op, 0);
  }
  // A request whose only token is `word`: a missed spam that needs rounds.
  void Request(const std::string& name, const std::string& word) {
    WriteFile((fs::path(box) / name).string(),
              "Received: from pc (127.0.0.1) by mail\r\n\r\n" + word + "\r\n");
  }
  int64_t SpamCount(const std::string& word) {
    auto db = OpenWordsDb(data, true);
    auto row = LookupToken(*db, "t*" + word);
    if (!row) row = LookupToken(*db, word);
    return row ? row->spamcount : -1;
  }
  std::string Missed() {
    IniFile ini;
    ini.Load(dir.File(kStatAllFile));
    return ini.ReadString("stat", "missedSPAM", "0");
  }
  // Names of the log lines "C <file name>": the requests trained.
  size_t Trained(const std::string& name) {
    return static_cast<size_t>(std::count(log.begin(), log.end(), "C" + name));
  }
  bool LoggedError(const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) {
      return l[0] == '!' && l.find(part) != std::string::npos;
    });
  }
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  testutil::ScratchDir dir;
  std::string data, box;
  Settings settings;
  std::unique_ptr<TSQLiteDatabase> words, list;
  CorrectionEnv env;
  std::vector<std::string> log;
};

TEST_F(BatchFaults, FailedCommitKeepsTheRequestsAndLeavesTheConnectionUsable) {
  Request("A.CNM", "alphaword");
  Request("B.CNM", "bravoword");
  // A reader holding the database past the busy timeout refuses the COMMIT.
  auto reader = OpenWordsDb(data, true);
  reader->BeginTransaction();
  reader->GetTableValue("SELECT count(*) FROM words");
  words->SetTimeout(200);
  EXPECT_THROW(RunCorrectionBatch(box, true, env), ESQLiteException);
  reader->Commit();
  EXPECT_FALSE(words->InTransaction()) << "the failed transaction is rolled back";
  EXPECT_EQ(Names(box), (std::vector<std::string>{"A.CNM", "B.CNM"}));
  EXPECT_EQ(SpamCount("alphaword"), -1);
  EXPECT_EQ(Missed(), "0") << "nothing counted for training that was not kept";

  // The same connection trains them at the next batch, once.
  log.clear();
  EXPECT_EQ(RunCorrectionBatch(box, true, env), 2);
  EXPECT_TRUE(Names(box).empty());
  EXPECT_GT(SpamCount("alphaword"), 0);
  EXPECT_EQ(Missed(), "2");
}

TEST_F(BatchFaults, TrainedRequestThatCannotBeDeletedIsNeverTrainedAgain) {
  struct Case {
    const char* name;
    bool rename_fails;
    const char* word;
  };
  for (const Case c :
       {Case{"renamed aside", false, "alphaword"}, Case{"recorded", true, "deltaword"}}) {
    for (const auto& n : Names(box)) fs::remove(fs::path(box) / n);
    fs::remove(dir.File(kStatAllFile));
    fs::remove(dir.File(kStatPeriodFile));
    log.clear();
    Request("A.CNM", c.word);
    FailFileOps(FileOp::kDelete, 1, -1);
    if (c.rename_fails) FailFileOps(FileOp::kRename, 1, -1);
    EXPECT_EQ(RunCorrectionBatch(box, true, env), 1) << c.name;
    EXPECT_TRUE(LoggedError("A.CNM")) << c.name;
    const int64_t once = SpamCount(c.word);
    EXPECT_GT(once, 0) << c.name;
    EXPECT_EQ(RunCorrectionBatch(box, true, env), 0) << c.name;
    EXPECT_EQ(Trained("A.CNM"), 1u) << c.name;
    EXPECT_EQ(SpamCount(c.word), once) << c.name;
    EXPECT_EQ(Missed(), "1") << c.name;
    // Once the file can go, a later batch removes what is left of it.
    FailFileOps(FileOp::kDelete, 0);
    FailFileOps(FileOp::kRename, 0);
    Request("B.CNM", "bravoword");
    EXPECT_EQ(RunCorrectionBatch(box, true, env), 1) << c.name;
    EXPECT_EQ(Trained("A.CNM"), 1u) << c.name;
    EXPECT_TRUE(Names(box).empty()) << c.name;
    TearDown();
  }
}

TEST_F(BatchFaults, UnreadableRequestIsMovedAsideAndTheOthersAreTrained) {
  Request("A.CNM", "alphaword");
  Request("B.CNM", "bravoword");
  FailFileOps(FileOp::kRead, 1);  // the first request cannot be read
  EXPECT_EQ(RunCorrectionBatch(box, true, env), 2);
  EXPECT_EQ(Names((fs::path(box) / "bad").string()), std::vector<std::string>{"A.CNM"});
  EXPECT_TRUE(Names(box).empty());
  EXPECT_TRUE(LoggedError("A.CNM"));
  EXPECT_EQ(SpamCount("alphaword"), -1);
  EXPECT_GT(SpamCount("bravoword"), 0);
  log.clear();
  EXPECT_EQ(RunCorrectionBatch(box, true, env), 0);
  EXPECT_TRUE(log.empty()) << "logged once";
}

TEST(PeriodFaults, PeriodFileThatCannotBeDeletedIsNotCountedAgain) {
  testutil::ScratchDir dir;
  const std::string data = WithTrailingSep(dir.Str());
  CreateDatabases(data);
  CountEvent(data, "v", kStatSpam);
  FailFileOps(FileOp::kDelete, 1);
  EXPECT_TRUE(PeriodCheck(data, "v", 1, true));
  FailFileOps(FileOp::kDelete, 0);
  // The next period is due: its row holds only what came after the first.
  FlagsFile(data).Write("nextstat", AddHours(Now(), -1));
  CountEvent(data, "v", kStatNoSpam);
  EXPECT_TRUE(PeriodCheck(data, "v", 1, true));
  const auto rows = testutil::ReadLines(dir.File(kStatCsvFile));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_NE(rows[1].find(";1;1;0;0;0;0;0;0;"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(";1;0;1;0;0;0;0;0;"), std::string::npos) << rows[2];
}

}  // namespace
}  // namespace chaffguard
