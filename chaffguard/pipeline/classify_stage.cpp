// The classify-and-learn stage of a DAEMON call: decode a copy of the message,
// tokenize it, look the tokens up, settle the verdict with the address lists
// and the rule shortcuts, mark the message, learn from the verdict (outside
// test-only mode) and save it. The steps are declared in classify_steps.h.
#include <string>
#include <vector>

#include "bayes/BayPre.h"
#include "bayes/baylearn.h"
#include "bayes/bayscore.h"
#include "bayes/baytokens.h"
#include "pipeline/DAEMON.h"
#include "pipeline/baymark.h"
#include "pipeline/classify_steps.h"
#include "pipeline/msgsave.h"
#include "platform/clock.h"
#include "storage/bayes4.h"
#include "storage/patterns.h"
#include "storage/stats.h"
#include "text/cgtext.h"

namespace chaffguard {

namespace {

bool Listed(const DaemonContext& ctx, int kind, const std::string& a) {
  return !a.empty() && IsListed(*ctx.list_db, kind, a);
}

// The envelope sender, the Sender and the From address on the list database's
// blacklist ("L" "Is on BL...": not white) or else on its whitelist; never
// white with IgnoreWhite set.
bool OnWhiteListDb(const DaemonContext& ctx) {
  if (ctx.settings->IgnoreWhite) return false;
  const std::string& sender = ctx.sender;
  const HeaderFacts& h = ctx.headers;
  ReadTransaction lists(*ctx.list_db);  // one lock of the file for all look-ups
  if (Listed(ctx, kBlackList, sender) || Listed(ctx, kBlackList, h.sender_address) ||
      Listed(ctx, kBlackList, h.from_address)) {
    ctx.Log('L', "Is on BL...");
    return false;
  }
  return Listed(ctx, kWhiteList, sender) || Listed(ctx, kWhiteList, h.sender_address) ||
         Listed(ctx, kWhiteList, h.from_address);
}

// Whitelisted by the list database (a non-empty sender) or by cgwhite.txt
// ("W" "is on cgwhite.txt").
bool IsWhitelisted(const DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  const std::string& sender = ctx.sender;
  bool white = OnWhiteListDb(ctx);
  if (sender.empty()) white = false;
  if (!white && !sender.empty() && MatchesPatternFile(sender, JoinPath(s.bayDataDir, kWhiteFile))) {
    white = true;
    ctx.Log('W', "is on cgwhite.txt");
  }
  return white;
}

// A whitelisted message: not spam, the whitelist header, counted.
void AcceptWhitelisted(DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  ctx.Log('W', "is on WH...");
  if (!s.WhitelistText.empty()) InsertTopLine(ctx.lines.lines, s.TagName, s.WhitelistText);
  ctx.score = 0;
  ctx.spam = false;
  CountEvents(s.bayDataDir, VersionText(), {kStatWhitelisted, kStatNoSpam});
}

// The first of sender, Sender and From address the host calls faked; "" in
// test-only mode or when none is.
std::string FakedAddress(const DaemonContext& ctx) {
  if (ctx.test_only) return std::string();
  const HeaderFacts& h = ctx.headers;
  for (const std::string* a : {&ctx.sender, &h.sender_address, &h.from_address})
    if (!a->empty() && ctx.host->IsFaked(*a)) return *a;
  return std::string();
}

// Spam for certain: score 1.
void SureSpam(DaemonContext& ctx) {
  ctx.score = 1.0L;
  ctx.spam = true;
}

// A message not whitelisted: the SMTP blacklist, the honeypot or a faked
// sender make it spam, else its score decides; counted outside test-only mode.
void JudgeMessage(DaemonContext& ctx, ClassifyWork& work) {
  const Settings& s = *ctx.settings;
  const std::string version = VersionText();
  const std::string faked = FakedAddress(ctx);
  if (!ctx.test_only && ctx.headers.blocked) {
    ctx.Log('B', "is on SMTP blacklist...");
    CountEvent(s.bayDataDir, version, kStatBlockedSpam);
    if (!s.BlockText.empty()) InsertTopLine(ctx.lines.lines, s.TagName, s.BlockText);
    SureSpam(ctx);
  } else if (!ctx.test_only && ctx.honeypot) {
    ctx.Log('H', "match HoneyPot!");
    SureSpam(ctx);
  } else if (!faked.empty()) {
    ctx.Log('F', "faked sender " + faked);
    SureSpam(ctx);
  } else {
    ctx.score = Classify(work.tokens, s.bayClasifyMaxTokens, &work.debug);
    ctx.spam = IsSpamScore(ctx.score, s);
  }
  if (!ctx.test_only) CountEvent(s.bayDataDir, version, ctx.spam ? kStatSpam : kStatNoSpam);
}

}  // namespace

void AnnounceTestOnly(const DaemonContext& ctx) {
  if (ctx.test_only) ctx.Log('T', "Testing only!");
}

void DecodeCopy(const DaemonContext& ctx, ClassifyWork& work) {
  MimeWalkOptions options;
  options.image_parser = ctx.settings->ImageParser;
  work.decoded = ctx.lines.lines;
  DecodeMessage(work.decoded, work.tokens, options);
}

void TokenizeDecoded(const DaemonContext& ctx, ClassifyWork& work) {
  const Settings& s = *ctx.settings;
  std::string text;
  for (const auto& l : FilterHeaders(work.decoded, s)) (text += l) += "\r\n";
  ctx.Debug("before parse");
  TokenizeMessage(text, s, work.tokens);
  ctx.Debug("before lookup");
}

void LookUpWords(const DaemonContext& ctx, ClassifyWork& work) {
  // A message that will be learnt holds the words database's write lock from
  // its look-up to its write: counts read here are the counts written back.
  if (!ctx.test_only) work.learning.emplace(*ctx.words_db);
  LookupTokens(work.tokens, *ctx.words_db, *ctx.settings);
  ctx.Log(' ', "Tokens: " + std::to_string(work.tokens.Count()));
}

void SettleVerdict(DaemonContext& ctx, ClassifyWork& work) {
  ctx.sender = PlainAddress(ctx.sender);
  if (IsWhitelisted(ctx) && !ctx.test_only && !ctx.headers.blocked && !ctx.honeypot)
    AcceptWhitelisted(ctx);
  else
    JudgeMessage(ctx, work);
}

void InsertDebugLines(DaemonContext& ctx, const ClassifyWork& work) {
  const Settings& s = *ctx.settings;
  if (s.BayDebug && !s.DebugText.empty())
    for (auto it = work.debug.rbegin(); it != work.debug.rend(); ++it)
      InsertTopLine(ctx.lines.lines, s.TagName, s.DebugText + " " + *it);
}

void LogVerdict(const DaemonContext& ctx) {
  ctx.Log(ctx.spam ? 'S' : 'N', (ctx.spam ? "SPAM! " : "noSPAM ") + FormatFixed(ctx.score, 4));
}

void LearnVerdict(const DaemonContext& ctx, ClassifyWork& work) {
  if (!work.learning) return;
  LearnFromVerdict(work.tokens, ctx.spam, *ctx.words_db, *ctx.settings, Now());
  work.learning->Commit();
}

void CountSpamPerRecipient(const DaemonContext& ctx) {
  if (!ctx.spam || !ctx.settings->SpamTrack) return;
  for (const auto& r : ctx.recipients) CountSpamForRecipient(ctx.settings->bayDataDir, r);
}

void MarkMessage(DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  auto& lines = ctx.lines.lines;
  const std::string& tag = s.TagName;
  if (ctx.spam && !s.SpamText.empty()) InsertTopLine(lines, tag, s.SpamText);
  if (!s.ProbText.empty())
    InsertTopLine(lines, tag, s.ProbText + " " + FormatFixed(ctx.score * 100, 1) + "%");
  InsertTopLine(lines, tag,
                "Passed through antiSPAM test by " + VersionText() + " on " + ctx.host_name + " (" +
                    std::to_string(TickMs() - ctx.start_ms) + ")");
  if (ctx.spam) {
    TagSubject(lines, s.Subject);
    RemoveReadReceipts(lines);
  }
}

void SaveMessage(const DaemonContext& ctx) { ReplaceFileLines(ctx.message_path, ctx.lines.lines); }

// bench/chaffguard/phases.cpp times these steps one by one: keep it in step.
void ClassifyAndLearn(DaemonContext& ctx) {
  ClassifyWork work;
  AnnounceTestOnly(ctx);
  DecodeCopy(ctx, work);
  TokenizeDecoded(ctx, work);
  LookUpWords(ctx, work);
  SettleVerdict(ctx, work);
  InsertDebugLines(ctx, work);
  LogVerdict(ctx);
  LearnVerdict(ctx, work);
  CountSpamPerRecipient(ctx);
  MarkMessage(ctx);
  SaveMessage(ctx);
}

}  // namespace chaffguard
