// The progress report: on a terminal one line rewritten with a carriage
// return (shorter lines padded over longer ones), otherwise plain lines;
// the counts and the rate in the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "train/progress.h"

namespace chaffguard::train {
namespace {

std::string Written(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[1024];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

TEST(TrainProgress, TheLineHoldsTheCountsAndTheRate) {
  Counts c;
  c.handled = 150;
  c.learnt_spam = 40;
  c.learnt_ham = 90;
  c.known = 5;
  c.held_out = 12;
  c.skipped = 3;
  EXPECT_EQ(
      ProgressLine(c, 400, 2.0),
      "150/400 messages: learnt 130 (spam 40, ham 90), already learnt 5, held out 12, skipped 3, "
      "75.0 messages/s");
  c.agreed = 7;
  EXPECT_NE(ProgressLine(c, 400, 0).find(", right already 7, skipped 3, 0.0 messages/s"),
            std::string::npos);
}

TEST(TrainProgress, CarriageReturnOnATerminalPlainLinesOtherwise) {
  for (bool terminal : {true, false}) {
    std::FILE* f = std::tmpfile();
    Progress p(f, terminal, 2000);
    Counts c;
    c.handled = 1500;  // a plain line is due after 1000 messages
    c.learnt_ham = 1500;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    p.Update(c);
    c.handled = 1501;
    p.Update(c);  // too soon after the last one on either kind of output
    c.handled = 2000;
    c.learnt_ham = 9;  // a shorter line than before
    p.Finish(c);
    const std::string out = Written(f);
    std::fclose(f);
    if (terminal) {
      ASSERT_EQ(out.rfind("\r1500/2000", 0), 0u) << out;
      EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line, ended only by Finish: " << out;
      const std::size_t second = out.find('\r', 1);
      ASSERT_NE(second, std::string::npos);
      const std::string last = out.substr(second + 1, out.size() - second - 2);
      EXPECT_EQ(last.size(), out.substr(1, second - 1).size()) << "padded over the longer line";
      EXPECT_EQ(last.rfind("2000/2000 messages: learnt 9 ", 0), 0u);
    } else {
      EXPECT_EQ(out.find('\r'), std::string::npos);
      EXPECT_EQ(out.rfind("1500/2000 messages", 0), 0u) << out;
      EXPECT_NE(out.find("\n2000/2000 messages: learnt 9 "), std::string::npos) << out;
      EXPECT_EQ(out.find("1501/2000"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace chaffguard::train
