// One run of chaffguard-train: settings of the base folder, the inputs of
// both classes, the held-out share, learning in the chosen order, and the
// evaluation of the held-out share.
//
//   RunTrain(options, io)  the exit code of options.h. Lines for the user go
//       to io.out (the plan, progress, the result and the evaluation),
//       problems to io.err, one line each: "chaffguard-train: skipped
//       <where>: <why>". io.stop, when set (Ctrl-C), ends the run after the
//       message being learnt, with what was learnt committed.
//
// Never writes chaffguard.ini. Learns nothing when the base or data folder
// is missing.
#pragma once

#include <atomic>
#include <cstdio>

#include "train/options.h"

namespace chaffguard::train {

struct RunIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool terminal = false;                    // io.out is a terminal
  const std::atomic<bool>* stop = nullptr;  // set by the Ctrl-C handler
};

int RunTrain(const Options& options, const RunIo& io);

}  // namespace chaffguard::train
