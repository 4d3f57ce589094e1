// The correction batch of one correction mailbox: its requests trained by
// RunCorrectionBatch (see corrections.h). The DAEMON call runs the two
// batches through pipeline/correction_calls.cpp.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "bayes/baylearn.h"
#include "bayes/bayscore.h"
#include "bayes/baytokens.h"
#include "bayes/corrections.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/wholefile.h"
#include "storage/bayes4.h"
#include "storage/stats.h"
#include "text/cgtext.h"
#include "text/header_facts.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {
// Beside the requests in a correction mailbox: the subfolder for unreadable
// requests, the suffix of a trained request that could not be deleted, and
// the record of requests that could be neither deleted nor renamed.
constexpr char kBadFolder[] = "bad";
constexpr char kTrainedSuffix[] = ".trained";
constexpr char kSetAsideRecord[] = "cgtrained.lst";
// In the data folder: held by the batch that trains a mailbox's requests.
constexpr char kBatchLockFile[] = "cgbatch.lck";
constexpr char kRequestSavepoint[] = "CorrectionRequest";

std::string PercentText(double fraction) {
  return std::to_string(static_cast<long long>(fraction * 100 + (fraction < 0 ? -0.5 : 0.5)));
}

// Whitelist moves for good mail, blacklist moves for spam.
void MoveAddresses(const std::vector<std::string>& lines, bool to_spam, const CorrectionEnv& env,
                   const LocalDateTime& today) {
  TSQLiteDatabase& db = *env.list_db;
  WriteGroup group(db);  // one commit for all moves of this request
  for (const auto& a : CollectCorrectionAddresses(lines)) {
    if (a.empty() || env.is_local(a)) continue;
    if (!to_spam) {
      if (AddOrConfirm(db, kWhiteList, a, today)) env.log('A', "WH+: " + a);
      if (IsListed(db, kBlackList, a)) {
        RemoveListed(db, kBlackList, a);
        env.log('R', "BL-: " + a);
      }
    } else {
      if (IsListed(db, kWhiteList, a)) {
        RemoveListed(db, kWhiteList, a);
        env.log('R', "WH-: " + a);
      }
      if (AddOrConfirm(db, kBlackList, a, today)) env.log('A', "BL+: " + a);
    }
  }
  group.Commit();
}

// What became of one request.
struct Trained {
  bool read = true;        // false: the file could not be read
  std::string read_error;  // why
  bool counted = false;    // true: it needed rounds (a missed spam or false positive)
};

Trained TrainRequest(const std::string& path, bool to_spam, const CorrectionEnv& env) {
  const Settings& s = *env.settings;
  env.log('C', std::filesystem::path(path).filename().string());
  TMyStringList request;
  try {
    request.LoadFromFile(path);
  } catch (const std::runtime_error& e) {
    return Trained{false, e.what(), false};
  }
  const LocalDateTime today = Now();
  if (!s.IgnoreWhite) MoveAddresses(request.lines, to_spam, env, today);
  const LearnOutcome o = LearnCorrectionLines(request.lines, to_spam, env, today);
  return Trained{true, std::string(), o.rounds.rounds > 0};
}

// Trains one request inside a savepoint of the batch: a request that fails
// half-way leaves nothing in the database and stays for the next batch.
Trained TrainRequestAlone(const std::string& path, bool to_spam, const CorrectionEnv& env) {
  TSQLiteDatabase& db = *env.words_db;
  db.BeginTransaction(kRequestSavepoint);
  try {
    Trained t = TrainRequest(path, to_spam, env);
    db.Commit(kRequestSavepoint);
    return t;
  } catch (...) {
    try {
      db.ExecSQL(std::string("ROLLBACK TO ") + kRequestSavepoint);
      db.Commit(kRequestSavepoint);
    } catch (...) {
    }
    throw;
  }
}

std::string Name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The record of requests that were trained (or found unreadable) but could
// neither be deleted nor renamed: one file name per line.
std::string RecordPath(const std::string& dir) { return JoinPath(dir, kSetAsideRecord); }

std::vector<std::string> RecordedNames(const std::string& dir) {
  TMyStringList record;
  std::string text;
  if (ReadWholeFile(RecordPath(dir), text) != FileRead::kOk) return {};
  record.SetText(text);
  std::vector<std::string> names;
  for (auto& l : record.lines)
    if (!Trim(l).empty()) names.push_back(Trim(l));
  return names;
}

bool WriteRecord(const std::string& dir, const std::vector<std::string>& names) {
  if (names.empty()) return RemoveFile(RecordPath(dir));
  TMyStringList record;
  record.lines = names;
  return OverwriteFile(RecordPath(dir), record.Text());
}

// Deletes the trained requests renamed aside and what the record names,
// where that is possible now; keeps the rest.
void RetryRecorded(const std::string& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().extension().string()) == kTrainedSuffix) RemoveFile(it->path().string());
  const auto names = RecordedNames(dir);
  if (names.empty()) return;
  std::vector<std::string> left;
  for (const auto& n : names)
    if (!RemoveFile(JoinPath(dir, n))) left.push_back(n);
  if (left.size() != names.size()) WriteRecord(dir, left);
}

// Takes a trained request out of the mailbox for good: deleted, else renamed
// to a name the batch does not list, else its name recorded. Each failure is
// an error line; only when all three fail can it be trained again.
void Retire(const std::string& path, const CorrectionEnv& env) {
  if (RemoveFile(path)) return;
  const std::string aside = path + kTrainedSuffix;
  if (MoveFileReplacing(path, aside)) {
    env.log('!', "Correction request cannot be deleted, renamed to: " + aside);
    return;
  }
  const std::string dir = std::filesystem::path(path).parent_path().string();
  auto names = RecordedNames(dir);
  names.push_back(Name(path));
  if (WriteRecord(dir, names)) {
    env.log('!', "Correction request cannot be deleted or renamed, recorded as trained: " + path);
  } else {
    env.log(
        '!',
        "Correction request cannot be deleted, renamed or recorded; it will be trained again: " +
            path);
  }
}

// Moves an unreadable request into the subfolder "bad" (or records it), so
// that it is reported once and the requests after it go on.
void SetAsideUnreadable(const std::string& path, const std::string& why, const CorrectionEnv& env) {
  const std::filesystem::path p(path);
  const std::string bad = (p.parent_path() / kBadFolder).string();
  std::error_code ec;
  std::filesystem::create_directories(bad, ec);
  const std::string to = JoinPath(bad, p.filename().string());
  if (MoveFileReplacing(path, to)) {
    env.log('!', why + "; moved to: " + to);
    return;
  }
  auto names = RecordedNames(p.parent_path().string());
  names.push_back(p.filename().string());
  if (WriteRecord(p.parent_path().string(), names)) {
    env.log('!', why + "; cannot be moved, recorded as unreadable");
  } else {
    env.log('!', why + "; cannot be moved or recorded");
  }
}
}  // namespace

LearnOutcome LearnCorrectionLines(std::vector<std::string>& lines, bool to_spam,
                                  const CorrectionEnv& env, const LocalDateTime& today,
                                  bool only_if_wrong) {
  const Settings& s = *env.settings;
  RemoveSubjectTag(lines, s.Subject);
  mime::TmwQuickAndDirtyHashStrings tokens;
  const std::string text = DecodedFilteredText(lines, s, env.decode, tokens);
  env.log('C', "from: " + ReadHeaderFacts(lines, "").from_address);
  TokenizeMessage(text, s, tokens);
  LookupTokens(tokens, *env.words_db, s);

  LearnOutcome o;
  o.tokens = tokens.Count() != 0;
  if (!o.tokens) {
    env.log('C', "Without tokens!");
  } else {
    o.rounds = TrainUntilAgreed(tokens, to_spam, s);
    const RoundsResult& r = o.rounds;
    if (r.rounds > 0) {
      env.log('C', "Rounds: " + std::to_string(r.rounds));
    } else if (only_if_wrong) {
      env.log('C', "Agrees already: not learnt");
      return o;
    } else {
      env.log('C', "Not needed!");
      TrainTokens(tokens, to_spam, std::clamp(s.bayNoSpamBoost, 1, 5), false);
    }
    const std::string stopped = "Stopped after round " + std::to_string(r.rounds) + ": ";
    if (r.unreachable)
      env.log('C', stopped + "baySpamProb " + PercentText(s.baySpamProb) + " cannot be reached");
    if (r.capped) env.log('C', stopped + "no agreement");
  }
  WriteTokenList(*env.words_db, TokenRecords(tokens), today);
  o.learnt = true;
  return o;
}

std::vector<std::string> ListCorrectionFiles(const std::string& dir) {
  std::vector<std::string> out;
  const auto recorded = RecordedNames(dir);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (Lower(p.extension().string()) != ".cnm" || !it->is_regular_file(ec)) continue;
    if (std::find(recorded.begin(), recorded.end(), p.filename().string()) != recorded.end())
      continue;
    out.push_back(p.string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

int RunCorrectionBatch(const std::string& dir, bool to_spam, const CorrectionEnv& env) {
  // Nearly always the mailbox is empty: then no lock is taken. Otherwise the
  // batch lock of the data folder is held from the listing to the last
  // request taken out of the mailbox, so that of two processes only the
  // first trains a request (the second lists it no more).
  if (ListCorrectionFiles(dir).empty()) return 0;
  FileLock batch(JoinPath(env.settings->bayDataDir, kBatchLockFile), kBusyTimeoutMs);
  RetryRecorded(dir);
  const auto files = ListCorrectionFiles(dir);
  if (files.empty()) return 0;
  env.log('C', to_spam ? "corrections to SPAM" : "corrections to NoSPAM");
  std::vector<std::string> trained;
  std::vector<StatEvent> events;
  std::exception_ptr failure;
  int processed = 0;
  WriteGroup transaction(*env.words_db);
  try {
    for (const auto& path : files) {
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) {
        const Trained t = TrainRequestAlone(path, to_spam, env);
        if (!t.read) {
          SetAsideUnreadable(path, t.read_error, env);
        } else {
          trained.push_back(path);
          if (t.counted) events.push_back(to_spam ? kStatMissedSpam : kStatFalsePositive);
        }
      }
      ++processed;
      if (processed > env.settings->bayMaxCorrCnt) break;
    }
  } catch (...) {
    failure = std::current_exception();  // what was done before is kept
  }
  // A COMMIT that fails is rolled back: the requests stay for the next batch.
  transaction.Commit();
  for (const auto& path : trained) Retire(path, env);
  if (!events.empty()) CountEvents(env.settings->bayDataDir, env.version, events);
  if (failure) std::rethrow_exception(failure);
  return processed;
}

}  // namespace chaffguard
