// The swap-in of new files with rollback, in both its variants, with file
// operations made to fail through the file layer's fault hook.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ops/swap_in.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

using Names = std::vector<std::string>;

// An old pair A.VTI/A.VTM and its new pair in two work files.
struct Pair : Recorded {
  // A fresh scratch folder that holds the old pair and both work files; it is removed with
  // everything in it when the fixture goes.
  ScratchDir dir;
  WorkFiles work;
  // Each Placement is {work file, file it replaces, backup name with ".cmp"}. The index passed to
  // work.Path is the count before each push, so place 0 pairs the first work file with A.VTI and
  // place 1 pairs the second with A.VTM.
  std::vector<Placement> places;
  Pair() {
    WriteAll(dir.File("A.VTI"), "old index");
    WriteAll(dir.File("A.VTM"), "old master");
    // EXPECT instead of ASSERT because a constructor cannot return early; a null file is skipped
    // so nothing is written through it.
    for (const char* name : {"N1.$$$", "N2.$$$"}) {
      File* f = work.Create(dir.File(name), "w+b");
      EXPECT_NE(f, nullptr);
      if (!f) continue;
      std::string text = std::string("new ") + name;
      EXPECT_EQ(f->Write(text.data(), text.size()), text.size());
      EXPECT_TRUE(f->CommitAndClose());
    }
    for (const char* name : {"A.VTI", "A.VTM"})
      places.push_back({work.Path(places.size()), dir.File(name), dir.File(name) + ".cmp"});
  }
  // Checks contents only; each test also compares the listing, to catch leftover backups or work
  // files.
  void ExpectOld() {
    EXPECT_EQ(ReadAll(dir.File("A.VTI")), "old index");
    EXPECT_EQ(ReadAll(dir.File("A.VTM")), "old master");
  }
};

}  // namespace

TEST(SwapInRenamed, NewPairTakesThePlaceOfTheOld) {
  Pair p;
  // A stale backup from an earlier run; the listing afterwards shows it neither blocks the swap
  // nor survives it.
  WriteAll(p.dir.File("A.VTI.cmp"), "left over");
  SwapResult r = SwapInRenamed(p.ctx, p.places, p.work);
  EXPECT_EQ(r.outcome, SwapResult::kDone);
  // After kDone neither a ".cmp" backup nor a work file is left in the folder.
  EXPECT_EQ(p.dir.List(), (Names{"A.VTI", "A.VTM"}));
  EXPECT_EQ(ReadAll(p.dir.File("A.VTI")), "new N1.$$$");
  EXPECT_EQ(ReadAll(p.dir.File("A.VTM")), "new N2.$$$");
}

TEST(SwapInRenamed, FirstOldFileStuckMovesNothing) {
  Pair p;
  // n = 1, times = 0: every rename on a path ending in A.VTI fails, so the first old file can
  // never be set aside.
  FailFileOp fail(FileOp::kRename, "A.VTI", 1, 0);
  SwapResult r = SwapInRenamed(p.ctx, p.places, p.work);
  // Five failures means the rename is attempted five times before giving up; the Recorded context
  // makes the waits between attempts instant.
  EXPECT_EQ(fail.Fired(), 5);  // tried five times
  EXPECT_EQ(r.outcome, SwapResult::kNothingMoved);
  p.ExpectOld();
  EXPECT_EQ(p.dir.List(), (Names{"A.VTI", "A.VTM"}));
}

TEST(SwapInRenamed, SecondOldFileStuckPutsTheFirstBack) {
  Pair p;
  // The rename of A.VTM fails every time, after A.VTI has been set aside, which must then be
  // renamed back; the outcome reports that put-back.
  FailFileOp fail(FileOp::kRename, "A.VTM", 1, 0);
  SwapResult r = SwapInRenamed(p.ctx, p.places, p.work);
  EXPECT_EQ(r.outcome, SwapResult::kPutBack);
  p.ExpectOld();
  EXPECT_EQ(p.dir.List(), (Names{"A.VTI", "A.VTM"}));
}

TEST(SwapInRenamed, NewFileStuckPutsTheOldPairBack) {
  Pair p;
  // Only the first rename on N2.$$$ fails; the kPutBack below shows that this single failure is
  // enough to undo the whole swap.
  FailFileOp fail(FileOp::kRename, "N2.$$$");
  SwapResult r = SwapInRenamed(p.ctx, p.places, p.work);
  EXPECT_EQ(fail.Fired(), 1);
  EXPECT_EQ(r.outcome, SwapResult::kPutBack);
  // A put-back still carries the error code of the failure that caused it.
  EXPECT_NE(r.code, 0u);
  p.ExpectOld();
  EXPECT_EQ(p.dir.List(), (Names{"A.VTI", "A.VTM"}));
}

// When the old pair cannot be put back, the new files stay under their
// work names: they may be all that is left of the folder.
TEST(SwapInRenamed, WorkFilesKeptWhenTheOldPairCannotBePutBack) {
  Pair p;
  // A hand-made hook: the second work file never moves, and no ".cmp" backup can be renamed back.
  // It is cleared right after the call so it does not outlive the test.
  SetFaultHook([](FileOp op, const std::string& path) {
    return op == FileOp::kRename && (EndsWith(path, "N2.$$$") || EndsWith(path, ".cmp"));
  });
  SwapResult r = SwapInRenamed(p.ctx, p.places, p.work);
  SetFaultHook(nullptr);
  EXPECT_EQ(r.outcome, SwapResult::kNotPutBack);
  // Both old files remain only under their backup names, and both work files are kept beside them.
  EXPECT_EQ(p.dir.List(), (Names{"A.VTI.cmp", "A.VTM.cmp", "N1.$$$", "N2.$$$"}));
  EXPECT_EQ(ReadAll(p.dir.File("N1.$$$")), "new N1.$$$");
  EXPECT_EQ(ReadAll(p.dir.File("A.VTM.cmp")), "old master");
}

namespace {

// A master and its cleaned copy in another folder.
struct One : Recorded {
  // Two scratch folders, so the cleaned copy has to move across folders to replace the master.
  ScratchDir dir, temp;
  WorkFiles work;
  Placement place;
  One() {
    WriteAll(dir.File("M.VTM"), "old master");
    WriteAll(temp.File("T.TMP"), "cleaned");
    // Adopt puts a file made elsewhere under WorkFiles, which removes it unless committed.
    work.Adopt(temp.File("T.TMP"));
    // {cleaned copy, master it replaces, backup name ".old"}.
    place = {temp.File("T.TMP"), dir.File("M.VTM"), dir.File("M.VTM.old")};
  }
};

}  // namespace

TEST(SwapInMoved, CopyTakesThePlaceAndTheOldStaysAsBackup) {
  One o;
  EXPECT_EQ(SwapInMoved(o.place, o.work).outcome, SwapResult::kDone);
  EXPECT_EQ(ReadAll(o.dir.File("M.VTM")), "cleaned");
  EXPECT_EQ(ReadAll(o.dir.File("M.VTM.old")), "old master");
  // An empty temp folder shows the copy was moved away, not duplicated.
  EXPECT_TRUE(o.temp.List().empty());
}

TEST(SwapInMoved, OldStuckRemovesTheCopy) {
  One o;
  // Only the first rename on a path ending in M.VTM fails; M.VTM.old does not match this tail.
  FailFileOp fail(FileOp::kRename, "M.VTM");
  EXPECT_EQ(SwapInMoved(o.place, o.work).outcome, SwapResult::kNothingMoved);
  // No backup is left, and the empty temp folder below shows the uncommitted copy was removed.
  EXPECT_EQ(o.dir.List(), (Names{"M.VTM"}));
  EXPECT_EQ(ReadAll(o.dir.File("M.VTM")), "old master");
  EXPECT_TRUE(o.temp.List().empty());
}

TEST(SwapInMoved, CopyStuckPutsTheOldBackAndKeepsTheCopy) {
  One o;
  // The single failure hits the move of the copy, after the master has been renamed to its backup.
  FailFileOp fail(FileOp::kRename, "T.TMP");
  EXPECT_EQ(SwapInMoved(o.place, o.work).outcome, SwapResult::kPutBack);
  EXPECT_EQ(o.dir.List(), (Names{"M.VTM"}));
  EXPECT_EQ(ReadAll(o.dir.File("M.VTM")), "old master");
  EXPECT_EQ(o.temp.List(), (Names{"T.TMP"}));
}

TEST(SwapInMoved, NothingPutBackWhenTheBackupIsStuckToo) {
  One o;
  // Both the move of the copy and the rename of the backup back to M.VTM fail every time.
  SetFaultHook([](FileOp op, const std::string& path) {
    return op == FileOp::kRename && (EndsWith(path, "T.TMP") || EndsWith(path, ".old"));
  });
  SwapResult r = SwapInMoved(o.place, o.work);
  SetFaultHook(nullptr);
  EXPECT_EQ(r.outcome, SwapResult::kNotPutBack);
  // The old master survives only under its backup name, and the copy is left in its folder.
  EXPECT_EQ(o.dir.List(), (Names{"M.VTM.old"}));
  EXPECT_EQ(o.temp.List(), (Names{"T.TMP"}));
}
