#include "pipeline/DAEMON.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bayes/saveutil.h"
#include "dialog/configure.h"
#include "pipeline/addracl.h"
#include "pipeline/outbound.h"
#include "platform/clock.h"
#include "storage/bayes4.h"
#include "storage/dbclean.h"
#include "storage/patterns.h"
#include "storage/pluglog.h"
#include "storage/stats.h"
#include "text/cgtext.h"

namespace chaffguard {

namespace {
// Module-wide and kept between calls: the version text and the settings.
std::string g_version = "Chaffguard x.x.x";
Settings g_settings;
// A host that never ends its recipient list must not hang the server.
constexpr int kMaxRecipients = 100000;

std::string InstanceName(const char* param) {
  std::string p = HostString(param, 256);
  return p.empty() ? std::string(kDefaultInstance) : p;
}

bool DirectoryExists(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && std::filesystem::is_directory(dir, ec);
}

// Logs "Done. (<ms>)" when the call ends, whatever the path.
class DoneLine {
 public:
  DoneLine(const DaemonContext& ctx, uint64_t start) : ctx_(ctx), start_(start) {}
  ~DoneLine() {
    try {
      ctx_.Log('_', "Done. (" + std::to_string(TickMs() - start_) + ")");
    } catch (...) {
    }
  }

 private:
  const DaemonContext& ctx_;
  uint64_t start_;
};

// The call's log as a log function for the modules that take one.
LogFn LogTo(const DaemonContext& ctx) {
  return [&ctx](char type, const std::string& message) { ctx.Log(type, message); };
}

// Whether the host calls an address local, as a function.
std::function<bool(const std::string&)> IsLocalTo(const DaemonContext& ctx) {
  return [&ctx](const std::string& address) { return ctx.host->IsLocal(address); };
}

// One recipient in plain lower-case form: a honeypot address sets
// ctx.honeypot, "+spamtest" ctx.test_only; the spam or nospam mailbox makes
// the call a correction (by password when it holds "+" + password) and is not
// kept; any other goes to ctx.recipients.
void NoteRecipient(DaemonContext& ctx, const std::string& rcpt,
                   const std::vector<std::string>& honeypots, const std::string& password) {
  for (const auto& h : honeypots)
    if (!rcpt.empty() && rcpt == h) ctx.honeypot = true;
  if (rcpt.find("+spamtest") != std::string::npos) ctx.test_only = true;
  const std::string box = ctx.host->MailboxOf(rcpt);
  if (!box.empty() && (box == ctx.spam_dir || box == ctx.nospam_dir)) {
    ctx.correction = true;
    ctx.correction_dir = WithTrailingSep(box);
    if (!password.empty() && rcpt.find("+" + password) != std::string::npos)
      ctx.correction_by_password = true;
    return;
  }
  ctx.recipients.push_back(rcpt);
}

// The job's recipients, up to the first empty one (at most kMaxRecipients).
void ReadRecipients(DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  const std::vector<std::string> honeypots = SplitCommaText(Lower(s.HoneyPot));
  const std::string password = Lower(s.Password);
  for (int n = 0; n < kMaxRecipients; ++n) {
    const std::string raw = ctx.host->NextJobRecipient(ctx.job);
    if (raw.empty()) break;
    NoteRecipient(ctx, Lower(PlainAddress(raw)), honeypots, password);
  }
}

// The message's lines and its header facts.
void LoadMessage(DaemonContext& ctx) {
  ctx.lines.LoadFromFile(ctx.message_path);
  ctx.headers = ReadHeaderFacts(ctx.lines.lines, ctx.settings->BlockTag);
}

// A message the virus scanner marked: counted, "V" "Killed by Pestgate!" with
// LogPestGate; the call ends.
bool EndsOnVirusMarker(const DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  if (!HasVirusMarker(ctx.lines.lines, s.VirusTag)) return false;
  CountEvent(s.bayDataDir, g_version, kStatVirus);
  if (s.LogPestGate) ctx.Log('V', "Killed by Pestgate!");
  return true;
}

// What the origin rules read of the call: flags, envelope, lines, header facts.
OriginInput OriginInputOf(const DaemonContext& ctx) {
  OriginInput in;
  in.flags = ctx.flags;
  in.sender = ctx.sender;
  in.recipients = ctx.recipients;
  in.lines = &ctx.lines.lines;
  in.headers = ctx.headers;
  return in;
}

// What the origin rules ask of the host and the settings: locality, the ACL,
// the call's log.
OriginEnv OriginEnvOf(const DaemonContext& ctx) {
  const Settings* s = ctx.settings;
  OriginEnv env;
  env.debug = s->Debug;
  env.log = LogTo(ctx);
  env.is_local = IsLocalTo(ctx);
  env.acl_matches = [s](const std::string& ip) {
    return AclMatches(ip, s->LocalIP, s->DynamicHost, ResolveIPv4);
  };
  return env;
}

// Where the message comes from, into the call's state.
void ApplyOrigin(DaemonContext& ctx, const OriginResult& origin) {
  ctx.local_sender = origin.local_sender;
  ctx.need_test = origin.need_test;
  ctx.pop3 = origin.pop3;
  ctx.sender = origin.sender;
}

// Local mail between local mailboxes needs nothing.
bool NeedsNothingForLocalMail(const DaemonContext& ctx) {
  if (!ctx.local_sender || ctx.need_test || ctx.correction) return false;
  bool all_local = true;
  for (const auto& r : ctx.recipients) all_local = all_local && ctx.host->IsLocal(r);
  return all_local;
}

// "from: <sender> to: <recipient>..." and, with Debug, what the call is.
void LogCall(const DaemonContext& ctx) {
  std::string line = "from: " + ctx.sender;
  for (const auto& r : ctx.recipients) line += " to: " + r;
  ctx.Log(' ', line);
  ctx.Debug(ctx.local_sender ? "> Local sender" : "> Internet sender");
  ctx.Debug(ctx.need_test ? "> Need to test" : "> for Whitelist");
  if (ctx.test_only) ctx.Debug("> SpamTest detected!");
}

// Saves a correction request in the correction mailbox's folder; false (an
// error line and a host-log entry) when it cannot be saved.
bool SaveCorrectionRequest(const DaemonContext& ctx) {
  if (ctx.correction_by_password) ctx.Log('P', "Correction enabled by password");
  const std::string path = StoreCorrectionRequest(ctx.correction_dir, ctx.lines.lines);
  if (path.empty()) {
    // Not taken over: the server delivers the message into the
    // correction mailbox as it would without the plug-in, where it
    // waits for the administrator instead of being dropped as handled.
    const std::string msg = "Correction request cannot be saved in " + ctx.correction_dir;
    ctx.Log('!', msg);
    ctx.host->HostLog(hostif::kLogNotice, g_version + " - ERROR: " + msg);
    return false;
  }
  ctx.Log('_', "Correction request saved as: " + path);
  return true;
}

// A correction from outside without the password: logged and reported.
void RefuseForeignCorrection(const DaemonContext& ctx) {
  const std::string msg = "Correction from non-local sender!";
  ctx.Log('E', msg);
  ctx.host->HostLog(hostif::kLogForeignCorrection, g_version + " - " + msg + " " + ctx.sender);
}

// A message to a correction mailbox: DAEMON's answer (0 when a request that
// should be saved could not be).
short HandleCorrection(const DaemonContext& ctx) {
  if (ctx.local_sender || ctx.correction_by_password) return SaveCorrectionRequest(ctx) ? 1 : 0;
  RefuseForeignCorrection(ctx);
  return 1;
}

// A local sender's external recipients become whitelisted (not when testing
// only or with IgnoreWhite).
void LearnOutboundIfLocal(const DaemonContext& ctx) {
  const Settings& s = *ctx.settings;
  if (!ctx.test_only && !s.IgnoreWhite && ctx.local_sender)
    LearnOutbound(ctx.sender, ctx.recipients, *ctx.list_db, s.bayDataDir, IsLocalTo(ctx),
                  LogTo(ctx));
}

bool NeedsNoTest(const DaemonContext& ctx) { return !ctx.need_test && !ctx.test_only; }

// A single recipient listed in cgexclde.txt: "I" "Receiver excluded".
bool ReceiverExcluded(const DaemonContext& ctx) {
  if (ctx.recipients.size() != 1 ||
      !MatchesPatternFile(ctx.recipients[0], JoinPath(ctx.settings->bayDataDir, kExcludeFile)))
    return false;
  ctx.Log('I', "Receiver excluded");
  return true;
}

// The correction batches; a failure is logged and reported to the host, and
// the call goes on.
void RunCorrectionsOrReport(DaemonContext& ctx) {
  try {
    RunCorrectionBatches(ctx);
  } catch (const std::exception& e) {
    ctx.Log('!', std::string("Correction: ") + e.what());
    ctx.host->HostLog(hostif::kLogNotice, g_version + " - Correction CRASH: " + e.what());
  }
}

// Steps 9 to 21 of one call; the caller handles exceptions and ReleaseJob.
short Process(DaemonContext& ctx, uint64_t start) {
  const Settings& s = *ctx.settings;
  ReadRecipients(ctx);
  LoadMessage(ctx);
  if (EndsOnVirusMarker(ctx)) return 0;
  const OriginResult origin = AnalyseOrigin(OriginInputOf(ctx), OriginEnvOf(ctx));
  if (origin.ends_call) return 0;
  ApplyOrigin(ctx, origin);
  if (NeedsNothingForLocalMail(ctx)) return 0;
  LogCall(ctx);
  if (ctx.correction) return HandleCorrection(ctx);

  PeriodCheck(s.bayDataDir, g_version, s.StatRate, s.bayForcedWrites);
  ctx.list_db = OpenListDb(s.bayDataDir, s.bayForcedWrites);
  DoneLine done(ctx, start);
  LearnOutboundIfLocal(ctx);
  if (NeedsNoTest(ctx) || ReceiverExcluded(ctx)) return 0;

  ctx.words_db = OpenWordsDb(s.bayDataDir, s.bayForcedWrites);
  RunCorrectionsOrReport(ctx);
  CleanDatabasesIfDue(s, *ctx.words_db, *ctx.list_db, LogTo(ctx));
  ClassifyAndLearn(ctx);
  return 0;
}

void ReportError(const DaemonContext& ctx, const std::string& message) {
  try {
    ctx.Log('!', message);
    ctx.host->HostLog(hostif::kLogNotice, g_version + " - ERROR: " + message);
  } catch (...) {
  }
}

short Daemon(void* job, const void* block, const char* param) {
  HostApi host;
  if (!host.Copy(block) || !host.InterfaceOk()) return 0;
  const uint64_t start = TickMs();
  const std::string instance = InstanceName(param);
  const std::string base = host.QueryHostValue(hostif::kValueBaseDir);
  LoadSettings(g_settings, base, instance, host.QueryHostValue(hostif::kValueQueueDir),
               !host.JobFileInterface());
  if (g_settings.Queue.empty()) g_settings.Queue = g_settings.default_queue;
  if (!g_settings.Enabled) return 0;

  DaemonContext ctx;
  ctx.host = &host;
  ctx.settings = &g_settings;
  ctx.job = job;
  ctx.start_ms = start;
  ctx.host_name = host.QueryHostValue(hostif::kValueHostName);
  if (ctx.host_name.empty()) ctx.host_name = "-unknown-";
  const JobInfo info = host.ReadJobInfo(job);
  ctx.flags = info.flags;
  ctx.sender = info.sender;
  ctx.job_id = info.job_id;

  if (ctx.flags & hostif::kFlagNoFilter) {
    ctx.Debug("JF_NOFILTER");
    return 0;
  }
  if (!DirectoryExists(g_settings.bayDataDir)) {
    ctx.Log('?', "BayDataDir invalid!");
    return 0;
  }
  if (host.JobFileInterface()) {
    ctx.message_path = host.JobFilePath(job);
    ctx.Debug("Corvane version >= 4.1");
  } else {
    ctx.message_path = JoinPath(g_settings.Queue, ctx.job_id + ".QDF");
  }
  ctx.Debug("jobfile: " + ctx.message_path);

  short result = 0;
  try {
    ctx.spam_dir = host.MailboxOf(g_settings.SpamAddr);
    ctx.nospam_dir = host.MailboxOf(g_settings.NoSpamAddr);
    ctx.Debug("spamdir: " + ctx.spam_dir);
    ctx.Debug("nospamdir: " + ctx.nospam_dir);
    CreateDatabases(g_settings.bayDataDir);
  } catch (const std::exception& e) {
    ReportError(ctx, e.what());
    return 0;
  }

  try {
    result = Process(ctx, start);
  } catch (const std::exception& e) {
    ReportError(ctx, e.what());
    result = 0;
  } catch (...) {
    ReportError(ctx, "Unknown exception");
    result = 0;
  }
  // Close the databases before the job goes back to the host.
  ctx.words_db.reset();
  ctx.list_db.reset();
  if (host.JobFileInterface()) host.ReleaseJob(job);
  return result;
}
}  // namespace

void DaemonContext::Log(char type, const std::string& message) const {
  WriteLog(settings->LogFile, type, job_id, message);
}

void DaemonContext::Debug(const std::string& message) const {
  if (settings->Debug) Log('D', message);
}

const std::string& VersionText() { return g_version; }

short RunDaemon(void* job, const void* block, const char* param) noexcept {
  try {
    return Daemon(job, block, param);
  } catch (...) {
    return 0;
  }
}

short RunStartup(const void* block) noexcept {
  try {
    g_version = "Chaffguard " + PluginFileVersion();
    if (block) {
      auto log = hostif::LoadFn<hostif::HostLogFn>(static_cast<const unsigned char*>(block),
                                                   hostif::kHostLog);
      if (log) log(0, hostif::kLogNotice, (g_version + " started").c_str());
    }
  } catch (...) {
  }
  return 1;
}

short RunConfigure(const void* block, const char* param) noexcept {
  try {
    HostApi host;
    if (!host.Copy(block) || !host.InterfaceOk()) return 1;
    const std::string instance = InstanceName(param);
    const std::string base = host.QueryHostValue(hostif::kValueBaseDir);
    LoadSettings(g_settings, base, instance, host.QueryHostValue(hostif::kValueQueueDir),
                 !host.JobFileInterface());
    ConfigureSettings(g_settings, base, instance, PluginFileVersion(), host.JobFileInterface(),
                      host.QueryHostValue(hostif::kValueOwnerWindow));
  } catch (...) {
  }
  return 1;
}

}  // namespace chaffguard
