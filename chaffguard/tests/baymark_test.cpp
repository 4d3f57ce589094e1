// Marking a message: subject tag, read-receipt headers, top lines, safe save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/baymark.h"
#include "pipeline/msgsave.h"
#include "platform/wholefile.h"
#include "testutil.h"

namespace chaffguard {
namespace {

using V = std::vector<std::string>;

// The tag goes after the colon plus a space. Header names match case-insensitively by prefix, so
// "subject-x" is tagged too. An already tagged subject, a line after the blank line, and a line
// without a colon are left alone.
TEST(MarkMessage, SubjectIsTaggedOnce) {
  struct Case {
    V in;
    V want;
  } cases[] = {
      {{"Subject: cheap", "", "Subject: body"}, {"Subject: [SPAM] cheap", "", "Subject: body"}},
      {{"Subject: [SPAM] cheap"}, {"Subject: [SPAM] cheap"}},
      {{"SUBJECT:x", "subject-x: y"}, {"SUBJECT: [SPAM]x", "subject-x: [SPAM] y"}},
      {{"Subject without colon"}, {"Subject without colon"}},
  };
  for (auto& c : cases) {
    TagSubject(c.in, "SPAM");
    EXPECT_EQ(c.in, c.want);
  }
  V untouched{"Subject: a"};
  // An empty tag leaves the subject unchanged.
  TagSubject(untouched, "");
  EXPECT_EQ(untouched, V{"Subject: a"});
}

TEST(MarkMessage, ReadReceiptHeadersGoWithTheirContinuations) {
  V lines{"From: a",
          "Return-Receipt-To: a@b",
          "X-Confirm-Reading-To: a@b",
          "\tcontinued",
          "X-VTRQC: 1",
          "Subject: s",
          "",
          "Return-Receipt-To: in body"};
  // Only the header part is cleaned: the continuation line goes with its header, while the same
  // header in the body stays.
  RemoveReadReceipts(lines);
  EXPECT_EQ(lines, (V{"From: a", "Subject: s", "", "Return-Receipt-To: in body"}));
}

TEST(MarkMessage, TopLinesEndUpInReverseInsertionOrder) {
  V lines{"Subject: s"};
  // Each call inserts at the top, so the last line inserted comes first.
  InsertTopLine(lines, "X-CHAFFGUARD", "SPAM detected!");
  InsertTopLine(lines, "X-CHAFFGUARD", "probability - 100.0%");
  EXPECT_EQ(lines, (V{"X-CHAFFGUARD: probability - 100.0%", "X-CHAFFGUARD: SPAM detected!",
                      "Subject: s"}));
}

TEST(MarkMessage, ReplacingAFileWritesCrLfOrLeavesTheOldText) {
  testutil::ScratchDir dir;
  const std::string path = dir.File("job.msg");
  testutil::WriteFile(path, "old\r\n");
  ReplaceFileLines(path, {"a", "b"});
  EXPECT_EQ(testutil::ReadFile(path), "a\r\nb\r\n");
  // The disk is full: the old message stays, and only it.
  FailFileOps(FileOp::kWrite, 1);
  EXPECT_THROW(ReplaceFileLines(path, {"new"}), std::runtime_error);
  FailFileOps(FileOp::kWrite, 0);
  EXPECT_EQ(testutil::ReadFile(path), "a\r\nb\r\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"job.msg"});
}

}  // namespace
}  // namespace chaffguard
