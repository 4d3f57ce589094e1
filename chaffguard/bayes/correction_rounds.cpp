// The training rounds of one correction request: see corrections.h.
#include "bayes/baylearn.h"
#include "bayes/bayscore.h"
#include "bayes/corrections.h"

namespace chaffguard {

RoundsResult TrainUntilAgreed(mime::TmwQuickAndDirtyHashStrings& list, bool to_spam,
                              const Settings& s, int max_passes) {
  RoundsResult r;
  // A threshold of 1.0 or more for a spam target, or 0.0 or less for a good-mail target, marks the
  // target unreachable, so the loop stops after its first training round instead of using every
  // pass.
  const bool unreachable = to_spam ? s.baySpamProb >= 1.0 : s.baySpamProb <= 0.0;
  long long step = 1;
  long double score = Classify(list, s.bayClasifyMaxTokens, nullptr);
  while (IsSpamScore(score, s) != to_spam) {
    if (r.passes >= max_passes) {
      r.capped = true;
      break;
    }
    TrainTokens(list, to_spam, step, r.rounds > 10);
    RecomputeTokens(list, s);
    r.rounds += step;
    ++r.passes;
    // Example of the step: passes 1 to 11 add 1 each (rounds 11), passes 12 to 20 add 10 (rounds
    // 101), then steps of 100 up to 1001, steps of 1000 up to 10001, then steps of 10000.
    if (r.rounds > 10000)
      step = 10000;
    else if (r.rounds > 1000)
      step = 1000;
    else if (r.rounds > 100)
      step = 100;
    else if (r.rounds > 10)
      step = 10;
    score = Classify(list, s.bayClasifyMaxTokens, nullptr);
    if (unreachable && IsSpamScore(score, s) != to_spam) {
      r.unreachable = true;
      break;
    }
  }
  return r;
}

}  // namespace chaffguard
