// The learning of chaffguard-train: one message at a time through the
// plug-in's correction learning (LearnCorrectionLines, corrections.h), in
// batches committed together with the learning record (ledger.h).
//
//   Learner(settings)  creates the data folder's databases when missing,
//       opens the words database as the plug-in does (busy timeout 10 s,
//       bayForcedWrites) and attaches the record
//   Known(digest)      the record holds it (learnt by this or an earlier run)
//   Learn(text, spam, digest)  inside the open batch (begun with "BEGIN
//       IMMEDIATE" at the first message, so the plug-in waits at most one
//       batch): the message's lines learnt exactly as a correction request
//       of that class, minus the address-list moves and the statistics;
//       with only_if_wrong, only when the classifier disagrees; then its
//       digest recorded. A message that fails half-way is rolled back to
//       before it (savepoint) and the error rethrown.
//   Commit()           commits the batch: counts and record in one step
//   Pending()          messages learnt since the last commit
//
// Not thread-safe; one Learner per process and data folder.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "bayes/corrections.h"
#include "storage/SQLiteWrap.h"
#include "storage/settings.h"

namespace chaffguard::train {

class Learner {
 public:
  explicit Learner(const Settings& s, bool only_if_wrong = false);
  ~Learner();
  Learner(const Learner&) = delete;
  Learner& operator=(const Learner&) = delete;

  bool Known(const std::string& digest);
  LearnOutcome Learn(std::string_view text, bool spam, const std::string& digest);
  void Commit();
  std::size_t Pending() const { return pending_; }
  TSQLiteDatabase& WordsDb() { return *words_; }

 private:
  const Settings& settings_;
  bool only_if_wrong_;
  std::unique_ptr<TSQLiteDatabase> words_;
  CorrectionEnv env_;
  bool open_ = false;
  std::size_t pending_ = 0;
};

}  // namespace chaffguard::train
