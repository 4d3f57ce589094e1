// Running foldmend operations in the tests: a context whose message output is
// recorded and whose waits are instant, and file operations made to fail.
#pragma once

#include <string>

#include "command/context.h"
#include "platform/fileio.h"
#include "testutil.h"

namespace foldmend_test {

struct Recorded {
  foldmend::Context ctx;
  std::string text;  // every emitted line, concatenated
  Recorded() {
    ctx.out.SetSink([this](int, const std::string& t) { text += t; });
    ctx.sleep = [](unsigned) {};
  }
};

// While it lives, file operations of one kind on paths ending in `tail` fail
// from the n-th one on (counted from 1), `times` of them (0: all that
// follow). fired() counts the failures made.
class FailFileOp {
 public:
  FailFileOp(foldmend::FileOp op, std::string tail, int n = 1, int times = 1)
      : op_(op), tail_(std::move(tail)), n_(n), times_(times) {
    foldmend::SetFaultHook([this](foldmend::FileOp op, const std::string& path) {
      if (op != op_ || !testutil::EndsWith(path, tail_) || ++seen_ < n_) return false;
      if (times_ > 0 && fired_ >= times_) return false;
      ++fired_;
      return true;
    });
  }
  ~FailFileOp() { foldmend::SetFaultHook(nullptr); }
  int Fired() const { return fired_; }

 private:
  foldmend::FileOp op_;
  std::string tail_;
  int n_, times_, seen_ = 0, fired_ = 0;
};

}  // namespace foldmend_test
