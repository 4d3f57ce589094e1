// The learning orders of chaffguard-train and its advice, measured on held-back
// mail (bench/chaffguard/train). One run: a new data folder learns the
// training lists through chaffguard-train's own learning library (Learner:
// the plug-in's correction learning, batches of 200), in one order, with the
// held-out share set aside as the program does; then the held-out share is
// evaluated (the program's report and advice), and the test lists, which
// nothing learnt from, are classified in test-only mode at the defaults, at
// the advised setting and at every other point of the sweep.
//
// Usage: chaffguard-train-orders DATA_DIR ORDER HOLDOUT SEED TRAIN_SPAM TRAIN_HAM TEST_SPAM
// TEST_HAM
//   ORDER     mixed | ham-first | spam-first | until-agree (mixed, learning
//             only what the classifier gets wrong)
//   HOLDOUT   percent of each training class held out (0: no advice)
//   lists     files naming one message file a line
// Writes DATA_DIR/learnt-{spam,ham}.txt (the messages learnt, not held out).
// Prints the held-out report, then one line
//   RESULT order=.. learnt=S/H held=S/H train_s=.. test=S/H
//          default=FP/FN advised=BOOST/TOKENS:FP/FN best=BOOST/TOKENS:FP/FN
// and "SWEEP held|test BOOST/TOKENS:FP/FN" for every point of both sweeps,
// where best is the sweep point with the fewest missed spam among those with
// the fewest false positives above 0.5 % of the test ham (the advice rule
// applied to the test mail itself: what no advice drawn from other mail can
// beat).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "storage/settings.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"
#include "train/digest.h"
#include "train/evaluation.h"
#include "train/holdout.h"
#include "train/learner.h"
#include "train/order.h"

namespace {

using namespace chaffguard;
using namespace chaffguard::train;

std::vector<std::string> ReadList(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  TMyStringList l;
  l.SetText(text);
  return l.lines;
}

std::string Cell(const SweepPoint& p) {
  return std::to_string(p.boost) + "/" + std::to_string(p.max_tokens) + ":" +
         std::to_string(p.tally.false_positives) + "/" + std::to_string(p.tally.missed_spam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(
        stderr,
        "usage: chaffguard-train-orders DATA_DIR ORDER HOLDOUT SEED TRAIN_SPAM TRAIN_HAM TEST_SPAM TEST_HAM\n");
    return 2;
  }
  const std::string order_name = argv[2];
  const bool until_agree = order_name == "until-agree";
  const auto order = until_agree ? std::optional<Order>(Order::kMixed) : ParseOrder(order_name);
  HoldoutRule rule;
  if (!order || !ParseHoldoutPercent(argv[3], rule.percent)) {
    std::fprintf(stderr, "chaffguard-train-orders: bad order or holdout\n");
    return 2;
  }
  rule.seed = std::stoull(argv[4]);

  Settings s;  // every setting at its default
  s.bayDataDir = WithTrailingSep(argv[1]);
  MimeWalkOptions decode;
  decode.image_parser = s.ImageParser;

  // The training lists split into what is learnt and what is held out.
  std::vector<std::string> learn[2], held[2];  // [0] ham, [1] spam
  const std::vector<std::string> train[2] = {ReadList(argv[6]), ReadList(argv[5])};
  for (int c = 0; c < 2; ++c)
    for (const auto& path : train[c]) {
      const std::string bytes = ReadBytes(path);
      (IsHeldOut(Sha256Hex(bytes), rule) ? held[c] : learn[c]).push_back(path);
    }

  const auto t0 = std::chrono::steady_clock::now();
  Learner learner(s, until_agree);
  for (const Pick& p : Arrange(learn[1].size(), learn[0].size(), *order)) {
    const std::string& path = learn[p.spam ? 1 : 0][p.index];
    const std::string bytes = ReadBytes(path);
    learner.Learn(bytes, p.spam, Sha256Hex(bytes));
    if (learner.Pending() >= 200) learner.Commit();
  }
  learner.Commit();
  // What was learnt, for the reference filter to learn the same.
  for (int c = 0; c < 2; ++c) {
    std::ofstream out(s.bayDataDir + (c == 1 ? "learnt-spam.txt" : "learnt-ham.txt"));
    for (const auto& path : learn[c]) out << path << "\n";
  }
  const double train_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  HeldOutEvaluation held_out(s, decode);
  for (int c = 0; c < 2; ++c)
    for (const auto& path : held[c])
      held_out.AddMessage(Lines(ReadBytes(path)), c == 1, learner.WordsDb());
  const Advice advice = Advise(held_out);
  std::fputs(EvaluationReport(held_out, advice, s.bayDataDir + "chaffguard.ini").c_str(), stdout);

  HeldOutEvaluation test(s, decode);
  const std::vector<std::string> tests[2] = {ReadList(argv[8]), ReadList(argv[7])};
  for (int c = 0; c < 2; ++c)
    for (const auto& path : tests[c])
      test.AddMessage(Lines(ReadBytes(path)), c == 1, learner.WordsDb());
  const SweepPoint* advised = nullptr;
  for (const auto& p : test.Sweep())
    if (p.boost == advice.best.boost && p.max_tokens == advice.best.max_tokens) advised = &p;
  const Advice oracle = Advise(test);
  const Tally& d = test.AtSettings();

  std::ostringstream line;
  line << "RESULT order=" << order_name << " learnt=" << learn[1].size() << "/" << learn[0].size()
       << " held=" << held[1].size() << "/" << held[0].size()
       << " train_s=" << static_cast<long>(train_s * 10) / 10.0 << " test=" << d.spam << "/"
       << d.ham << " default=" << d.false_positives << "/" << d.missed_spam
       << " advised=" << (advised ? Cell(*advised) : "-") << " best=" << Cell(oracle.best) << "\n";
  std::fputs(line.str().c_str(), stdout);
  // Both sweeps, for other rules of advice to be tried on them.
  for (const auto& p : held_out.Sweep()) std::printf("SWEEP held %s\n", Cell(p).c_str());
  for (const auto& p : test.Sweep()) std::printf("SWEEP test %s\n", Cell(p).c_str());
  return 0;
}
