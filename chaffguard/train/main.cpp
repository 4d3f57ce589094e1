// chaffguard-train: see options.h for the command line, train_run.h for a run.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "train/options.h"
#include "train/train_run.h"

using namespace chaffguard::train;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  // A bad argument prints the problem and the usage to stderr and exits before any folder or
  // database is touched.
  const std::string problem = ParseOptions(args, options);
  if (!problem.empty()) {
    std::fprintf(stderr, "chaffguard-train: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  // Static, so the address given to CatchStopRequests and to io.stop stays valid for the whole
  // process.
  static std::atomic<bool> stop{false};
  CatchStopRequests(&stop);
  RunIo io;
  io.terminal = IsTerminal(stdout);
  io.stop = &stop;
  return RunTrain(options, io);
}
