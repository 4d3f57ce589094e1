// How well the trained databases will do: the held-out messages classified
// after learning, in test-only mode (nothing learnt, no address list or rule
// shortcut: the verdict is the Bayesian score against baySpamProb, as the
// plug-in gives a "+spamtest" recipient), at the settings and at every point
// of a sweep over the ham boost and the number of tokens, and the advice
// drawn from the sweep.
//
//   HeldOutEvaluation ev(settings, decode)
//       settings: as chaffguard.ini gives them (threshold, boost, tokens,
//       tokenizer limits); decode: the decoding options learning used.
//   ev.AddMessage(lines, is_spam, words_db)
//       decodes and tokenizes the message as the plug-in does, looks its
//       tokens up once (a read transaction; nothing written) and scores it at
//       every sweep point: the looked-up list is rescored (RescoreTokens) and
//       classified (Classify) per point, starting each time from the order
//       the look-up left, so each verdict is the plug-in's own at that point.
//   ev.AddLookedUp(list, is_spam)  the same for a list already looked up.
//   ev.AtSettings()  the tally at the settings' own boost and tokens.
//   ev.Sweep()       every point: bayNoSpamBoost 1 to 5 times
//       bayClasifyMaxTokens 5, 10, 15, 20, 25, 30, 40, 50, 75, 100 and the
//       settings' own value; threshold always the settings' baySpamProb.
//   Advise(ev, goal)  the sweep point to advise (see Advice below).
//   EvaluationReport(ev, advice, ini_path)  the lines chaffguard-train prints:
//       counts and percentages at the settings, the sweep as a table of
//       false positives / missed spam, the advised change with how far it
//       moves both figures, and the exact ini lines to change (the program
//       never edits chaffguard.ini). Each line ends with "\n".
//   FormatPercent(part, whole)  "12.34 %" with two decimals, rounded half up,
//       from integers only, so no locale can change it; "-" when whole is 0.
//
// Choosing the advice: a point whose false positives stay within the goal's
// share of the held-out ham (floor; 0.5 % by default) beats one that does
// not; then fewer false positives above that limit, fewer missed spam, fewer
// false positives, fewer changed lines, the smaller change. The advice is a
// change only when that point beats the settings' own; its figures are
// measured on the same messages it was chosen on, so on other mail they
// are somewhat worse (the bench measures this on held-back mail).
#pragma once

#include <string>
#include <vector>

#include "bayes/BayPre.h"
#include "mime/mwQuickAndDirtyHashStrings.h"
#include "storage/SQLiteWrap.h"
#include "storage/settings.h"

namespace chaffguard::train {

// The verdicts on the held-out messages at one setting.
struct Tally {
  long long ham = 0;              // held-out good messages
  long long spam = 0;             // held-out spam
  long long false_positives = 0;  // good messages judged spam
  long long missed_spam = 0;      // spam judged good
};

struct SweepPoint {
  int boost = 2;        // bayNoSpamBoost
  int max_tokens = 25;  // bayClasifyMaxTokens
  Tally tally;
};

struct EvaluationGoal {
  double max_false_positive_percent = 0.5;
  double max_missed_spam_percent = 10.0;
};

struct Advice {
  bool change = false;    // false: keep the settings (or nothing to judge by)
  SweepPoint now;         // the settings' own point
  SweepPoint best;        // the advised point (== now when !change)
  bool goal_met = false;  // best's figures are within both goal shares
};

class HeldOutEvaluation {
 public:
  explicit HeldOutEvaluation(const Settings& s, MimeWalkOptions decode = {});

  void AddMessage(const std::vector<std::string>& lines, bool is_spam, TSQLiteDatabase& words_db);
  void AddLookedUp(const mime::TmwQuickAndDirtyHashStrings& list, bool is_spam);

  const Settings& SettingsNow() const { return settings_; }
  const Tally& AtSettings() const { return sweep_[now_].tally; }
  const std::vector<SweepPoint>& Sweep() const { return sweep_; }
  int SettingsIndex() const { return now_; }

 private:
  Settings settings_;
  MimeWalkOptions decode_;
  std::vector<SweepPoint> sweep_;  // by boost, then by tokens
  int now_ = 0;                    // the settings' own point in sweep_
};

Advice Advise(const HeldOutEvaluation& ev, const EvaluationGoal& goal = {});
std::string EvaluationReport(const HeldOutEvaluation& ev, const Advice& advice,
                             const std::string& ini_path, const EvaluationGoal& goal = {});
std::string FormatPercent(long long part, long long whole);

}  // namespace chaffguard::train
