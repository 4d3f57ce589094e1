// The progress report of chaffguard-train.
//
//   Progress(out, terminal, total)
//   Update(counts)  on a terminal: one line rewritten in place (carriage
//       return) at most every 0.2 s; otherwise a plain line every 1000
//       messages handled or every 10 s, whichever comes first
//   Finish(counts)  the last state on a line of its own
//
// The line: "<handled>/<total> messages: learnt <n> (spam <s>, ham <h>),
// already learnt <k>, held out <o>, skipped <x>, <r> messages/s". Numbers
// are written without the locale.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace chaffguard::train {

struct Counts {
  std::size_t handled = 0;
  std::size_t learnt_spam = 0, learnt_ham = 0;
  std::size_t known = 0;  // learnt by an earlier run (or twice in the input)
  std::size_t held_out = 0;
  std::size_t agreed = 0;   // --until-agree: right already, not learnt
  std::size_t skipped = 0;  // messages and paths
};

std::string ProgressLine(const Counts& c, std::size_t total, double seconds);

class Progress {
 public:
  Progress(std::FILE* out, bool terminal, std::size_t total);
  void Update(const Counts& c);
  void Finish(const Counts& c);
  // Before another line is printed on a terminal: ends the rewritten line.
  void Interrupt();

 private:
  using Clock = std::chrono::steady_clock;
  double Seconds() const;
  std::string Padded(const std::string& line);
  std::FILE* out_;
  bool terminal_;
  std::size_t total_;
  Clock::time_point start_ = Clock::now(), last_ = start_;
  std::size_t last_handled_ = 0;
  bool on_line_ = false;
  std::size_t shown_ = 0;  // length of the line on the terminal
};

}  // namespace chaffguard::train
