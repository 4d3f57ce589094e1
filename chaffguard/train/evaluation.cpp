// The held-out evaluation and its advice: see evaluation.h.
#include "train/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "bayes/bayscore.h"
#include "bayes/baytokens.h"

namespace chaffguard::train {

namespace {

// The boost range the sweep covers; the settings' own boost is clamped into it when the settings'
// point is located.
constexpr int kMinBoost = 1, kMaxBoost = 5;
// Kept in ascending order, since TokenCounts and the report's columns rely on the sorted order.
constexpr int kSweepTokens[] = {5, 10, 15, 20, 25, 30, 40, 50, 75, 100};
constexpr char kSection[] = "bayDynamic";

int ClampedBoost(int boost) { return std::clamp(boost, kMinBoost, kMaxBoost); }

// The token counts of the sweep: the fixed list and the settings' own value.
std::vector<int> TokenCounts(int own) {
  std::vector<int> counts(std::begin(kSweepTokens), std::end(kSweepTokens));
  // E.g. an own value of 35 becomes an eleventh count between 30 and 40; 25 is already listed,
  // which leaves ten.
  if (std::find(counts.begin(), counts.end(), own) == counts.end()) {
    counts.push_back(own);
    std::sort(counts.begin(), counts.end());
  }
  return counts;
}

// A share given in percent as parts per million, and whether part/whole is
// within it (integers only).
long long Ppm(double percent) { return percent > 0 ? std::llround(percent * 10000.0) : 0; }
bool Within(long long part, long long whole, long long ppm) {
  // part/whole <= ppm/10^6 cross-multiplied: 1 false positive in 200 ham at 5000 ppm is 1,000,000
  // <= 1,000,000, which is within.
  return part * 1000000 <= ppm * whole;
}

// "12.34" from hundredths.
std::string Hundredths(long long h) {
  std::string frac = std::to_string(h % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return std::to_string(h / 100) + "." + frac;
}

std::string Padded(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

int Changed(const SweepPoint& p, const SweepPoint& now) {
  return (p.boost != now.boost ? 1 : 0) + (p.max_tokens != now.max_tokens ? 1 : 0);
}

// Smaller is better (see "Choosing the advice" in evaluation.h).
auto Cost(const SweepPoint& p, const SweepPoint& now, long long fp_limit) {
  const long long excess = std::max(0LL, p.tally.false_positives - fp_limit);
  const long long distance = std::abs(p.boost - now.boost) +
                             std::abs(static_cast<long long>(p.max_tokens) - now.max_tokens);
  return std::make_tuple(excess, p.tally.missed_spam, p.tally.false_positives, Changed(p, now),
                         distance);
}

std::string Move(long long from, long long to, long long whole, const char* what) {
  return std::to_string(from) + " -> " + std::to_string(to) + " of " + std::to_string(whole) + " " +
         what + " (" + FormatPercent(from, whole) + " -> " + FormatPercent(to, whole) + ")";
}

}  // namespace

std::string FormatPercent(long long part, long long whole) {
  if (whole <= 0) return "-";
  // E.g. 1 of 3 gives (20000 + 3) / 6 = 3333, shown as "33.33 %", and 2 of 3 gives 6667.
  const long long h = (part * 20000 + whole) / (2 * whole);  // hundredths of a percent, half up
  return Hundredths(h) + " %";
}

HeldOutEvaluation::HeldOutEvaluation(const Settings& s, MimeWalkOptions decode)
    : settings_(s), decode_(std::move(decode)) {
  // The clamped boost always lies in 1..5 and the own token count is always in TokenCounts, so
  // now_ always marks one point, at the clamped boost if the setting was out of range.
  const int own_boost = ClampedBoost(s.bayNoSpamBoost);
  for (int boost = kMinBoost; boost <= kMaxBoost; ++boost)
    for (int tokens : TokenCounts(s.bayClasifyMaxTokens)) {
      if (boost == own_boost && tokens == s.bayClasifyMaxTokens)
        now_ = static_cast<int>(sweep_.size());
      SweepPoint p;
      p.boost = boost;
      p.max_tokens = tokens;
      sweep_.push_back(p);
    }
}

// One look-up per message: decode and filter, tokenize into the same list, look the tokens up in
// words_db, then score the list at every sweep point.
void HeldOutEvaluation::AddMessage(const std::vector<std::string>& lines, bool is_spam,
                                   TSQLiteDatabase& words_db) {
  mime::TmwQuickAndDirtyHashStrings tokens;
  const std::string text = DecodedFilteredText(lines, settings_, decode_, tokens);
  TokenizeMessage(text, settings_, tokens);
  LookupTokens(tokens, words_db, settings_);
  AddLookedUp(tokens, is_spam);
}

void HeldOutEvaluation::AddLookedUp(const mime::TmwQuickAndDirtyHashStrings& list, bool is_spam) {
  // sweep_ is grouped by boost, so each outer pass rescores once for one boost and the inner loop
  // classifies that result at each token count of the group.
  Settings at = settings_;
  size_t i = 0;
  while (i < sweep_.size()) {
    at.bayNoSpamBoost = sweep_[i].boost;
    // Each boost restarts from the look-up's order, not from the order the previous boost left.
    mime::TmwQuickAndDirtyHashStrings rescored = list;  // the look-up's order
    RescoreTokens(rescored, at);
    for (; i < sweep_.size() && sweep_[i].boost == at.bayNoSpamBoost; ++i) {
      mime::TmwQuickAndDirtyHashStrings copy = rescored;  // Classify sorts its list
      // The verdict threshold comes from settings_, so only boost and token count vary across the
      // sweep.
      const bool spam = IsSpamScore(Classify(copy, sweep_[i].max_tokens, nullptr), settings_);
      Tally& t = sweep_[i].tally;
      if (is_spam) {
        ++t.spam;
        if (!spam) ++t.missed_spam;
      } else {
        ++t.ham;
        if (spam) ++t.false_positives;
      }
    }
  }
}

// best starts as the settings' point and is replaced only by a strictly lower cost, so ties keep
// the settings or the earlier sweep point; without both ham and spam, nothing is compared and
// change stays false.
Advice Advise(const HeldOutEvaluation& ev, const EvaluationGoal& goal) {
  Advice a;
  a.now = a.best = ev.Sweep()[static_cast<size_t>(ev.SettingsIndex())];
  const Tally& t = a.now.tally;
  const long long fp_ppm = Ppm(goal.max_false_positive_percent);
  const long long fn_ppm = Ppm(goal.max_missed_spam_percent);
  if (t.ham > 0 && t.spam > 0) {
    // Floored: 199 ham at 5000 ppm gives 995000 / 10^6 = 0 allowed false positives.
    const long long fp_limit = t.ham * fp_ppm / 1000000;
    for (const SweepPoint& p : ev.Sweep())
      if (Cost(p, a.now, fp_limit) < Cost(a.best, a.now, fp_limit)) a.best = p;
    a.change = Changed(a.best, a.now) > 0;
  }
  const Tally& b = a.best.tally;
  // Judged on best, which equals now when no change is advised.
  a.goal_met = b.ham > 0 && b.spam > 0 && Within(b.false_positives, b.ham, fp_ppm) &&
               Within(b.missed_spam, b.spam, fn_ppm);
  return a;
}

std::string EvaluationReport(const HeldOutEvaluation& ev, const Advice& advice,
                             const std::string& ini_path, const EvaluationGoal& goal) {
  const Settings& s = ev.SettingsNow();
  const Tally& t = ev.AtSettings();
  std::string out;
  out += "Held-out check: " + std::to_string(t.ham) + " ham and " + std::to_string(t.spam) +
         " spam messages, classified in test-only mode (nothing learnt from them)\n";
  // With no ham or no spam the report ends after its first line, as there are no percentages to
  // show.
  if (t.ham == 0 || t.spam == 0) {
    out += "  Too few held out to judge by: at least one ham and one spam message are needed.\n";
    return out;
  }
  // The threshold is printed as baySpamProb times 100, rounded to a whole number.
  const long long threshold = std::llround(s.baySpamProb * 100);
  out += "At the settings (bayNoSpamBoost=" + std::to_string(advice.now.boost) +
         ", bayClasifyMaxTokens=" + std::to_string(advice.now.max_tokens) +
         ", baySpamProb=" + std::to_string(threshold) + "):\n";
  const std::string fp = std::to_string(t.false_positives), fn = std::to_string(t.missed_spam);
  // Both counts are padded to the wider one so the two lines align.
  const size_t w = std::max(fp.size(), fn.size());
  out += "  false positives: " + Padded(fp, w, true) + " of " + std::to_string(t.ham) + " ham (" +
         FormatPercent(t.false_positives, t.ham) + ")\n";
  out += "  missed spam:     " + Padded(fn, w, true) + " of " + std::to_string(t.spam) + " spam (" +
         FormatPercent(t.missed_spam, t.spam) + ")\n";

  // The sweep as a table: one row per boost, one column per token count.
  out +=
      "Sweep on the same messages (false positives/missed spam; * the settings, + the advice):\n";
  // The first boost's points give the sorted token counts; every boost has the same counts, so
  // cell k is row k / columns and column k % columns.
  std::vector<int> columns;
  for (const SweepPoint& p : ev.Sweep())
    if (std::find(columns.begin(), columns.end(), p.max_tokens) == columns.end())
      columns.push_back(p.max_tokens);
  std::vector<std::string> cells;
  // At least 3 wide, widened to the longest cell, e.g. "12/3*" makes it 5.
  size_t cell_width = 3;
  for (const SweepPoint& p : ev.Sweep()) {
    std::string c =
        std::to_string(p.tally.false_positives) + "/" + std::to_string(p.tally.missed_spam);
    // "+" is added only when the advice is a change, and the advised point then differs from the
    // settings' point, so no cell gets both marks.
    if (p.boost == advice.now.boost && p.max_tokens == advice.now.max_tokens)
      c += "*";
    else if (advice.change && p.boost == advice.best.boost &&
             p.max_tokens == advice.best.max_tokens)
      c += "+";
    cell_width = std::max(cell_width, c.size());
    cells.push_back(c);
  }
  const std::string head = "  bayClasifyMaxTokens";
  out += head;
  for (int c : columns) out += " " + Padded(std::to_string(c), cell_width, true);
  out += "\n";
  size_t k = 0;
  // The rows assume sweep_ runs boost by boost from kMinBoost, as the constructor builds it.
  for (int boost = kMinBoost; boost <= kMaxBoost; ++boost) {
    out += Padded("  bayNoSpamBoost=" + std::to_string(boost), head.size(), false);
    for (size_t c = 0; c < columns.size(); ++c, ++k)
      out += " " + Padded(cells[k], cell_width, true);
    out += "\n";
  }

  // The goal shares are shown to two decimals, e.g. 0.5 becomes 50 hundredths, "0.50".
  const std::string goal_text =
      "at most " + Hundredths(std::llround(goal.max_false_positive_percent * 100)) +
      " % false positives and " + Hundredths(std::llround(goal.max_missed_spam_percent * 100)) +
      " % missed spam";
  if (!advice.change) {
    out += "Advice: keep the settings; no point of the sweep does better on these messages.\n";
  } else {
    const SweepPoint& b = advice.best;
    std::string what;
    if (b.boost != advice.now.boost)
      what += "bayNoSpamBoost from " + std::to_string(advice.now.boost) + " to " +
              std::to_string(b.boost);
    if (b.max_tokens != advice.now.max_tokens)
      what += std::string(what.empty() ? "" : " and ") + "bayClasifyMaxTokens from " +
              std::to_string(advice.now.max_tokens) + " to " + std::to_string(b.max_tokens);
    out += "Advice: change " + what + ":\n";
    // Both sides are shares of the same held-out count, e.g. "3 -> 1 of 200 ham (1.50 % -> 0.50
    // %)".
    out += "  false positives " + Move(t.false_positives, b.tally.false_positives, t.ham, "ham") +
           "\n";
    out += "  missed spam     " + Move(t.missed_spam, b.tally.missed_spam, t.spam, "spam") + "\n";
    out += "  (chosen on these messages: expect other mail to come out somewhat worse)\n";
    out += "Lines to change in the [" + std::string(kSection) + "] section of \"" + ini_path +
           "\" (chaffguard-train does not change the file):\n";
    if (b.boost != advice.now.boost) out += "  bayNoSpamBoost=" + std::to_string(b.boost) + "\n";
    if (b.max_tokens != advice.now.max_tokens)
      out += "  bayClasifyMaxTokens=" + std::to_string(b.max_tokens) + "\n";
  }
  // The verdict is on best's figures, which equal the settings' when nothing changes.
  out += std::string("The goal, ") + goal_text + ", is " + (advice.goal_met ? "met" : "not met") +
         (advice.change ? " with the advice" : "") + " on the held-out messages.\n";
  return out;
}

}  // namespace chaffguard::train
