// Per-message cost of each stage of the plug-in's classify-and-learn call, on
// real message files: decode, tokenize, look-up, classify and mark, learn,
// save. Loads each message and opens both databases as a DAEMON call that
// needs testing does, then runs the steps of ClassifyAndLearn
// (pipeline/classify_steps.h) one by one, in its order, with the default
// settings, and prints the mean time of each stage.
//
// Usage: chaffguard-phases DATA_DIR MESSAGE_FILE...
//   DATA_DIR holds words4.db3/white4.db3 (made when missing), the statistics
//   and chaffguard.log the steps write; each message file is copied to
//   DATA_DIR/job.msg and saved there.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "interface/hostapi.h"
#include "pipeline/DAEMON.h"
#include "pipeline/classify_steps.h"
#include "platform/clock.h"
#include "storage/bayes4.h"
#include "storage/settings.h"
#include "text/cgtext.h"
#include "text/header_facts.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Stage { kLoad, kDecode, kTokenize, kLookup, kClassify, kLearn, kSave, kStages };
const char* const kNames[kStages] = {"load + open",     "decode", "tokenize", "look-up",
                                     "classify + mark", "learn",  "save"};

}  // namespace

int main(int argc, char** argv) {
  using namespace chaffguard;
  if (argc < 3) {
    std::fprintf(stderr, "usage: chaffguard-phases DATA_DIR MESSAGE_FILE...\n");
    return 2;
  }
  const std::string dir = WithTrailingSep(argv[1]);
  CreateDatabases(dir);
  Settings s;  // every setting at its default
  s.bayDataDir = dir;
  s.LogFile = dir + "chaffguard.log";
  const std::string job = dir + "job.msg";
  HostApi host;  // no host functions: no address is local or faked

  double total[kStages] = {};
  long tokens_total = 0;
  int spam = 0;
  const int messages = argc - 2;
  for (int m = 2; m < argc; ++m) {
    // Removed first: copy_file's overwrite fails under mingw.
    std::filesystem::remove(job);
    std::filesystem::copy_file(argv[m], job);
    auto t = Clock::now();
    auto lap = [&](Stage stage) {
      const auto now = Clock::now();
      total[stage] += std::chrono::duration<double>(now - t).count();
      t = now;
    };
    DaemonContext ctx;
    ctx.host = &host;
    ctx.settings = &s;
    ctx.message_path = job;
    ctx.need_test = true;
    ctx.start_ms = TickMs();
    ctx.lines.LoadFromFile(job);
    ctx.headers = ReadHeaderFacts(ctx.lines.lines, s.BlockTag);
    ctx.list_db = OpenListDb(dir, s.bayForcedWrites);
    ctx.words_db = OpenWordsDb(dir, s.bayForcedWrites);
    lap(kLoad);

    // The steps of ClassifyAndLearn, in its order.
    ClassifyWork work;
    AnnounceTestOnly(ctx);
    DecodeCopy(ctx, work);
    lap(kDecode);

    TokenizeDecoded(ctx, work);
    lap(kTokenize);

    LookUpWords(ctx, work);
    lap(kLookup);

    SettleVerdict(ctx, work);
    InsertDebugLines(ctx, work);
    LogVerdict(ctx);
    lap(kClassify);

    LearnVerdict(ctx, work);
    lap(kLearn);

    CountSpamPerRecipient(ctx);
    MarkMessage(ctx);
    lap(kClassify);

    SaveMessage(ctx);
    lap(kSave);

    tokens_total += work.tokens.Count();
    spam += ctx.spam ? 1 : 0;
  }
  double sum = 0;
  for (double v : total) sum += v;
  std::printf(
      "\nper-message split over %d messages (%.0f tokens each on average, %d judged spam):\n",
      messages, static_cast<double>(tokens_total) / messages, spam);
  for (int i = 0; i < kStages; ++i)
    std::printf("  %-16s %8.3f ms  %5.1f %%\n", kNames[i], 1000 * total[i] / messages,
                100 * total[i] / sum);
  std::printf("  %-16s %8.3f ms\n", "all stages", 1000 * sum / messages);
  return 0;
}
