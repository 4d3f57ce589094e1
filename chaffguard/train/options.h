// The command line of chaffguard-train.
//
//   ParseOptions(args, options)  the arguments after the program name;
//       empty on success, else what is wrong (one line). "--spam" and
//       "--ham" take every following argument up to the next one starting
//       with "--"; both may be given more than once. At least one path in
//       all is needed. --help / -h set `help` and need nothing else.
//   kUsage  the usage text with the exit codes (--help prints it)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "train/holdout.h"
#include "train/order.h"

namespace chaffguard::train {

// Exit codes.
inline constexpr int kExitDone = 0;     // every message named was learnt (or had been)
inline constexpr int kExitSkipped = 1;  // done, but some input was skipped (each has its line)
inline constexpr int kExitUsage =
    2;  // wrong arguments, base or data folder not usable: nothing learnt
inline constexpr int kExitStopped = 3;  // stopped (Ctrl-C, a kill, a database error): what was
                                        // committed stays; run again to carry on

inline constexpr std::size_t kDefaultBatch = 200;

struct Options {
  bool help = false;
  std::string base;  // empty: the program's own folder
  HoldoutRule holdout;
  Order order = Order::kMixed;
  bool until_agree = false;
  std::size_t batch = kDefaultBatch;
  std::vector<std::string> spam, ham;
};

extern const char kUsage[];

std::string ParseOptions(const std::vector<std::string>& args, Options& options);

}  // namespace chaffguard::train
