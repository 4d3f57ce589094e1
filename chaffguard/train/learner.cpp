/*
 * Wraps the words connection for a training run: the constructor creates the databases, opens the
 * words database with the ledger attached, and sets up a correction environment whose
 * local-address check always says no and whose log discards everything. Learn opens one outer
 * IMMEDIATE transaction at its first call and puts each message, counts and ledger row, inside a
 * savepoint. Commit ends that outer transaction, and the destructor rolls back a batch left open.
 */
#include "train/learner.h"

#include "platform/clock.h"
#include "storage/bayes4.h"
#include "text/mystrlist.h"
#include "train/ledger.h"

namespace chaffguard::train {

namespace {
constexpr char kMessageSavepoint[] = "TrainMessage";
}

Learner::Learner(const Settings& s, bool only_if_wrong)
    : settings_(s), only_if_wrong_(only_if_wrong) {
  CreateDatabases(s.bayDataDir);
  words_ = OpenWordsDb(s.bayDataDir, s.bayForcedWrites);
  AttachLedger(*words_, s.bayDataDir);
  env_.settings = &settings_;
  env_.words_db = words_.get();
  env_.is_local = [](const std::string&) { return false; };
  env_.log = [](char, const std::string&) {};
  env_.decode.image_parser = s.ImageParser;
}

Learner::~Learner() {
  if (!open_) return;
  try {
    words_->ExecSQL("ROLLBACK");
  } catch (...) {
  }
}

bool Learner::Known(const std::string& digest) { return LedgerHas(*words_, digest); }

LearnOutcome Learner::Learn(std::string_view text, bool spam, const std::string& digest) {
  if (!open_) {
    words_->BeginTransaction("", "IMMEDIATE");
    open_ = true;
  }
  // The savepoint nests inside the outer batch, so a failing message can be taken back without
  // losing the earlier ones.
  words_->BeginTransaction(kMessageSavepoint);
  try {
    TMyStringList message;
    message.SetText(text);
    const LocalDateTime today = Now();
    const LearnOutcome o = LearnCorrectionLines(message.lines, spam, env_, today, only_if_wrong_);
    LedgerAdd(*words_, digest, spam, today);
    words_->Commit(kMessageSavepoint);
    ++pending_;
    return o;
  } catch (...) {
    try {
      // ROLLBACK TO leaves the savepoint on the stack, so it is still released afterwards; the
      // outer batch stays open.
      words_->ExecSQL(std::string("ROLLBACK TO ") + kMessageSavepoint);
      words_->Commit(kMessageSavepoint);
    } catch (...) {
    }
    throw;
  }
}

void Learner::Commit() {
  if (!open_) return;
  try {
    words_->Commit();
  } catch (...) {
    // A COMMIT that fails leaves the transaction open: take it back whole,
    // so that neither the counts nor the record of the batch stay.
    try {
      words_->ExecSQL("ROLLBACK");
    } catch (...) {
    }
    open_ = false;
    pending_ = 0;
    throw;
  }
  open_ = false;
  pending_ = 0;
}

}  // namespace chaffguard::train
