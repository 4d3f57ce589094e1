// The program-wide state every operation works with: the message output and
// its status number, the pseudo-random generator with the two ID counters,
// the command-mode switches and the move's progress interface.
//
// Message output: emit(level, fmt, ...) formats into at most 1023
// characters; a text that begins with "#" sets the status number to the
// decimal number after the "#" ("#017 ..." gives 17, "#51 ..." gives 51).
// The text then goes to the sink, if any (the window's log pane, a test's
// recorder, or standard output when asked for).
//
// IDs: each character is alphabet[(r + n) mod 36], r the next value of the
// generator (the C run-time's linear congruential rand(), same sequence on
// every platform), n the counter of the kind of draw; fix IDs has its own
// counter, repair IDs and temporary names share the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ops/op_context.h"

namespace foldmend {

constexpr const char* kIdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The number of a numbered line ("#017 ..." gives 17, "#51 ..." gives 51),
// or -1 when the text does not begin with "#".
int MessageNumber(const std::string& text);

class Output {
 public:
  using Sink = std::function<void(int level, const std::string& text)>;
  void SetSink(Sink s) { sink_ = std::move(s); }
#if defined(__GNUC__)
  __attribute__((format(printf, 3, 4)))
#endif
  void
  Emit(int level, const char* fmt, ...);
  void EmitText(int level, const std::string& text);  // no formatting; same rules
  int Status() const { return status_; }
  void SetStatus(int s) { status_ = s; }

 private:
  Sink sink_;
  int status_ = 0;
};

class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : state_(seed) {}
  void Seed(std::uint32_t s) { state_ = s; }
  unsigned Next() {
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & 0x7fff;
  }

 private:
  std::uint32_t state_;
};

struct Context : OpContext {
  Output out;
  Random rng;
  unsigned fix_counter = 0;    // draws made by fix IDs
  unsigned other_counter = 0;  // repair IDs and temporary names
  bool quiet = false;
  bool delete_command_file = false;
  bool patch = true;
  std::string user;
  MoveProgress* progress = nullptr;
  std::function<void(unsigned ms)> sleep;  // waits; tests may make it instant
  std::function<std::int64_t()> now_seconds;

  Context();
  // Eight characters from the alphabet, counting on the given counter.
  std::string Draw8(unsigned& counter);

  // What the folder operations see (ops/op_context.h).
  void EmitText(int level, const std::string& text) override { out.EmitText(level, text); }
  std::string Draw8(IdCounter c) override {
    return Draw8(c == IdCounter::kFixIds ? fix_counter : other_counter);
  }
  void WaitMs(unsigned ms) override {
    if (sleep) sleep(ms);
  }
  bool IsQuiet() const override { return quiet; }
  MoveProgress* ProgressOfMove() const override { return progress; }
};

}  // namespace foldmend
