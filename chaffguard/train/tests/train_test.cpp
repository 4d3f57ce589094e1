// chaffguard-train's run: learning equals the correction path row for row,
// a second run learns nothing twice, bad input is skipped with its line and
// the exit code says so, and the command line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bayes/corrections.h"
#include "fixture.h"
#include "folder/format.h"
#include "platform/file_faults.h"
#include "storage/bayes4.h"
#include "testutil.h"
#include "text/cgtext.h"
#include "train/ledger.h"
#include "train/options.h"
#include "train/readers.h"
#include "train/train_run.h"

namespace chaffguard::train {
namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

// Every row of the words table, key and all, as text.
std::vector<std::string> WordRows(const std::string& data_dir) {
  // Opens the words database read-only in the given folder. If it cannot be opened, it returns the
  // single row "cannot open PATH", so a comparison fails with a readable message instead of
  // comparing two empty lists.
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  const std::string path = JoinPath(data_dir, kWordsDbName);
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed on that
    // path too.
    sqlite3_close(db);
    return {"cannot open " + path};
  }
  sqlite3_stmt* st = nullptr;
  // ORDER BY key makes two databases comparable whatever order the rows were written in.
  // quote(prob) turns prob into its SQL literal text.
  sqlite3_prepare_v2(
      db, "SELECT key, word, spamcount, nospamcount, dt, quote(prob) FROM words ORDER BY key", -1,
      &st, nullptr);
  // If preparing fails, st stays null and the loop yields no rows. Each row joins the six columns
  // with a '|' after each one, and a NULL column is written as "NULL".
  while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 6; ++c) {
      const auto* t = sqlite3_column_text(st, c);
      row += (t ? reinterpret_cast<const char*>(t) : "NULL") + std::string("|");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Messages of both classes: tokens shared between them, a subject tag to
// cut, an encoded part, and one the classifier agrees with at once.
std::vector<std::string> SpamTexts() {
  // The first subject carries the "[SPAM]" tag that both paths must cut. The second body is
  // base64, as its header says. "money" also appears in a ham body, so some word rows carry counts
  // from both classes.
  return {
      "From: Win <win@prize.example>\r\nSubject: [SPAM] cheap pills winner\r\n\r\ncheap pills winner money offer\r\n",
      "From: x@y.example\r\nSubject: money offer today\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "Y2hlYXAgcGlsbHMgbW9uZXkgb2ZmZXIgY2xpY2sgaGVyZQ==\r\n",
      "From: z@q.example\r\nSubject: cheap pills\r\n\r\ncheap pills winner money offer click here\r\n",
  };
}
std::vector<std::string> HamTexts() {
  return {
      "From: Bob <bob@work.example>\r\nSubject: meeting agenda\r\n\r\nthe meeting agenda for monday money report\r\n",
      "From: Ann <ann@work.example>\r\nSubject: report draft\r\n\r\nplease read the report draft before monday\r\n",
      "From: Bob <bob@work.example>\r\nSubject: lunch\r\n\r\nlunch on monday after the meeting\r\n",
  };
}

// Creates the folder and writes files m1, m2, … with the given extension, numbered from 1. The
// correction batch reads ".cnm" files and the train run reads ".eml" files.
void WriteMessages(const std::string& dir, const std::vector<std::string>& texts,
                   const std::string& ext) {
  fs::create_directories(dir);
  for (std::size_t i = 0; i < texts.size(); ++i)
    WriteFile(dir + "/m" + std::to_string(i + 1) + ext, texts[i]);
}

// One run in this process; out and err collected.
struct RunResult {
  // Stays -1 only if RunTrain never returned a value.
  int code = -1;
  std::string out, err;
};

// RunTrain writes into two tmpfile streams. Each is flushed, rewound, read to the end into out or
// err, and closed, so nothing stays buffered or open after the call.
RunResult RunWith(const Options& o) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  RunIo io;
  io.out = out;
  io.err = err;
  RunResult r;
  r.code = RunTrain(o, io);
  for (auto [f, s] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
    std::fflush(f);
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s->append(buf, n);
    std::fclose(f);
  }
  return r;
}

// Holdout percent 0 keeps every message in the learning set. Order and the other options keep
// their defaults.
Options Plain(const std::string& base, std::vector<std::string> spam,
              std::vector<std::string> ham) {
  Options o;
  o.base = base;
  o.holdout.percent = 0;
  o.spam = std::move(spam);
  o.ham = std::move(ham);
  return o;
}

// The rows compared include key, dt and quote(prob), not just the words. So learning through
// chaffguard-train must write exactly what the correction batches write.
TEST(TrainEquivalence, LearntMessagesEqualTheirCorrectionsRowForRow) {
  testutil::ScratchDir dir;
  // Through the correction path: the spam mailbox's requests, then the
  // nospam mailbox's, as a DAEMON call runs the two batches.
  const std::string corr = WithTrailingSep(dir.File("corr"));
  fs::create_directories(corr);
  WriteMessages(dir.File("corr/spam"), SpamTexts(), ".cnm");
  WriteMessages(dir.File("corr/nospam"), HamTexts(), ".cnm");
  {
    Settings s;
    s.bayDataDir = corr;
    s.Subject = "SPAM";
    // The databases are created first, then opened, and both handles go into env for the two
    // batches.
    CreateDatabases(corr);
    auto words = OpenWordsDb(corr, true);
    auto list = OpenListDb(corr, true);
    CorrectionEnv env;
    env.settings = &s;
    env.words_db = words.get();
    env.list_db = list.get();
    // No address is treated as local, and log lines are thrown away.
    env.is_local = [](const std::string&) { return false; };
    env.log = [](char, const std::string&) {};
    env.version = "v";
    // Each batch must handle all three files written into its folder.
    ASSERT_EQ(RunCorrectionBatch(dir.File("corr/spam"), true, env), 3);
    ASSERT_EQ(RunCorrectionBatch(dir.File("corr/nospam"), false, env), 3);
  }
  // Through chaffguard-train, spam first as the batches run, from .eml files.
  const std::string base = dir.File("base");
  fs::create_directories(base);
  // Subject=SPAM matches s.Subject on the correction side, so both paths cut the same tag.
  WriteFile(base + "/chaffguard.ini", "[chaffguard]\r\nSubject=SPAM\r\n");
  WriteMessages(dir.File("in/spam"), SpamTexts(), ".eml");
  WriteMessages(dir.File("in/ham"), HamTexts(), ".eml");
  Options o = Plain(base, {dir.File("in/spam")}, {dir.File("in/ham")});
  // Spam first matches the batches, which run spam and then nospam, so both paths learn the
  // messages in the same sequence.
  o.order = Order::kSpamFirst;
  const RunResult r = RunWith(o);
  ASSERT_EQ(r.code, kExitDone) << r.out << r.err;

  // The ini names no bayDataDir, so the train run's databases are read from the base folder
  // itself.
  const auto want = WordRows(corr), got = WordRows(WithTrailingSep(base));
  // Requiring more than 20 rows stops two empty tables from passing as equal.
  EXPECT_GT(want.size(), 20u);
  EXPECT_EQ(got, want);
  // The subject tag was cut as a correction cuts it: no token holds it.
  for (const auto& row : got) EXPECT_EQ(row.find("[SPAM]"), std::string::npos) << row;
}

TEST(TrainResume, ASecondRunLearnsNothingTwiceAndMoreMailOnlyTheNew) {
  testutil::ScratchDir dir;
  const std::string base = dir.File("base");
  fs::create_directories(base);
  WriteMessages(dir.File("spam"), SpamTexts(), ".eml");
  WriteMessages(dir.File("ham"), HamTexts(), ".eml");
  const Options o = Plain(base, {dir.File("spam")}, {dir.File("ham")});
  // The first run learns all six messages.
  ASSERT_EQ(RunWith(o).code, kExitDone);
  const auto once = WordRows(WithTrailingSep(base));
  // Running the same options again must report all six as already learnt and leave every row
  // unchanged.
  const RunResult again = RunWith(o);
  EXPECT_EQ(again.code, kExitDone);
  EXPECT_NE(again.out.find("learnt 0 (spam 0, ham 0), already learnt 6"), std::string::npos)
      << again.out;
  EXPECT_EQ(WordRows(WithTrailingSep(base)), once);

  // The same messages again inside an mbox are the same messages.
  std::string mbox;
  // Each spam text follows a "From " line and is ended by an empty line. The split messages count
  // as already learnt even though the paths differ, so recognition goes by content, not by file.
  // new.eml is the only message learnt.
  for (const auto& t : SpamTexts()) mbox += "From a@b Thu Jan  1 00:00:00 1970\r\n" + t + "\r\n";
  WriteFile(dir.File("spam.mbox"), mbox);
  WriteFile(dir.File("new.eml"),
            "From: n@new.example\r\nSubject: fresh words\r\n\r\nentirely fresh words\r\n");
  const RunResult more = RunWith(Plain(base, {dir.File("spam.mbox"), dir.File("new.eml")}, {}));
  EXPECT_EQ(more.code, kExitDone) << more.err;
  EXPECT_NE(more.out.find("learnt 1 (spam 1, ham 0), already learnt 3"), std::string::npos)
      << more.out;
}

TEST(TrainUntilAgree, LearnsOnlyWhatTheDatabasesGetWrong) {
  testutil::ScratchDir dir;
  const std::string base = dir.File("base");
  fs::create_directories(base);
  WriteMessages(dir.File("spam"), SpamTexts(), ".eml");
  WriteMessages(dir.File("ham"), HamTexts(), ".eml");
  ASSERT_EQ(RunWith(Plain(base, {dir.File("spam")}, {dir.File("ham")})).code, kExitDone);
  const auto learnt = WordRows(WithTrailingSep(base));

  // New copies of the spam: the databases call them spam already.
  std::vector<std::string> copies;
  // The extra header makes each copy's bytes new, so none of them counts as already learnt. The
  // classifier must judge them, and it calls all three spam.
  for (const auto& t : SpamTexts()) copies.push_back("X-Copy: 1\r\n" + t);
  WriteMessages(dir.File("copies"), copies, ".eml");
  Options agree = Plain(base, {dir.File("copies")}, {});
  agree.until_agree = true;
  RunResult r = RunWith(agree);
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_NE(r.out.find("learnt 0 (spam 0, ham 0), already learnt 0, held out 0, right already 3"),
            std::string::npos)
      << r.out;
  // A message the databases already get right is not learnt, so the table is unchanged.
  EXPECT_EQ(WordRows(WithTrailingSep(base)), learnt)
      << "nothing written for a message it gets right";
  // Agreed messages are recorded: a second run does not judge them again.
  r = RunWith(agree);
  EXPECT_NE(r.out.find("already learnt 3"), std::string::npos) << r.out;

  // Good mail made of spam words: called spam, so it is learnt.
  WriteFile(
      dir.File("odd.eml"),
      "From: bob@work.example\r\nSubject: cheap pills winner\r\n\r\ncheap pills winner money\r\n");
  // The spam list is cleared, so the only message judged is odd.eml, named as ham. The databases
  // call it spam, so it is learnt as ham and the table changes.
  agree.spam.clear();
  agree.ham = {dir.File("odd.eml")};
  r = RunWith(agree);
  EXPECT_NE(r.out.find("learnt 1 (spam 0, ham 1)"), std::string::npos) << r.out;
  EXPECT_NE(WordRows(WithTrailingSep(base)), learnt);
}

// Each case names one bad path as spam and good.eml as ham. The run goes on, but it exits with
// kExitSkipped and writes a stderr line prefixed "chaffguard-train: ".
TEST(TrainInputs, BadInputIsSkippedWithALineAndTheExitCodeSaysSo) {
  testutil::ScratchDir dir;
  const std::string base = dir.File("base");
  fs::create_directories(base);
  const std::string good =
      "From: a@b.example\r\nSubject: fine words\r\n\r\nsome fine words here\r\n";
  WriteFile(dir.File("good.eml"), good);
  WriteFile(dir.File("binary.msg"),
            std::string("\xD0\xCF\x11\xE0\0\0\0\0", 8) + std::string(100, '\0'));
  WriteFile(dir.File("empty.eml"), "");
  WriteFile(dir.File("big.eml"), "Subject: big\r\n\r\n" + std::string(kMaxMessageBytes, 'x'));
  WriteFile(dir.File("plain.txt"), "no header here\r\n");
  const auto damaged =
      foldmend_test::WriteFolder(dir.Str(), "BROKEN", {{foldmend_test::SimpleMessage("a"), 0}},
                                 foldmend_test::Damage::kTruncatedIndex);
  foldmend_test::WriteFolder(dir.Str(), "LONE", {{foldmend_test::SimpleMessage("b"), 0}});
  // The index is removed, so LONE.VTM is a folder file without one.
  fs::remove(dir.File("LONE.VTI"));
  // The first mbox message is fine. The second starts with a line that is no header, and the skip
  // line numbers messages from 1.
  WriteFile(dir.File("mixed.mbox"),
            "From a@b x\nSubject: ok\n\nfine mbox words\n\nFrom c@d y\nno header at all\n");

  struct Case {
    std::string path;
    std::string line;  // expected in stderr
  };
  const Case cases[] = {
      {dir.File("missing.eml"), "skipped " + dir.File("missing.eml") + ": not found"},
      {dir.File("binary.msg"), "skipped " + dir.File("binary.msg") + ": binary (holds NUL bytes)"},
      {dir.File("empty.eml"), "skipped " + dir.File("empty.eml") + ": empty"},
      {dir.File("big.eml"), "skipped " + dir.File("big.eml") + ": larger than 10 MiB"},
      {dir.File("plain.txt"),
       "skipped " + dir.File("plain.txt") + ": does not start with a header line"},
      {damaged.master, "skipped " + damaged.master +
                           ": folder file rejected: the index length is not a multiple of 118"},
      {dir.File("LONE.VTM"),
       "skipped " + dir.File("LONE.VTM") + ": folder file without a readable index"},
      {dir.File("mixed.mbox"),
       "skipped " + dir.File("mixed.mbox") + ", message 2: does not start with a header line"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunWith(Plain(base, {c.path}, {dir.File("good.eml")}));
    EXPECT_EQ(r.code, kExitSkipped) << c.path << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("chaffguard-train: " + c.line), std::string::npos) << r.err;
  }
  // A file the system cannot read (the file layer's read fails).
  FailFileOps(FileOp::kRead, 1, -1);
  const RunResult unreadable = RunWith(Plain(base, {dir.File("good.eml")}, {}));
  FailFileOps(FileOp::kRead, 0);
  EXPECT_EQ(unreadable.code, kExitSkipped);
  EXPECT_NE(
      unreadable.err.find("chaffguard-train: skipped " + dir.File("good.eml") + ": cannot be read"),
      std::string::npos)
      << unreadable.err;
  // Nothing wrong: exit 0, nothing on stderr.
  const RunResult fine = RunWith(Plain(base, {dir.File("good.eml")}, {}));
  EXPECT_EQ(fine.code, kExitDone);
  EXPECT_EQ(fine.err, "");
}

// The walk goes into sub. INBOX.VTM gives 2 messages because one is deleted, a.eml gives 1 and
// b.mbox gives 2, so 5 messages in 3 files. INBOX.VNM and MAILBOX.LCK are not counted as files.
TEST(TrainInputs, FoldersOfAllKindsAndDeletedMessagesLeftOut) {
  testutil::ScratchDir dir;
  const std::string base = dir.File("base");
  fs::create_directories(base);
  const std::string mail = dir.File("mail");
  fs::create_directories(mail + "/sub");
  foldmend_test::WriteFolder(mail, "INBOX",
                             {{foldmend_test::SimpleMessage("one"), 0},
                              {foldmend_test::SimpleMessage("deleted"), foldmend::kFlagDeleted},
                              {foldmend_test::SimpleMessage("two"), 0}});
  WriteFile(mail + "/sub/a.eml", "Subject: three\r\n\r\nthree\r\n");
  WriteFile(mail + "/sub/b.mbox",
            "From x\nSubject: four\n\nfour\n\nFrom y\nSubject: five\n\nfive\n");
  WriteFile(mail + "/INBOX.VNM", "not a message");
  WriteFile(mail + "/MAILBOX.LCK", "");
  const RunResult r = RunWith(Plain(base, {mail}, {}));
  EXPECT_EQ(r.code, kExitDone) << r.err;
  EXPECT_NE(r.out.find("spam: 5 messages in 3 files"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("learnt 5 (spam 5, ham 0)"), std::string::npos) << r.out;
}

TEST(TrainInputs, BaseAndDataFolderMustExistAndTheSettingsFileIsNeverWritten) {
  testutil::ScratchDir dir;
  WriteFile(dir.File("m.eml"), "Subject: x\r\n\r\nwords\r\n");
  // A missing base folder is a usage error, reported before any message is read.
  RunResult r = RunWith(Plain(dir.File("nobase"), {dir.File("m.eml")}, {}));
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("base folder not found"), std::string::npos);
  fs::create_directories(dir.File("base"));
  // bayDataDir names a folder that does not exist yet, so the run must stop with a usage error
  // instead of creating it.
  const std::string ini = "[chaffguard]\r\nbayDataDir=" + dir.File("nodata") + "\r\n";
  WriteFile(dir.File("base/chaffguard.ini"), ini);
  r = RunWith(Plain(dir.File("base"), {dir.File("m.eml")}, {}));
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("data folder not found"), std::string::npos);
  fs::create_directories(dir.File("nodata"));
  Options o = Plain(dir.File("base"), {dir.File("m.eml")}, {});
  // With holdout at 50 percent the run still exits done. The ini stays byte for byte as written,
  // and the words database and the learning record are both created in the data folder it names.
  o.holdout.percent = 50;
  EXPECT_EQ(RunWith(o).code, kExitDone);
  EXPECT_EQ(ReadFile(dir.File("base/chaffguard.ini")), ini);
  EXPECT_TRUE(fs::exists(dir.File("nodata/words4.db3")));
  EXPECT_TRUE(fs::exists(dir.File(std::string("nodata/") + kLedgerDbName)));
}

TEST(TrainOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  };
  // ParseOptions returns an empty string on success and otherwise the error text. A flag right
  // after --spam counts as no path. "-1" is not a whole number for --seed, while 2.5 is a valid
  // percentage.
  const Case cases[] = {
      {{"--spam", "a", "b", "--ham", "c"}, ""},
      {{"--ham", "c"}, ""},
      {{"--base", "B", "--holdout", "2.5", "--seed", "7", "--order", "ham-first", "--until-agree",
        "--batch", "10", "--spam", "a"},
       ""},
      {{}, "name the mail to learn with --spam PATH... and --ham PATH..."},
      {{"--spam"}, "--spam needs at least one path"},
      {{"--spam", "--ham", "x"}, "--spam needs at least one path"},
      {{"--holdout", "101", "--spam", "a"}, "--holdout needs a percentage from 0 to 100"},
      {{"--seed", "-1", "--spam", "a"}, "--seed needs a whole number"},
      {{"--order", "random", "--spam", "a"}, "--order needs mixed, ham-first or spam-first"},
      {{"--batch", "0", "--spam", "a"}, "--batch needs a number from 1 to 1000000"},
      {{"--base"}, "--base needs a folder"},
      {{"--spma", "a"}, "unknown argument: --spma"},
  };
  for (const auto& c : cases) {
    Options o;
    EXPECT_EQ(ParseOptions(c.args, o), c.error) << (c.args.empty() ? "" : c.args[0]);
  }
  Options o;
  // A second --spam appends to the first, so spam ends up as a, b, d while ham keeps only c.
  ASSERT_EQ(ParseOptions({"--base", "B", "--holdout", "2.5", "--seed", "7", "--order", "ham-first",
                          "--until-agree", "--spam", "a", "b", "--ham", "c", "--spam", "d"},
                         o),
            "");
  EXPECT_EQ(o.base, "B");
  EXPECT_DOUBLE_EQ(o.holdout.percent, 2.5);
  EXPECT_EQ(o.holdout.seed, 7u);
  EXPECT_EQ(o.order, Order::kHamFirst);
  EXPECT_TRUE(o.until_agree);
  EXPECT_EQ(o.spam, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(o.ham, (std::vector<std::string>{"c"}));
  Options h;
  // --help alone is accepted and sets help without needing --spam or --ham.
  EXPECT_EQ(ParseOptions({"--help"}, h), "");
  EXPECT_TRUE(h.help);
  EXPECT_NE(std::string(kUsage).find("Exit codes: 0 done, 1"), std::string::npos);
}

}  // namespace
}  // namespace chaffguard::train
