/*
 * Turns the training counts into one status line and writes it, either rewritten in place on a
 * terminal or as throttled plain lines. Progress keeps the start time for the rate, plus the time
 * and count of its last write for throttling. It also tracks whether an unended line sits on the
 * terminal and how long it was. Update writes when the throttle allows, Interrupt ends a pending
 * line before other output, and Finish writes the final state.
 */
#include "train/progress.h"

#include "bayes/bayscore.h"

namespace chaffguard::train {

namespace {
constexpr double kTerminalEvery = 0.2, kPlainEvery = 10.0;
constexpr std::size_t kPlainEveryMessages = 1000;
}  // namespace

std::string ProgressLine(const Counts& c, std::size_t total, double seconds) {
  auto n = [](std::size_t v) { return std::to_string(v); };
  std::string line = n(c.handled) + "/" + n(total) + " messages: learnt " +
                     n(c.learnt_spam + c.learnt_ham) + " (spam " + n(c.learnt_spam) + ", ham " +
                     n(c.learnt_ham) + "), already learnt " + n(c.known) + ", held out " +
                     n(c.held_out);
  if (c.agreed > 0) line += ", right already " + n(c.agreed);
  line += ", skipped " + n(c.skipped) + ", ";
  // The rate is messages handled over elapsed seconds, and 0 before any time has passed: 500
  // handled in 4 s shows "125.0 messages/s".
  line += FormatFixed(seconds > 0 ? static_cast<long double>(c.handled) / seconds : 0.0L, 1) +
          " messages/s";
  return line;
}

Progress::Progress(std::FILE* out, bool terminal, std::size_t total)
    : out_(out), terminal_(terminal), total_(total) {}

double Progress::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

// The line followed by blanks over what is left of a longer line before it.
std::string Progress::Padded(const std::string& line) {
  std::string out = line;
  // If the last line shown was 60 characters and this one is 55, five blanks are added so the
  // carriage-return rewrite leaves no old tail.
  if (out.size() < shown_) out.append(shown_ - out.size(), ' ');
  shown_ = line.size();
  return out;
}

void Progress::Update(const Counts& c) {
  const auto now = Clock::now();
  const double since = std::chrono::duration<double>(now - last_).count();
  if (terminal_) {
    if (since < kTerminalEvery) return;
    std::fprintf(out_, "\r%s", Padded(ProgressLine(c, total_, Seconds())).c_str());
    on_line_ = true;
  } else {
    // A plain line is written once 10 s or 1000 messages have passed since the last one, whichever
    // comes first.
    if (since < kPlainEvery && c.handled - last_handled_ < kPlainEveryMessages) return;
    std::fprintf(out_, "%s\n", ProgressLine(c, total_, Seconds()).c_str());
  }
  std::fflush(out_);
  // Both marks move only when a line is written, so the throttle measures from the last output.
  last_ = now;
  last_handled_ = c.handled;
}

void Progress::Interrupt() {
  if (!on_line_) return;
  std::fputc('\n', out_);
  on_line_ = false;
}

void Progress::Finish(const Counts& c) {
  const std::string line = ProgressLine(c, total_, Seconds());
  std::fprintf(out_, "%s%s\n", terminal_ ? "\r" : "",
               terminal_ ? Padded(line).c_str() : line.c_str());
  // The final line ends with its own newline, so a later Interrupt adds nothing.
  on_line_ = false;
  std::fflush(out_);
}

}  // namespace chaffguard::train
