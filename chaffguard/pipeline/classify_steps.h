// The steps of the classify-and-learn stage (ClassifyAndLearn in DAEMON.h),
// offered one by one so that a caller can run or time them singly (the
// stage-timing bench does). ClassifyAndLearn is exactly these steps in this
// order on one ClassifyWork:
//
//   AnnounceTestOnly(ctx)      test-only mode: logs "T" "Testing only!"
//   DecodeCopy(ctx, work)      decodes a copy of the message lines into
//                              work.decoded; binary parts may add tokens
//   TokenizeDecoded(ctx, work) keeps the headers FilterHeaders keeps, debug
//                              "before parse", tokenizes, debug "before lookup"
//   LookUpWords(ctx, work)     unless test-only takes the words database's write
//                              lock (work.learning: counts read here are the
//                              counts written back), looks the tokens up, logs
//                              "Tokens: <n>"
//   SettleVerdict(ctx, work)   the sender in plain form; the address lists
//                              (black "L", white) and cgwhite.txt ("W"); a
//                              whitelisted message ("W" "is on WH...") is not
//                              spam, else the SMTP blacklist ("B"), honeypot
//                              ("H"), faked sender ("F") or the score decide;
//                              sets ctx.score and ctx.spam, counts the event
//                              (not in test-only mode) and keeps the score's
//                              per-token lines in work.debug
//   InsertDebugLines(ctx, work) the per-token lines as headers (BayDebug and a
//                              DebugText set)
//   LogVerdict(ctx)            "S" "SPAM! <score>" or "N" "noSPAM <score>"
//   LearnVerdict(ctx, work)    unless test-only: learns the tokens as the
//                              verdict says and commits (releases the lock)
//   CountSpamPerRecipient(ctx) spam with SpamTrack on: each recipient's count
//   MarkMessage(ctx)           the spam text, probability and "Passed through"
//                              headers; spam: the subject tag, read receipts
//                              removed
//   SaveMessage(ctx)           writes the marked lines over the message file
//
// Steps run in this order, each once, on one ClassifyWork; ctx is the call's
// context with both databases open (DAEMON.h). Database errors are
// ESQLiteException; when a step throws, destroying the work rolls back what
// LookUpWords began.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bayes/baylearn.h"
#include "mime/mwQuickAndDirtyHashStrings.h"
#include "pipeline/DAEMON.h"

namespace chaffguard {

// What the steps of one classify-and-learn stage hand on to each other.
struct ClassifyWork {
  std::vector<std::string> decoded;          // DecodeCopy's decoded copy of the message
  mime::TmwQuickAndDirtyHashStrings tokens;  // the message's tokens with their counts
  std::optional<WriteGroup> learning;        // the write lock from look-up to learning
  std::vector<std::string> debug;            // the score's per-token lines
};

void AnnounceTestOnly(const DaemonContext& ctx);
void DecodeCopy(const DaemonContext& ctx, ClassifyWork& work);
void TokenizeDecoded(const DaemonContext& ctx, ClassifyWork& work);
void LookUpWords(const DaemonContext& ctx, ClassifyWork& work);
void SettleVerdict(DaemonContext& ctx, ClassifyWork& work);
void InsertDebugLines(DaemonContext& ctx, const ClassifyWork& work);
void LogVerdict(const DaemonContext& ctx);
void LearnVerdict(const DaemonContext& ctx, ClassifyWork& work);
void CountSpamPerRecipient(const DaemonContext& ctx);
void MarkMessage(DaemonContext& ctx);
void SaveMessage(const DaemonContext& ctx);

}  // namespace chaffguard
