#include "pipeline/origin.h"

#include <optional>

#include "interface/hostif.h"
#include "pipeline/addracl.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {

void Debug(const OriginEnv& env, const std::string& message) {
  if (env.debug && env.log) env.log('D', message);
}

bool Pop3Collected(const OriginInput& in) { return (in.flags & hostif::kFlagPop3Collected) != 0; }

// Flag bit 11, or a "verp." sender (debug "origin by VERP").
bool SentByLocalSender(const OriginInput& in, const OriginEnv& env) {
  if (in.flags & hostif::kFlagLocalSender) return true;
  if (!StartsWithNoCase(in.sender, "verp.")) return false;
  Debug(env, "origin by VERP");
  return true;
}

// A local sender: nothing to test.
OriginResult LocalSenderOrigin(const OriginInput& in) {
  OriginResult r;
  r.sender = in.sender;
  r.local_sender = true;
  r.need_test = false;
  return r;
}

// An empty envelope sender: the Return-Path or else the From address up to
// its first space stands for it; to be tested.
OriginResult EmptySenderOrigin(const OriginInput& in, const OriginEnv& env) {
  Debug(env, "origin by CorvaneD");
  OriginResult r;
  r.sender = in.headers.return_path;
  if (r.sender.empty()) {
    std::string from = in.headers.from_address;
    size_t sp = from.find(' ');
    r.sender = sp == std::string::npos ? from : from.substr(0, sp);
  }
  r.need_test = true;
  return r;
}

// The first X-LISTNAME or Received header, unfolded; none in the header.
std::optional<std::string> FirstOriginHeader(const OriginInput& in) {
  const std::vector<std::string> empty;
  const auto& lines = in.lines ? *in.lines : empty;
  for (size_t i = 0; i < lines.size() && !lines[i].empty();) {
    std::string line = UnfoldHeader(lines, i);
    if (StartsWithNoCase(line, "X-LISTNAME") || StartsWithNoCase(line, "RECEIVED")) return line;
  }
  return std::nullopt;
}

// Mail the server generated itself (debug "origin by Corvane"): the call ends.
OriginResult ServerOrigin(const OriginInput& in, const OriginEnv& env) {
  Debug(env, "origin by Corvane");
  OriginResult r;
  r.sender = in.sender;
  r.ends_call = true;
  return r;
}

// Mail of a mailing list server (debug "origin by listserver"): local, nothing
// to test.
void ApplyListServer(const OriginEnv& env, OriginResult& r) {
  r.local_sender = true;
  r.need_test = false;
  Debug(env, "origin by listserver");
}

// Collected by POP3 (debug "origin by CorvaneD"): to be tested.
void ApplyPop3(const OriginEnv& env, OriginResult& r) {
  r.need_test = true;
  r.local_sender = false;
  r.pop3 = true;
  Debug(env, "origin by CorvaneD");
}

// The client part of a Received line: what stands between " (" and the next
// ") ", or to the end.
std::string ReceivedClient(const std::string& line) {
  size_t open = line.find(" (");
  if (open == std::string::npos) return std::string();
  size_t close = line.find(") ", open + 2);
  return close == std::string::npos ? line.substr(open + 2)
                                    : line.substr(open + 2, close - open - 2);
}

// A client address outside the ACL is to be tested (debug "IP: ", "> Match
// ACL" / "> Missed ACL"); a client that is no address is not. Not tested
// means local.
void ApplyClientAcl(const std::string& line, const OriginEnv& env, OriginResult& r) {
  const std::string client = ReceivedClient(line);
  uint32_t ignored;
  if (ParseDottedQuad(client, &ignored)) {
    Debug(env, "IP: " + client);
    const bool match = env.acl_matches && env.acl_matches(client);
    Debug(env, match ? "> Match ACL" : "> Missed ACL");
    r.need_test = !match;
  } else {
    r.need_test = false;
  }
  r.local_sender = !r.need_test;
}

void ApplyReceived(const std::string& line, const OriginInput& in, const OriginEnv& env,
                   OriginResult& r) {
  if (Pop3Collected(in) && line.find("POP3D") != std::string::npos)
    ApplyPop3(env, r);
  else
    ApplyClientAcl(line, env, r);
}

// A local sender writing to outside recipients sent through SMTP AUTH: local,
// nothing to test ("T" "Authorized by SMTP AUTH" per outside recipient).
void ApplySmtpAuth(const OriginInput& in, const OriginEnv& env, OriginResult& r) {
  if (r.pop3 || r.local_sender || !env.is_local || !env.is_local(r.sender)) return;
  for (const auto& rcpt : in.recipients) {
    if (env.is_local(rcpt)) continue;
    r.local_sender = true;
    r.need_test = false;
    if (env.log) env.log('T', "Authorized by SMTP AUTH");
  }
}

}  // namespace

OriginResult AnalyseOrigin(const OriginInput& in, const OriginEnv& env) {
  if (SentByLocalSender(in, env)) return LocalSenderOrigin(in);
  if (in.sender.empty()) return EmptySenderOrigin(in, env);
  const std::optional<std::string> header = FirstOriginHeader(in);
  if (!header && !Pop3Collected(in)) return ServerOrigin(in, env);

  OriginResult r;
  r.sender = in.sender;
  if (!header)
    r.need_test = true;  // collected by POP3 without a Received line
  else if (StartsWithNoCase(*header, "X-LISTNAME"))
    ApplyListServer(env, r);
  else
    ApplyReceived(*header, in, env, r);
  ApplySmtpAuth(in, env, r);
  return r;
}

}  // namespace chaffguard
