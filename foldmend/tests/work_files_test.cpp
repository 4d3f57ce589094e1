// WorkFiles: an operation's work files are removed unless committed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"
#include "ops/work_files.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

using Names = std::vector<std::string>;

}  // namespace

TEST(WorkFiles, RemovedWhenLetGoOfUncommitted) {
  ScratchDir dir;
  {
    WorkFiles work;
    File* a = work.Create(dir.File("A.$$$"), "w+b");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Write("abc", 3), 3u);  // still open: closed before removal
    ASSERT_NE(work.Create(dir.File("B.$$$"), "w+b"), nullptr);
    WriteAll(dir.File("C.TMP"), "made elsewhere");
    work.Adopt(dir.File("C.TMP"));
    EXPECT_EQ(dir.List(), (Names{"A.$$$", "B.$$$", "C.TMP"}));
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(WorkFiles, CommittedFilesStay) {
  ScratchDir dir;
  {
    WorkFiles work;
    File* a = work.Create(dir.File("A.$$$"), "w+b");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Write("abc", 3), 3u);
    ASSERT_TRUE(a->Close());
    work.Adopt(dir.File("C.TMP"));
    WriteAll(dir.File("C.TMP"), "kept");
    work.Commit();
  }
  EXPECT_EQ(dir.List(), (Names{"A.$$$", "C.TMP"}));
  EXPECT_EQ(ReadAll(dir.File("A.$$$")), "abc");
}

TEST(WorkFiles, DiscardRemovesAtOnceAndOnlyOnce) {
  ScratchDir dir;
  int removals = 0;
  SetFaultHook([&](FileOp op, const std::string&) {
    removals += op == FileOp::kRemove;
    return false;
  });
  {
    WorkFiles work;
    ASSERT_NE(work.Create(dir.File("A.$$$"), "w+b"), nullptr);
    work.Discard();
    EXPECT_TRUE(dir.List().empty());
    EXPECT_EQ(removals, 1);
  }
  SetFaultHook(nullptr);
  EXPECT_EQ(removals, 1);
}

// A file that did not open is not the operation's to remove: a file of
// that name may belong to someone else.
TEST(WorkFiles, AFileThatDidNotOpenIsNotRemoved) {
  ScratchDir dir;
  WriteAll(dir.File("A.$$$"), "someone else's");
  {
    FailFileOp fail(FileOp::kOpen, "A.$$$");
    WorkFiles work;
    EXPECT_EQ(work.Create(dir.File("A.$$$"), "w+b"), nullptr);
    EXPECT_EQ(fail.Fired(), 1);
    EXPECT_EQ(work.Size(), 0u);
  }
  EXPECT_EQ(ReadAll(dir.File("A.$$$")), "someone else's");
}

// An operation stopped by an exception (as the tests stop one where a
// process would be killed) leaves its work files as a kill would.
TEST(WorkFiles, LeftAsTheyAreWhenAnExceptionStopsTheOperation) {
  ScratchDir dir;
  try {
    WorkFiles work;
    ASSERT_NE(work.Create(dir.File("A.$$$"), "w+b"), nullptr);
    throw std::runtime_error("stopped");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(dir.List(), (Names{"A.$$$"}));
}
