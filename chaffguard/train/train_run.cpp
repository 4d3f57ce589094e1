/*
 * Runs one training pass. Go loads the base folder's settings and collects both classes' inputs.
 * LearnAll then walks the order from Arrange: it reads each message's text, skips unreadable or
 * rejected ones, and hands the rest to LearnOne. LearnOne either holds a message out by its
 * digest, counts it as known, or passes it to the learner. Pending learns are committed in batches
 * bounded by count and by time. After a full pass, Evaluate classifies the held-out messages
 * against the learner's words database. counts_ and the optional progress display are shared by
 * every step.
 */
#include "train/train_run.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "storage/settings.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"
#include "train/digest.h"
#include "train/evaluation.h"
#include "train/holdout.h"
#include "train/inputs.h"
#include "train/learner.h"
#include "train/order.h"
#include "train/progress.h"

namespace chaffguard::train {

namespace {
// A pending batch is committed once this many seconds have passed since the last commit, even when
// fewer than o_.batch messages wait.
constexpr double kMaxBatchSeconds = 1.0;

// A held-out message is kept as its class and index, so Evaluate reads its text again through a
// MessageSource.
struct HeldOut {
  bool spam = false;
  std::size_t index = 0;  // into that class's messages
};

class Run {
 public:
  Run(const Options& o, const RunIo& io) : o_(o), io_(io) {}

  // Returns kExitUsage when the base or data folder is missing. Returns kExitStopped on a stop or
  // on an exception from learning or evaluation. Otherwise returns kExitSkipped when anything was
  // skipped, else kExitDone.
  int Go() {
    if (!LoadBase()) return kExitUsage;
    CollectInputs(o_.spam, spam_, problems_);
    CollectInputs(o_.ham, ham_, problems_);
    // Input problems are reported and counted as skips before learning starts, so they alone can
    // make the exit code kExitSkipped.
    for (const auto& p : problems_) Skip(p.where, p.why);
    std::fprintf(
        io_.out,
        "spam: %zu messages in %zu files; ham: %zu messages in %zu files; data folder %s\n",
        spam_.messages.size(), spam_.files.size(), ham_.messages.size(), ham_.files.size(),
        settings_.bayDataDir.c_str());
    int code = kExitDone;
    try {
      Learner learner(settings_, o_.until_agree);
      code = LearnAll(learner);
      if (code == kExitDone) {
        // Progress is finished and cleared before Evaluate writes its report, so the Finish near
        // the end of Go does nothing on this path.
        progress_->Finish(counts_);
        progress_.reset();
        Evaluate(learner);
      }
    } catch (const std::exception& e) {
      if (progress_) progress_->Interrupt();
      std::fprintf(io_.err, "chaffguard-train: stopped: %s\n", e.what());
      code = kExitStopped;
    }
    // Only reached with progress_ still set after a stop or an exception.
    if (progress_) progress_->Finish(counts_);
    if (code == kExitStopped) {
      std::fprintf(
          io_.out,
          "Stopped: what was learnt so far is kept; run the same command again to carry on.\n");
      return code;
    }
    return counts_.skipped > 0 ? kExitSkipped : kExitDone;
  }

 private:
  bool LoadBase() {
    // An empty base option falls back to the program's folder; base_ is kept for the settings path
    // named in the report.
    base_ = o_.base.empty() ? ProgramFolder() : o_.base;
    const std::string& base = base_;
    std::error_code ec;
    if (base.empty() || !std::filesystem::is_directory(ToFsPath(base), ec)) {
      std::fprintf(io_.err, "chaffguard-train: base folder not found: %s\n", base.c_str());
      return false;
    }
    LoadSettings(settings_, base, kDefaultInstance, "", false);
    // The data folder comes from the loaded settings, so it can only be checked after
    // LoadSettings; a filesystem error in ec counts as missing.
    if (!std::filesystem::is_directory(ToFsPath(settings_.bayDataDir), ec)) {
      std::fprintf(io_.err, "chaffguard-train: data folder not found: %s (bayDataDir of %s)\n",
                   settings_.bayDataDir.c_str(), SettingsPath(base, kDefaultInstance).c_str());
      return false;
    }
    return true;
  }

  void Skip(const std::string& where, const std::string& why) {
    if (progress_) progress_->Interrupt();
    std::fprintf(io_.err, "chaffguard-train: skipped %s: %s\n", where.c_str(), why.c_str());
    ++counts_.skipped;
  }

  // With no stop flag given, the run cannot be stopped.
  bool Stopping() const { return io_.stop != nullptr && io_.stop->load(); }

  int LearnAll(Learner& learner) {
    const auto picks = Arrange(spam_.messages.size(), ham_.messages.size(), o_.order);
    progress_.emplace(io_.out, io_.terminal, picks.size());
    MessageSource spam_source(spam_), ham_source(ham_);
    auto batch_start = std::chrono::steady_clock::now();
    std::string text, why;
    for (const Pick& p : picks) {
      // Checked before each message, so a stop lands between messages and whatever is pending is
      // committed first.
      if (Stopping()) {
        learner.Commit();
        return kExitStopped;
      }
      MessageSource& source = p.spam ? spam_source : ham_source;
      const MessageRef& m = (p.spam ? spam_ : ham_).messages[p.index];
      // Every pick counts as handled, whether it is then skipped, held out, known or learnt.
      ++counts_.handled;
      if (!source.Text(m, text, why)) {
        Skip(source.Where(m), why);
      } else if (const std::string bad = CheckMessage(text); !bad.empty()) {
        Skip(source.Where(m), bad);
      } else {
        LearnOne(learner, p, text);
      }
      const double batch_seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - batch_start).count();
      // Example: with o_.batch 100, a commit comes after 100 pending learns, or sooner once 1.0 s
      // has passed with at least one pending.
      if (learner.Pending() >= o_.batch ||
          (learner.Pending() > 0 && batch_seconds >= kMaxBatchSeconds)) {
        learner.Commit();
        batch_start = std::chrono::steady_clock::now();
      }
      progress_->Update(counts_);
    }
    // Commits the last partial batch.
    learner.Commit();
    return kExitDone;
  }

  // The held-out share classified in test-only mode against what was learnt.
  void Evaluate(Learner& learner) {
    // A holdout of 0 or less holds nothing out, so held_ is empty and there is nothing to test.
    if (o_.holdout.percent <= 0) {
      std::fprintf(io_.out, "Nothing held out (--holdout 0): no test of the trained databases.\n");
      return;
    }
    MimeWalkOptions decode;
    decode.image_parser = settings_.ImageParser;
    HeldOutEvaluation ev(settings_, decode);
    MessageSource spam_source(spam_), ham_source(ham_);
    std::string text, why;
    for (const HeldOut& h : held_) {
      MessageSource& source = h.spam ? spam_source : ham_source;
      // A held-out message whose text can no longer be read is left out of the evaluation without
      // a report.
      if (!source.Text((h.spam ? spam_ : ham_).messages[h.index], text, why)) continue;
      TMyStringList lines;
      lines.SetText(text);
      ev.AddMessage(lines.lines, h.spam, learner.WordsDb());
    }
    const Advice advice = Advise(ev);
    std::fputs(EvaluationReport(ev, advice, SettingsPath(base_, kDefaultInstance)).c_str(),
               io_.out);
  }

  void LearnOne(Learner& learner, const Pick& p, const std::string& text) {
    const std::string digest = Sha256Hex(text);
    // A held-out message returns here and is never passed to the learner; the choice rests on the
    // digest and the holdout options.
    if (IsHeldOut(digest, o_.holdout)) {
      held_.push_back(HeldOut{p.spam, p.index});
      if (p.spam) ++held_spam_;
      ++counts_.held_out;
      return;
    }
    if (learner.Known(digest)) {
      ++counts_.known;
      return;
    }
    const LearnOutcome o = learner.Learn(text, p.spam, digest);
    // An outcome with learnt false counts as agreed rather than learnt.
    if (!o.learnt)
      ++counts_.agreed;
    else if (p.spam)
      ++counts_.learnt_spam;
    else
      ++counts_.learnt_ham;
  }

  const Options& o_;
  const RunIo& io_;
  std::string base_;
  Settings settings_;
  ClassInputs spam_, ham_;
  std::vector<Problem> problems_;
  std::vector<HeldOut> held_;
  std::size_t held_spam_ = 0;
  Counts counts_;
  std::optional<Progress> progress_;
};
}  // namespace

// Each call builds a fresh Run, so no state carries over between calls.
int RunTrain(const Options& options, const RunIo& io) { return Run(options, io).Go(); }

}  // namespace chaffguard::train
