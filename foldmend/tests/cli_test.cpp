/*
 * Tests the command mode through ProgramEntry, ParseCommandLine and Tokenizer. The Cli fixture
 * records message boxes, usage calls and started programs instead of showing them. It answers TEMP
 * with its scratch directory and drives a fake clock through now_seconds and sleep. The exit code
 * is the last status number: a check's status plus 8, or an option failure's own "#" number.
 */
#include <gtest/gtest.h>

#include "command/cli.h"
#include "fixture.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

struct Cli : Recorded {
  ScratchDir dir;
  std::vector<std::string> boxes, runs;
  int usages = 0;
  std::int64_t clock = 0;
  Platform pf;
  // Initialised after dir, which is declared first, so dir.Str() is ready here. It must outlive
  // the pointer that getenv hands out.
  std::string tmp = dir.Str();
  Cli() {
    pf.message_box = [this](const std::string& t) { boxes.push_back(t); };
    pf.usage = [this] { ++usages; };
    pf.run_program = [this](const std::string& c) {
      runs.push_back(c);
      return true;
    };
    pf.getenv = [this](const char* n) -> const char* {
      return std::string(n) == "TEMP" ? tmp.c_str() : nullptr;
    };
    ctx.now_seconds = [this] { return clock; };
    // A sleep of 250 ms or more advances the clock one second; shorter ones leave it still.
    ctx.sleep = [this](unsigned ms) { clock += ms >= 250 ? 1 : 0; };
  }
  // The tokenizer treats a backslash as an escape, so each backslash and quote in a path gets one
  // in front.
  std::string Q(const std::string& path) {  // a quoted path for the tokenizer
    std::string q = "\"";
    for (char c : path) {
      if (c == '\\' || c == '"') q += '\\';
      q += c;
    }
    return q + "\"";
  }
};

}  // namespace

TEST(Tokenizer, SplitsQuotesEscapesAndCuts) {
  // "-CH" ends at the tab. The quoted token keeps its space and turns the doubled backslash into
  // one and \n into a newline. "plain" is cut to the limit 3. The unclosed quote fails, and so
  // does every later call.
  Tokenizer t("  -CH\t\"a b\\\\c\\n\" plain \"open");
  std::string tok;
  ASSERT_TRUE(t.Next(tok, 510));
  EXPECT_EQ(tok, "-CH");
  ASSERT_TRUE(t.Next(tok, 510));
  EXPECT_EQ(tok, "a b\\c\n");
  ASSERT_TRUE(t.Next(tok, 3));
  EXPECT_EQ(tok, "pla");
  EXPECT_FALSE(t.Next(tok, 510));  // quote without its end
  EXPECT_FALSE(t.Next(tok, 510));
}

TEST(CommandLine, ExitCodeIsTheLastStatusNumber) {
  Cli c;
  WriteFolder(c.dir.Str(), "GOOD", {{SimpleMessage("a")}, {SimpleMessage("b")}});
  // A clean folder gives 0, the bad-sequence status 5 gives 13, and no match gives 41.
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-QU -CH " + c.Q(c.dir.File("*.VTM"))), 0);
  WriteFolder(c.dir.Str(), "BAD", {{SimpleMessage("a")}, {SimpleMessage("b")}},
              Damage::kBadSequence);
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-QU -CH " + c.Q(c.dir.File("BAD.VTM"))), 13);
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-QU -CH " + c.Q(c.dir.File("*.XYZ"))), 41);
  EXPECT_TRUE(c.boxes.empty());
  EXPECT_EQ(c.usages, 0);
}

// A failed option ends the line; its number is the exit code, also when
// quiet keeps the message box away.
TEST(CommandLine, ErrorsGoToTheMessageBoxUnlessQuietAndTheirNumberIsTheExitCode) {
  // Options match on their first two letters, so "-Chx" is -CH, while a one-letter "-C" is
  // unknown. An unknown word gives 29 and the usage text, not a box. A single -QU before -XY hides
  // that usage, but "-QU -QU x" still shows it.
  struct Case {
    const char* line;
    const char* box;
    int usages, code;
  } cases[] = {
      {"-CH", "#033 -CHECK command incomplete or invalid", 0, 33},
      {"-QU -CH", nullptr, 0, 33},
      {"-XY", nullptr, 1, 29},
      {"-QU -XY", nullptr, 0, 29},
      {"-US", "#030 -USER command incomplete or invalid", 0, 30},
      {"-MO a", "#031 -MOVE command incomplete or invalid", 0, 31},
      {"-RE", "#032 -REPAIR command incomplete or invalid", 0, 32},
      {"-WA", "#034 -WAIT command incomplete or invalid", 0, 34},
      {"-CO", "#036 -COMPRESS command incomplete or invalid", 0, 36},
      {"-FI", "#038 -FIXIDS command incomplete or invalid", 0, 38},
      {"-Chx", "#033 -CHECK command incomplete or invalid", 0, 33},
      {"-C x", nullptr, 1, 29},
      {"-QU -QU x", nullptr, 1, 29},
  };
  for (const auto& k : cases) {
    Cli c;
    EXPECT_EQ(ProgramEntry(c.ctx, c.pf, k.line), k.code) << k.line;
    if (k.box)
      EXPECT_EQ(c.boxes, std::vector<std::string>{k.box}) << k.line;
    else
      EXPECT_TRUE(c.boxes.empty()) << k.line;
    EXPECT_EQ(c.usages, k.usages) << k.line;
  }
}

TEST(CommandLine, RunStartsTheRestOfTheLine) {
  Cli c;
  // Everything after -RU and its spaces, including later options, is started as one command with
  // the line end cut off.
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-RU   NOTEPAD.EXE -CH X\r\n"), 0);
  EXPECT_EQ(c.runs, std::vector<std::string>{"NOTEPAD.EXE -CH X"});
  EXPECT_EQ(c.text, "");
}

TEST(CommandLine, ARunThatCannotStartIsAFailure) {
  Cli c;
  c.pf.run_program = [](const std::string&) { return false; };
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-RU NOSUCH.EXE"), 37);
  EXPECT_EQ(c.boxes, std::vector<std::string>{"#037 -RU command could not start the program"});
}

TEST(CommandLine, PatchFlagSwitch) {
  Cli c;
  std::string e;
  // Each line returns 1. Only a Y in either case sets patch; any other word, or none, clears it.
  EXPECT_EQ(ParseCommandLine(c.ctx, c.pf, "-PA N", e), 1);
  EXPECT_FALSE(c.ctx.patch);
  EXPECT_EQ(ParseCommandLine(c.ctx, c.pf, "-PA y", e), 1);
  EXPECT_TRUE(c.ctx.patch);
  EXPECT_EQ(ParseCommandLine(c.ctx, c.pf, "-PA", e), 1);
  EXPECT_FALSE(c.ctx.patch);
  EXPECT_EQ(ParseCommandLine(c.ctx, c.pf, "-PA maybe", e), 1);
  EXPECT_FALSE(c.ctx.patch);
}

TEST(CommandLine, WaitTimesOutWhileALockFileStays) {
  Cli c;
  WriteAll(c.dir.File("MAILBOX1.LCK"), "");
  WriteFolder(c.dir.Str(), "IN", {{SimpleMessage("a")}}, Damage::kBadSequence);
  // The time-out abandons the rest of the line (the check is not run) and
  // is the exit code, with the box or quietly.
  const std::string check = " -CH " + c.Q(c.dir.File("IN.VTM"));
  // The damaged folder would fail the check, so the empty text shows the check never ran. The
  // clock reads 11 when the wait gives up.
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-WA " + c.Q(c.dir.Str()) + check), 35);
  EXPECT_EQ(c.boxes,
            std::vector<std::string>{"#035 -WAIT command timed out waiting for lock to expire"});
  EXPECT_EQ(c.clock, 11);
  EXPECT_EQ(c.text, "");
  Cli q;
  EXPECT_EQ(ProgramEntry(q.ctx, q.pf, "-QU -WA " + q.Q(c.dir.Str()) + check), 35);
  EXPECT_TRUE(q.boxes.empty());
  std::filesystem::remove(c.dir.File("MAILBOX1.LCK"));
  Cli d;
  // With the lock gone the wait returns at once, and the -QU after it is still handled.
  EXPECT_EQ(ProgramEntry(d.ctx, d.pf, "-WA " + d.Q(c.dir.Str()) + " -QU"), 0);
  EXPECT_EQ(d.clock, 0);
  EXPECT_TRUE(d.boxes.empty());
}

TEST(CommandLine, RepairThenFixIdsAndGoOn) {
  Cli c;
  Folder f = WriteFolder(c.dir.Str(), "IN",
                         {{"X-VTFLAGS: 0 0 0 A.CNM\r\n\r\n"}, {"X-VTFLAGS: 0 0 0 B.CNM\r\n\r\n"}});
  // The emptied index makes the repair rebuild two 118-byte records from the master. The fix-IDs
  // step that follows finds nothing to change.
  WriteAll(f.index, "");
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, "-QU -RE " + c.Q(f.master) + " -CH " + c.Q(f.master)), 0);
  EXPECT_NE(c.text.find("No ID corrections were required in folder 'IN.VTM'."), std::string::npos);
  EXPECT_NE(c.text.find("Folder appears OK"), std::string::npos);
  EXPECT_EQ(ReadAll(f.index).size(), 2 * 118u);
}

TEST(CommandFile, RunsEveryLineAndDeletesItselfWithDe) {
  Cli c;
  WriteFolder(c.dir.Str(), "IN", {{SimpleMessage("a")}, {SimpleMessage("b")}},
              Damage::kMissingCtrlZ);
  std::string cmd = c.dir.File("cmds.txt");
  WriteAll(cmd, "-QU\r\n-CH " + c.Q(c.dir.File("IN.VTM")) + "\r\n-DE\r\n");
  // The check's status 8 gives 16, but it does not end the file. -DE still deletes it without
  // changing the exit code.
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, c.Q(cmd)), 16);
  EXPECT_FALSE(std::filesystem::exists(cmd));
}

// A failing line ends the file; the number of the failure is the exit code.
TEST(CommandFile, FailingLineStopsWithItsNumber) {
  Cli c;
  std::string cmd = c.dir.File("cmds.txt");
  WriteAll(cmd, "-CH " + c.Q(c.dir.File("*.XYZ")) + "\r\n\r\n-DE\r\n");
  // The blank line shows the usage and fails with 28, so -DE never runs and the file stays.
  EXPECT_EQ(ProgramEntry(c.ctx, c.pf, c.Q(cmd)), 28);
  EXPECT_EQ(c.usages, 1);  // the blank line
  EXPECT_TRUE(std::filesystem::exists(cmd));

  WriteAll(c.dir.File("MAILBOX7.LCK"), "");
  WriteAll(cmd, "-QU\r\n-WA " + c.Q(c.dir.Str()) + "\r\n-CH " + c.Q(c.dir.File("*.XYZ")) + "\r\n");
  Cli w;
  EXPECT_EQ(ProgramEntry(w.ctx, w.pf, w.Q(cmd)), 35);
  EXPECT_EQ(w.text, "");  // the check after the wait did not run
  EXPECT_TRUE(w.boxes.empty());
}

// A command file that cannot be read, a folder among them, is a numbered
// failure shown in a box even when quiet (only the file can set quiet).
TEST(CommandFile, OneThatCannotBeReadIsANumberedFailure) {
  Cli c;
  std::filesystem::create_directory(c.dir.File("folder"));
  struct Case {
    std::string name;
  } cases[] = {{c.dir.File("none.txt")}, {c.dir.File("folder")}};
  for (const auto& k : cases) {
    Cli d;
    d.ctx.quiet = true;
    // Setting quiet before entry does not hide this box.
    EXPECT_EQ(ProgramEntry(d.ctx, d.pf, c.Q(k.name)), 27) << k.name;
    ASSERT_EQ(d.boxes.size(), 1u) << k.name;
    EXPECT_EQ(d.boxes[0].substr(0, 32), "#027 Could not open command file") << k.name;
  }
  // A read that fails after a line ran: the box unless the file set quiet.
  std::string cmd = c.dir.File("cmds.txt");
  for (const char* first : {"-DE", "-QU"}) {
    WriteAll(cmd, std::string(first) + "\r\n-DE\r\n");
    Cli r;
    {
      // The read of cmds.txt fails after the first line ran. The file remains even when that line
      // was -DE, and only a -QU from the file hides the box.
      FailFileOp fail(FileOp::kRead, "cmds.txt", 2);
      EXPECT_EQ(ProgramEntry(r.ctx, r.pf, r.Q(cmd)), 27) << first;
    }
    if (r.ctx.quiet) {
      EXPECT_TRUE(r.boxes.empty());
    } else {
      ASSERT_EQ(r.boxes.size(), 1u);
      EXPECT_EQ(r.boxes[0].substr(0, 32), "#027 Could not read command file");
    }
    EXPECT_TRUE(std::filesystem::exists(cmd)) << first;
  }
}
