// Failures of single file operations (open, read, write, flush, rename,
// remove, make directory) injected through the file layer's fault hook: every
// operation reports its numbered line and leaves the files as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "ops/check.h"
#include "ops/compact.h"
#include "fixture.h"
#include "folder/format.h"
#include "ops/move.h"
#include "ops/repair.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

// The operations the fault sweeps fail, one kind at a time and each at every occurrence in turn.
// kCrossVolume has a name in OpName but is left out of this list.
constexpr FileOp kAllOps[] = {FileOp::kOpen,  FileOp::kRead,   FileOp::kWrite,
                              FileOp::kFlush, FileOp::kRename, FileOp::kRemove,
                              FileOp::kMkdir, FileOp::kSync,   FileOp::kClose};

const char* OpName(FileOp op) {
  // The table is indexed by the enumerator's integer value, so its order must follow FileOp's
  // declaration order. It only labels the failure messages.
  static const char* const kNames[] = {"open",   "read",  "write", "flush", "rename",
                                       "remove", "mkdir", "sync",  "close", "cross-volume"};
  return kNames[static_cast<int>(op)];
}

// Every file operation, in order, as the fault hook sees it (none fails).
struct OpLog {
  // Each operation the file layer reported to the hook, in call order, with the path exactly as
  // the hook received it.
  std::vector<std::pair<FileOp, std::string>> ops;
  OpLog() {
    // The hook captures this, so the log must stay alive at its address while the hook is
    // installed. Returning false lets every operation go ahead.
    SetFaultHook([this](FileOp op, const std::string& path) {
      ops.emplace_back(op, path);
      return false;
    });
  }
  // Removing the hook here keeps a later test from calling into a destroyed log.
  ~OpLog() { SetFaultHook(nullptr); }
  // Position of the first operation `op` on a path that `match` accepts;
  // ops.size() when there is none.
  template <class Match>
  std::size_t First(FileOp op, Match match) const {
    // A linear scan for the earliest match. Callers compare the result with EXPECT_LT or
    // ASSERT_LT, so an operation that never happened counts as later than everything and fails the
    // check.
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (ops[i].first == op && match(ops[i].second)) return i;
    return ops.size();
  }
  // Uses exact string equality, so the path must be spelt the way the file layer passed it to the
  // hook.
  std::size_t First(FileOp op, const std::string& path) const {
    return First(op, [&](const std::string& p) { return p == path; });
  }
};

// compare returns nonzero when s is shorter than head, so a short string never matches.
bool StartsWith(const std::string& s, const std::string& head) {
  return s.compare(0, head.size(), head) == 0;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Used to look for leftover work or temporary files, by their suffix, in a single directory.
std::vector<std::string> NamesEndingIn(const ScratchDir& dir, const std::string& tail) {
  std::vector<std::string> out;
  for (const auto& n : dir.List())
    if (EndsWith(n, tail)) out.push_back(n);
  return out;
}

// A mailbox of three files (one of several copy blocks) and a settings
// directory whose VMAIL.INI names it.
struct MailboxMove : Recorded {
  // root is declared first because the path members below are built from it, and members are
  // initialized in declaration order.
  ScratchDir root;
  std::string src = root.File("old"), dst = root.File("new/box"), settings = root.File("settings");
  std::string ini = settings + "/VMAIL.INI";
  // The settings text before the move, with CR LF line ends. IniAfter differs from it only in the
  // path on the mailbox line, so any other change to the file shows as a mismatch.
  std::string ini_before = "[GENERAL]\r\nHome mailbox location = " + src + "\r\nOther=1\r\n";
  // The expected bytes at the source before the move and at the destination after it. The sizes
  // range from one byte up to a file large enough to need several copy blocks.
  std::vector<std::pair<std::string, std::string>> files = {
      {"IN.VTM", std::string(50000, 'i')}, {"IN.VTI", std::string(236, 'x')}, {"OUT.VTM", "o"}};
  MailboxMove() {
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(settings);
    for (const auto& [name, bytes] : files) WriteAll(src + "/" + name, bytes);
    WriteAll(ini, ini_before);
  }
  std::string IniAfter() const {
    return "[GENERAL]\r\nHome mailbox location = " + dst + "\r\nOther=1\r\n";
  }
  // Returns 1 when the move completed and -1 when it failed. The lines it prints are read back
  // from text.
  int Run() { return MoveMailbox(ctx, src, dst, &settings, true); }
};

}  // namespace

// Whichever single file operation fails, the move either succeeds with the
// settings naming the new place, or fails with the settings unchanged, the
// old mailbox complete and nothing of it left in the destination.
TEST(MoveFaults, SettingsAndMailboxAlwaysAgree) {
  // For each operation, n counts up from 1. Each round fails occurrence n on a fresh mailbox, and
  // the first round in which the injector never fires ends the sweep for that operation.
  for (FileOp op : kAllOps) {
    for (int n = 1;; ++n) {
      MailboxMove m;
      int r;
      int fired;
      {
        // The inner block ends the injection before the results are examined, and Fired is read
        // while the injector still exists.
        FailFileOp fail(op, "", n);
        r = m.Run();
        fired = fail.Fired();
      }
      // There is no occurrence n of this operation, so the sweep for it is over.
      if (!fired) break;
      std::string what = std::string(OpName(op)) + " #" + std::to_string(n) + ":\n" + m.text;
      // Neither outcome may leave a .TMP file in the settings directory.
      EXPECT_TRUE(NamesEndingIn(ScratchDir::View(m.settings), ".TMP").empty()) << what;
      // The move survived the fault, so it must have done the whole job, the settings rewrite
      // included.
      if (r == 1) {
        EXPECT_EQ(ReadAll(m.ini), m.IniAfter()) << what;
        for (const auto& [name, bytes] : m.files)
          EXPECT_EQ(ReadAll(m.dst + "/" + name), bytes) << what << name;
        EXPECT_TRUE(EndsWith(m.text, "Mailbox successfully moved.\r\n")) << what;
        continue;
      }
      // Any outcome other than success must be the -1 failure. ASSERT stops here on any other
      // value, since the checks below assume a failed move.
      ASSERT_EQ(r, -1) << what;
      EXPECT_FALSE(Has(m.text, "successfully")) << what;
      EXPECT_NE(m.ctx.out.Status(), 0) << what;
      EXPECT_EQ(ReadAll(m.ini), m.ini_before) << what;
      for (const auto& [name, bytes] : m.files) {
        EXPECT_EQ(ReadAll(m.src + "/" + name), bytes) << what << name;
        // No file of the mailbox, not even a partial copy, may remain under the destination.
        EXPECT_FALSE(std::filesystem::exists(m.dst + "/" + name)) << what << name;
      }
    }
  }
}

TEST(MoveFaults, EachFailureHasItsLine) {
  // tail selects paths by suffix, and n says which matching occurrence fails. line must appear
  // somewhere in the output. status is the final status, which is 4 in every case whatever number
  // the line carries. A failed read of VMAIL.INI and a failed flush both produce the same line as
  // a failed write.
  struct Case {
    const char* name;
    FileOp op;
    const char* tail;
    int n;
    const char* line;
    int status;
  } cases[] = {
      {"settings file not opened", FileOp::kOpen, "VMAIL.INI", 1,
       "#002 Could not open user's existing VMAIL.INI for patching.\r\n", 4},
      {"patched copy not created", FileOp::kOpen, ".TMP", 1,
       "#001 Could not create temporary file for INI patching.\r\n", 4},
      {"patched copy not written", FileOp::kWrite, ".TMP", 2,
       "#001 Could not write temporary file for INI patching - VMAIL.INI is unchanged.\r\n", 4},
      {"settings file not read", FileOp::kRead, "VMAIL.INI", 2,
       "#001 Could not write temporary file for INI patching - VMAIL.INI is unchanged.\r\n", 4},
      {"patched copy not flushed", FileOp::kFlush, ".TMP", 1,
       "#001 Could not write temporary file for INI patching - VMAIL.INI is unchanged.\r\n", 4},
      {"settings file not replaced", FileOp::kRename, ".TMP", 1,
       "#002 Could not replace user's VMAIL.INI with the patched copy - VMAIL.INI is unchanged.\r\n",
       4},
      {"second file not copied", FileOp::kWrite, "IN.VTI", 1,
       "#004 MOVE: An error occurred copying 'IN.VTI' - move aborted.\r\n", 4},
      {"destination not created", FileOp::kMkdir, "box", 1,
       "#004 MOVE: cannot create destination directory.\r\n", 4},
  };
  // Each case starts from a fresh mailbox. The move must stop before the settings change and
  // before either of the first two files exists at the destination.
  for (const auto& c : cases) {
    MailboxMove m;
    FailFileOp fail(c.op, c.tail, c.n);
    EXPECT_EQ(m.Run(), -1) << c.name;
    // Exactly one fire is required, so a case whose target operation never occurs cannot pass on
    // the remaining checks.
    EXPECT_EQ(fail.Fired(), 1) << c.name;
    EXPECT_TRUE(Has(m.text, c.line)) << c.name << "\n" << m.text;
    EXPECT_EQ(m.ctx.out.Status(), c.status) << c.name;
    EXPECT_EQ(ReadAll(m.ini), m.ini_before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(m.dst + "/IN.VTM")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(m.dst + "/IN.VTI")) << c.name;
  }
}

// Each copy is committed to the disk and closed, and the destination's
// entries committed, before anything at the source is removed.
TEST(MoveFaults, CopiesAreOnTheDiskBeforeTheSourceGoes) {
  // Runs a move without faults while logging every file operation, then checks the order of the
  // logged calls.
  MailboxMove m;
  OpLog log;
  ASSERT_EQ(m.Run(), 1) << m.text;
  // Any removal of a path under the source marks the point where the old mailbox starts to go.
  std::size_t first_removal =
      log.First(FileOp::kRemove, [&](const std::string& p) { return StartsWith(p, m.src); });
  // Stops here if nothing was removed, since the ordering checks below would then compare against
  // the end of the log.
  ASSERT_LT(first_removal, log.ops.size());
  for (const auto& [name, bytes] : m.files) {
    // Built with kNativeSeparator rather than '/', because First compares the path exactly as the
    // file layer logged it.
    std::string copy = m.dst + kNativeSeparator + name;
    EXPECT_LT(log.First(FileOp::kSync, copy), first_removal) << name;
    EXPECT_LT(log.First(FileOp::kClose, copy), first_removal) << name;
  }
  // A sync on the destination directory's own path commits its new entries, and it must also come
  // before the first removal.
  EXPECT_LT(log.First(FileOp::kSync, m.dst), first_removal);
}

// A copy that cannot be committed or closed, or destination entries that
// cannot be committed, fail the move: the source stays whole, the copies go.
TEST(MoveFaults, ACopyNotCommittedFailsTheMove) {
  struct Case {
    const char* name;
    FileOp op;
    // A captureless lambda converted to a function pointer, because the target depends on the
    // paths of the fixture built inside the loop.
    std::string (*path)(const MailboxMove&);
    const char* line;
  } cases[] = {
      {"copy not committed", FileOp::kSync,
       [](const MailboxMove& m) { return m.dst + kNativeSeparator + "IN.VTM"; },
       "#004 MOVE: An error occurred copying 'IN.VTM' - move aborted.\r\n"},
      {"copy not closed", FileOp::kClose,
       [](const MailboxMove& m) { return m.dst + kNativeSeparator + "OUT.VTM"; },
       "#004 MOVE: An error occurred copying 'OUT.VTM' - move aborted.\r\n"},
      {"destination entries not committed", FileOp::kSync,
       [](const MailboxMove& m) { return m.dst; },
       "#004 MOVE: The copies could not be committed to the disk - move aborted.\r\n"},
  };
  for (const auto& c : cases) {
    MailboxMove m;
    std::string target = c.path(m);
    int fired = 0;
    // Only the first operation matching both op and the exact path fails. Short-circuiting means
    // fired counts matches only, and later matches return false, so expecting fired == 1 also
    // checks that the operation happens just once.
    SetFaultHook([&](FileOp op, const std::string& path) {
      return op == c.op && path == target && ++fired == 1;
    });
    int r = m.Run();
    // Cleared right after the run, because the hook captures c, target and fired, which end with
    // this iteration.
    SetFaultHook(nullptr);
    EXPECT_EQ(r, -1) << c.name;
    EXPECT_EQ(fired, 1) << c.name;
    EXPECT_TRUE(Has(m.text, c.line)) << c.name << "\n" << m.text;
    // All three cases end with status 4.
    EXPECT_EQ(m.ctx.out.Status(), 4) << c.name;
    EXPECT_EQ(ReadAll(m.ini), m.ini_before) << c.name;
    for (const auto& [name, bytes] : m.files) {
      EXPECT_EQ(ReadAll(m.src + "/" + name), bytes) << c.name << " " << name;
      EXPECT_FALSE(std::filesystem::exists(m.dst + "/" + name)) << c.name << " " << name;
    }
  }
}

TEST(MoveFaults, NoSettingsFileToPatchFailsTheMove) {
  MailboxMove m;
  // Removed before the run, so the move finds no settings file to patch.
  std::filesystem::remove(m.ini);
  EXPECT_EQ(m.Run(), -1);
  EXPECT_TRUE(Has(m.text, "#005 Could not locate user's VMAIL.INI for patching.\r\n"));
  EXPECT_FALSE(Has(m.text, "successfully"));
  EXPECT_EQ(ReadAll(m.src + "/IN.VTM"), m.files[0].second);
  EXPECT_FALSE(std::filesystem::exists(m.dst + "/IN.VTM"));
}

TEST(PatchSettings, AFailedPatchLeavesTheFileAsItWas) {
  // The same sweep as SettingsAndMailboxAlwaysAgree, run on the settings patch alone. MailboxMove
  // is used only for its settings directory and VMAIL.INI.
  for (FileOp op : kAllOps) {
    for (int n = 1;; ++n) {
      MailboxMove m;
      int r, fired;
      {
        FailFileOp fail(op, "", n);
        // Returns 1 when the file was replaced. The new location is written as given, backslashes
        // included.
        r = PatchSettings(m.ctx, m.ini, "D:\\NEW");
        fired = fail.Fired();
      }
      if (!fired) break;
      std::string what = std::string(OpName(op)) + " #" + std::to_string(n) + ":\n" + m.text;
      EXPECT_TRUE(NamesEndingIn(ScratchDir::View(m.settings), ".TMP").empty()) << what;
      if (r == 1) {
        EXPECT_EQ(ReadAll(m.ini), "[GENERAL]\r\nHome mailbox location = D:\\NEW\r\nOther=1\r\n")
            << what;
      } else {
        EXPECT_EQ(ReadAll(m.ini), m.ini_before) << what;
        // A failed patch on its own ends with status 1 or 2, while the same failures inside a move
        // end with status 4.
        EXPECT_TRUE(m.ctx.out.Status() == 1 || m.ctx.out.Status() == 2) << what;
      }
    }
  }
}

namespace {

// A folder of three messages, the second deleted, for compaction.
struct CompactRun : Recorded {
  // dir comes before f, and f before master and index, because each is initialized from the one
  // before it.
  ScratchDir dir;
  Folder f =
      WriteFolder(dir.Str(), "H",
                  {{SimpleMessage("a")}, {SimpleMessage("b"), kFlagDeleted}, {SimpleMessage("c")}});
  // Snapshots of the folder as written, compared byte for byte after a failed compaction.
  std::string master = ReadAll(f.master), index = ReadAll(f.index);
  // The names the compaction will draw for its two work files, in order.
  std::vector<std::string> NextWorkNames(int count) {
    // The draws are made on a second Context given ctx's generator and counter, so that the
    // compaction run afterwards draws these same names first.
    Context copy;
    copy.rng = ctx.rng;
    copy.other_counter = ctx.other_counter;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(copy.Draw8(copy.other_counter) + ".$$$");
    return names;
  }
  void ExpectUnchanged(const std::string& what) {
    EXPECT_EQ(ReadAll(f.master), master) << what;
    EXPECT_EQ(ReadAll(f.index), index) << what;
    // A failed compaction must not leave any file set aside under the .cmp suffix.
    EXPECT_TRUE(NamesEndingIn(dir, ".cmp").empty()) << what;
  }
};

}  // namespace

TEST(CompactFaults, EachFailureHasItsLineAndKeepsTheFolder) {
  // n picks which occurrence on a path ending in tail fails, and times is passed to FailFileOp as
  // its fourth argument. status is the code the run ends with, equal in each case to the number on
  // its line, for example 25 for #025 and 51 for #51.
  struct Case {
    const char* name;
    FileOp op;
    const char* tail;
    int n, times;
    int status;
    const char* line;
  } cases[] = {
      {"index not opened", FileOp::kOpen, "H.VTI", 2, 1, 18,
       "#018 Could not open folder index file: check that the folder is not in use.\r\n"},
      {"master not opened", FileOp::kOpen, "H.VTM", 3, 1, 19,
       "#019 Could not open folder master file: check that the folder is not in use.\r\n"},
      {"first work file not opened", FileOp::kOpen, ".$$$", 1, 1, 22,
       "#022 Could not open temporary compaction file.\r\n"},
      {"second work file not opened", FileOp::kOpen, ".$$$", 2, 1, 23,
       "#023 Could not open temporary compaction file (2).\r\n"},
      {"header not written", FileOp::kWrite, ".$$$", 1, 1, 24,
       "#024 An error occurred writing the folder header during compaction.\r\n"},
      {"message not copied", FileOp::kWrite, ".$$$", 2, 1, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"index not read", FileOp::kRead, "H.VTI", 2, 0, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"work file not flushed", FileOp::kFlush, ".$$$", 1, 1, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"work file not committed", FileOp::kSync, ".$$$", 2, 1, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"work file not closed", FileOp::kClose, ".$$$", 1, 1, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"folder entries not committed", FileOp::kSync, "", 3, 1, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"index not renamed aside", FileOp::kRename, "H.VTI", 1, 0, 25,
       "#025 An I/O error occurred while compacting the folder.\r\n"},
      {"master not renamed aside", FileOp::kRename, "H.VTM", 1, 0, 51,
       "#51 were put back as they were: the folder is unchanged and need not be\r\n"},
      {"new index not put in place", FileOp::kRename, ".$$$", 1, 1, 51, "#51 - Windows error #"},
      {"new master not put in place", FileOp::kRename, ".$$$", 2, 1, 51, "#51 - Windows error #"},
  };
  // In every case CompactFolder returns 0. The master, the index and the directory must look as
  // before, with no work files and no .cmp files left.
  for (const auto& c : cases) {
    CompactRun r;
    FailFileOp fail(c.op, c.tail, c.n, c.times);
    EXPECT_EQ(CompactFolder(r.ctx, r.f.master), 0) << c.name;
    EXPECT_GE(fail.Fired(), 1) << c.name;
    EXPECT_EQ(r.ctx.out.Status(), c.status) << c.name << "\n" << r.text;
    EXPECT_TRUE(Has(r.text, c.line)) << c.name << "\n" << r.text;
    r.ExpectUnchanged(c.name);
    EXPECT_TRUE(NamesEndingIn(r.dir, ".$$$").empty()) << c.name;
  }
}

// The new pair is committed to the disk and closed, and the folder's
// entries committed, before the old files move aside; the old files are
// removed only after the new names were committed.
TEST(CompactFaults, NewFilesAreOnTheDiskBeforeTheSwap) {
  CompactRun r;
  // Predicted before the log starts and before the run, while ctx still holds the state the
  // compaction draws from.
  auto work = r.NextWorkNames(2);
  OpLog log;
  ASSERT_EQ(CompactFolder(r.ctx, r.f.master), 1) << r.text;
  // The first rename of the index under its own name marks the start of the swap.
  std::size_t swap = log.First(FileOp::kRename, r.f.index);
  ASSERT_LT(swap, log.ops.size());
  for (const auto& w : work) {
    auto is_work = [&](const std::string& p) { return EndsWith(p, w); };
    EXPECT_LT(log.First(FileOp::kSync, is_work), swap) << w;
    EXPECT_LT(log.First(FileOp::kClose, is_work), swap) << w;
  }
  // The folder's directory as DirPart spells it. A sync on that path is taken as a commit of its
  // entries.
  std::string dir = DirPart(r.f.master);
  auto is_dir = [&](const std::string& p) { return p == dir; };
  std::size_t entries = log.First(FileOp::kSync, is_dir);
  EXPECT_LT(entries, swap);
  // The first removal of a .cmp file is where the old pair goes. It must exist so the loop below
  // has a range to scan.
  std::size_t removal =
      log.First(FileOp::kRemove, [](const std::string& p) { return EndsWith(p, ".cmp"); });
  ASSERT_LT(removal, log.ops.size());
  bool committed_after_swap = false;
  // Scans the calls between the swap and that removal for a sync of the directory. OR-ing keeps
  // the flag once it is set.
  for (std::size_t i = swap; i < removal; ++i)
    committed_after_swap =
        committed_after_swap || (log.ops[i].first == FileOp::kSync && is_dir(log.ops[i].second));
  EXPECT_TRUE(committed_after_swap);
}

// The "#51" lines say whether the old pair is back under the folder's names:
// only when it is not must the folder be rebuilt.
TEST(CompactFaults, The51LinesSayWhetherTheOldFolderWasPutBack) {
  // With true, only the master's rename fails, so the index already renamed to H.VTI.cmp goes
  // back. With false, the rename of H.VTI.cmp fails too, which leaves the old index under that
  // name.
  for (bool index_comes_back : {true, false}) {
    CompactRun r;
    // Returns true for every matching rename, not just the first, so any retry fails as well.
    SetFaultHook([&](FileOp op, const std::string& path) {
      return op == FileOp::kRename &&
             (EndsWith(path, "H.VTM") || (!index_comes_back && EndsWith(path, "H.VTI.cmp")));
    });
    EXPECT_EQ(CompactFolder(r.ctx, r.f.master), 0);
    SetFaultHook(nullptr);
    EXPECT_EQ(r.ctx.out.Status(), 51);
    bool must_rebuild = Has(r.text, "#51 state and must be rebuilt using the 'Repair' option.");
    bool unchanged = Has(r.text, "the folder is unchanged and need not be\r\n");
    EXPECT_EQ(must_rebuild, !index_comes_back) << r.text;
    EXPECT_EQ(unchanged, index_comes_back) << r.text;
    EXPECT_TRUE(Has(r.text, "#51 - Windows error #")) << r.text;
    EXPECT_EQ(ReadAll(r.f.master), r.master);
    // With the index back, the whole folder is as before. Without it, the old index bytes must
    // survive intact under the .cmp name.
    if (index_comes_back)
      r.ExpectUnchanged("index put back");
    else
      EXPECT_EQ(ReadAll(r.f.index + ".cmp"), r.index);
  }
}

TEST(CompactFaults, NoFreeWorkNameIsReported) {
  // taken_from 0 occupies the first 40 names drawn, and taken_from 1 occupies the 40 after the
  // first. The expected codes hold only if each work file gets at most forty draws from one
  // running sequence. With 0, the first work file finds no free name (#020). With 1, it takes
  // names[0], and the second work file then tries names[1] to names[40], all taken (#021).
  for (int taken_from : {0, 1}) {
    CompactRun r;
    auto names = r.NextWorkNames(41);
    for (int i = taken_from; i < taken_from + 40; ++i) WriteAll(r.dir.File(names[i]), "");
    EXPECT_EQ(CompactFolder(r.ctx, r.f.master), 0);
    if (taken_from == 0) {
      EXPECT_EQ(r.ctx.out.Status(), 20);
      EXPECT_TRUE(Has(r.text, "#020 Could not create a temporary file for compaction.\r\n"))
          << r.text;
    } else {
      EXPECT_EQ(r.ctx.out.Status(), 21);
      EXPECT_TRUE(Has(r.text, "#021 Could not create a temporary file (2) for compaction.\r\n"))
          << r.text;
    }
    r.ExpectUnchanged("taken from " + std::to_string(taken_from));
    // Exactly the 40 pre-made names remain with that suffix.
    EXPECT_EQ(NamesEndingIn(r.dir, ".$$$").size(), 40u);
  }
}

namespace {

struct RepairRun : Recorded {
  ScratchDir dir, tmp;
  std::string tmpdir = tmp.Str();
  // Repairs look TEMP up through env, which points it at the tmp scratch directory and reports
  // every other name as unset. The returned pointer stays valid while the RepairRun lives.
  std::function<const char*(const char*)> env = [this](const char* n) -> const char* {
    return std::string(n) == "TEMP" ? tmpdir.c_str() : nullptr;
  };
  Folder f;
  std::string master;
  // f and master are filled in the body because the damage to plant comes from the constructor
  // argument.
  explicit RepairRun(Damage damage) {
    f = WriteFolder(dir.Str(), "R", {{SimpleMessage("a")}, {SimpleMessage("b")}}, damage);
    master = ReadAll(f.master);
  }
};

}  // namespace

TEST(RepairFaults, EachFailureHasItsLine) {
  struct Case {
    const char* name;
    Damage damage;
    std::vector<std::pair<FileOp, const char*>> fail;  // every such operation fails
    // status is the final code. Every entry of lines is a fragment that must appear in the output.
    int status;
    std::vector<const char*> lines;
    const char* kept;  // where the master stands as it was ("": not looked at)
  } cases[] = {
      {"temporary file not created",
       Damage::kNulBytes,
       {{FileOp::kOpen, ".TMP"}},
       74,
       {"#073 Could not open a temporary file needed for the rebuild operation.\r\n",
        "#074 Unable to proceed with rebuild operation.\r\n"},
       "R.VTM"},
      {"temporary file not written",
       Damage::kNulBytes,
       {{FileOp::kWrite, ".TMP"}},
       74,
       {"#073 Could not open a temporary file needed for the rebuild operation.\r\n",
        "#074 Unable to proceed with rebuild operation.\r\n"},
       "R.VTM"},
      {"cleaned copy not put in place, master restored",
       Damage::kNulBytes,
       {{FileOp::kRename, ".TMP"}, {FileOp::kOpen, ".new"}},
       77,
       {"#076 Error copying scrubbed master file '",
        "#077 Master file restored, but the operation cannot continue.\r\n"},
       "R.VTM"},
      {"cleaned copy not put in place, master not restored",
       Damage::kNulBytes,
       {{FileOp::kRename, ".TMP"}, {FileOp::kOpen, ".new"}, {FileOp::kRename, ".old"}},
       77,
       {"#077 Error restoring original folder master file.\r\n",
        "**** This indicates a serious system error at the Windows level.\r\n"},
       "R.VTM.old"},
      {"cleaned copy not committed",
       Damage::kNulBytes,
       {{FileOp::kSync, ".TMP"}},
       74,
       {"#073 Could not open a temporary file needed for the rebuild operation.\r\n",
        "#074 Unable to proceed with rebuild operation.\r\n"},
       "R.VTM"},
      {"cleaned copy not closed",
       Damage::kNulBytes,
       {{FileOp::kClose, ".TMP"}},
       74,
       {"#073 Could not open a temporary file needed for the rebuild operation.\r\n",
        "#074 Unable to proceed with rebuild operation.\r\n"},
       "R.VTM"},
      {"copy from another volume not written",
       Damage::kNulBytes,
       {{FileOp::kCrossVolume, ".TMP"}, {FileOp::kWrite, ".new"}},
       77,
       {"#076 Error copying scrubbed master file '",
        "#077 Master file restored, but the operation cannot continue.\r\n"},
       "R.VTM"},
      {"copy from another volume not committed",
       Damage::kNulBytes,
       {{FileOp::kCrossVolume, ".TMP"}, {FileOp::kSync, ".new"}},
       77,
       {"#076 Error copying scrubbed master file '",
        "#077 Master file restored, but the operation cannot continue.\r\n"},
       "R.VTM"},
      {"new index not committed",
       Damage::kNone,
       {{FileOp::kSync, "R.VTI"}},
       7,
       {"#007 Could not create the specified folder's new index file.\r\n"},
       "R.VTM"},
      {"new index not closed",
       Damage::kNone,
       {{FileOp::kClose, "R.VTI"}},
       7,
       {"#007 Could not create the specified folder's new index file.\r\n"},
       "R.VTM"},
      {"header not committed",
       Damage::kNone,
       {{FileOp::kSync, "R.VTM"}},
       6,
       {"#006 Could not write the header of the specified folder master file.\r\n"},
       ""},
      {"header not written back",
       Damage::kNone,
       {{FileOp::kWrite, "R.VTM"}},
       6,
       {"#006 Could not write the header of the specified folder master file.\r\n"},
       "R.VTM"},
      {"header not flushed",
       Damage::kNone,
       {{FileOp::kFlush, "R.VTM"}},
       6,
       {"#006 Could not write the header of the specified folder master file.\r\n"},
       ""},
  };
  // Each case builds a sound or damaged folder and fails every listed operation. It then checks
  // the result, the output, the original master under its kept name, and that no .new file is left
  // in the folder's directory.
  for (const auto& c : cases) {
    RepairRun r(c.damage);
    // Fails every operation matching any (op, suffix) pair, at every occurrence, so retries of
    // that operation fail too.
    SetFaultHook([&](FileOp op, const std::string& path) {
      for (const auto& [o, tail] : c.fail)
        if (o == op && EndsWith(path, tail)) return true;
      return false;
    });
    // RepairFolder returns 0 on each of these failures.
    int got = RepairFolder(r.ctx, r.f.master, r.env);
    SetFaultHook(nullptr);
    EXPECT_EQ(got, 0) << c.name;
    EXPECT_EQ(r.ctx.out.Status(), c.status) << c.name << "\n" << r.text;
    for (const char* line : c.lines) EXPECT_TRUE(Has(r.text, line)) << c.name << "\n" << r.text;
    if (*c.kept) {
      EXPECT_EQ(ReadAll(r.dir.File(c.kept)), r.master) << c.name;
    }
    for (const auto& n : r.dir.List()) EXPECT_FALSE(EndsWith(n, ".new")) << c.name << ": " << n;
  }
}

// Reads of the master after cleaning (the folder header, the messages) that
// fail are reported, never taken for the end of the file.
TEST(RepairFaults, AFailedReadOfTheMasterIsReported) {
  RepairRun r(Damage::kNone);
  bool cleaned = false;
  // cleaned turns true at the first removal of a .TMP path. From then on, every read of R.VTM
  // fails. The removal itself goes through, since its op is not kRead.
  SetFaultHook([&](FileOp op, const std::string& path) {
    if (op == FileOp::kRemove && EndsWith(path, ".TMP")) cleaned = true;
    return cleaned && op == FileOp::kRead && EndsWith(path, "R.VTM");
  });
  int got = RepairFolder(r.ctx, r.f.master, r.env);
  SetFaultHook(nullptr);
  EXPECT_EQ(got, 0);
  // Status 6 with the header-read line shows that the first failing read was reported rather than
  // ending the scan as an empty master.
  EXPECT_EQ(r.ctx.out.Status(), 6);
  EXPECT_TRUE(
      Has(r.text, "#006 Could not read the header of the specified folder master file.\r\n"))
      << r.text;
  EXPECT_EQ(ReadAll(r.f.master), r.master);
}
