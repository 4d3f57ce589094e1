#include "pipeline/origin.h"

#include "interface/hostif.h"
#include "pipeline/addracl.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

OriginResult AnalyseOrigin(const OriginInput& in, const OriginEnv& env) {
  OriginResult r;
  r.sender = in.sender;
  auto debug = [&](const std::string& m) { if (env.debug && env.log) env.log('D', m); };
  r.local_sender = (in.flags & hostif::kFlagLocalSender) != 0;
  if (!r.local_sender && StartsWithNoCase(in.sender, "verp.")) {
    r.local_sender = true;
    debug("origin by VERP");
  }
  if (r.local_sender) {
    r.need_test = false;
    return r;
  }
  if (in.sender.empty()) {
    debug("origin by CorvaneD");
    r.sender = in.headers.return_path;
    if (r.sender.empty()) {
      std::string from = in.headers.from_address;
      size_t sp = from.find(' ');
      r.sender = sp == std::string::npos ? from : from.substr(0, sp);
    }
    r.need_test = true;
    return r;
  }
  const bool pop3_flag = (in.flags & hostif::kFlagPop3Collected) != 0;
  bool found = false;
  const std::vector<std::string> empty;
  const auto& lines = in.lines ? *in.lines : empty;
  for (size_t i = 0; i < lines.size() && !lines[i].empty() && !found;) {
    const std::string line = UnfoldHeader(lines, i);
    if (StartsWithNoCase(line, "X-LISTNAME")) {
      r.local_sender = true;
      r.need_test = false;
      debug("origin by listserver");
      found = true;
    } else if (StartsWithNoCase(line, "RECEIVED")) {
      found = true;
      if (pop3_flag && line.find("POP3D") != std::string::npos) {
        r.need_test = true;
        r.local_sender = false;
        r.pop3 = true;
        debug("origin by CorvaneD");
        break;
      }
      std::string client;
      size_t open = line.find(" (");
      if (open != std::string::npos) {
        size_t close = line.find(") ", open + 2);
        client = close == std::string::npos ? line.substr(open + 2)
                                            : line.substr(open + 2, close - open - 2);
      }
      uint32_t ignored;
      if (ParseDottedQuad(client, &ignored)) {
        debug("IP: " + client);
        const bool match = env.acl_matches && env.acl_matches(client);
        debug(match ? "> Match ACL" : "> Missed ACL");
        r.need_test = !match;
      } else {
        r.need_test = false;
      }
      r.local_sender = !r.need_test;
    }
  }
  if (!found) {
    if (pop3_flag) {
      r.need_test = true;
      r.local_sender = false;
    } else {
      debug("origin by Corvane");
      r.ends_call = true;
      return r;
    }
  }
  if (!r.pop3 && !r.local_sender && env.is_local && env.is_local(r.sender)) {
    for (const auto& rcpt : in.recipients) {
      if (env.is_local(rcpt)) continue;
      r.local_sender = true;
      r.need_test = false;
      if (env.log) env.log('T', "Authorized by SMTP AUTH");
    }
  }
  return r;
}

}  // namespace chaffguard
