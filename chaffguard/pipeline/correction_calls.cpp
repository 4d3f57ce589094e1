// The correction batches of a DAEMON call: the spam mailbox first (target
// spam), then the good-mail mailbox (target good). An address that names no
// local mailbox is reported at every batch; the requests of a valid mailbox
// are trained by RunCorrectionBatch (bayes/corrections.h), which gets the
// call's settings, databases, host and log through a CorrectionEnv.
#include <string>

#include "bayes/corrections.h"
#include "pipeline/DAEMON.h"

namespace chaffguard {

void TrainCorrectionRequests(DaemonContext& ctx, const std::string& dir, bool to_spam) {
  CorrectionEnv env;
  env.settings = ctx.settings;
  env.words_db = ctx.words_db.get();
  env.list_db = ctx.list_db.get();
  env.is_local = [&ctx](const std::string& a) { return ctx.host->IsLocal(a); };
  env.log = [&ctx](char t, const std::string& m) { ctx.Log(t, m); };
  env.version = VersionText();
  env.decode.image_parser = ctx.settings->ImageParser;
  RunCorrectionBatch(dir, to_spam, env);
}

void RunCorrectionBatches(DaemonContext& ctx) {
  struct Batch {
    const std::string& dir;
    bool to_spam;
    const char* invalid;
  };
  const Batch batches[] = {{ctx.spam_dir, true, "SPAM correction address is invalid!"},
                           {ctx.nospam_dir, false, "NoSPAM correction address is invalid!"}};
  for (const auto& b : batches) {
    if (b.dir.empty()) {
      ctx.Log('?', b.invalid);
      ctx.host->HostLog(hostif::kLogNotice, VersionText() + " - " + b.invalid);
      continue;
    }
    TrainCorrectionRequests(ctx, b.dir, b.to_spam);
  }
}

}  // namespace chaffguard
