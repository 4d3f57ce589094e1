// Tokenizer plug-ins through the mail server's stand-in: a decode run loads
// the CGP_* libraries that lie beside the server's executable, and their
// tokens are learnt with the message's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bayes/baylearn.h"
#include "bayes/bayscore.h"
#include "bayes/tokenizer_plugins.h"
#include "hostrun.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

namespace fs = std::filesystem;

// The host program and the plug-in it loads, copied into `dir`.
std::string CopyOfHost(const fs::path& dir) {
  const fs::path bin = TBayPlugins::HostDirectory();
  fs::create_directories(dir);
  std::string host;
  for (const char* name :
       {"chaffguard-host", "chaffguard-host.exe", "libchaffguard.so", "chaffguard.dll"}) {
    if (!fs::exists(bin / name)) continue;
    fs::copy_file(bin / name, dir / name);
    if (std::string(name).starts_with("chaffguard-host")) host = (dir / name).string();
  }
  return host;
}

TEST(PluginsThroughHost, PluginsBesideTheServerAddTokensThatAreLearnt) {
  testutil::ScratchDir dir;
  const fs::path server = dir.Path() / "server";
  const std::string host = CopyOfHost(server);
  ASSERT_FALSE(host.empty());
  for (const auto& e :
       fs::directory_iterator(fs::path(TBayPlugins::HostDirectory()) / "test-plugins"))
    if (e.path().stem() == "CGP_t_echo") fs::copy_file(e.path(), server / e.path().filename());
  const fs::path base = dir.Path() / "base";
  fs::create_directories(base / "MAIL/bob");
  testutil::WriteFile((base / "chaffguard.ini").string(), "[chaffguard]\r\nEnabled=1\r\nLogFile=" +
                                                              (base / "cg.log").string() + "\r\n");
  testutil::WriteFile(
      (base / "in.eml").string(),
      "Received: from client (8.8.8.8) by mail\r\nSubject: hello\r\n"
      "Content-Type: multipart/mixed; boundary=E\r\n\r\n"
      "--E\r\nContent-Type: text/plain\r\n\r\nordinary words\r\n"
      "--E\r\nContent-Type: text/x-echo\r\n\r\nechoedtoken,\"echoed pair\"\r\n--E--\r\n");
  const std::vector<std::string> args = {"--base",
                                         base.string(),
                                         "--from",
                                         "eve@ext.org",
                                         "--to",
                                         "bob@localhost",
                                         (base / "in.eml").string()};
  // Once with the plug-in beside the server, once with the server beside the
  // tests, which has none.
  ASSERT_EQ(cg_test::WaitHost(cg_test::StartHost(args, host)), 0);
  {
    auto words = OpenWordsDb(WithTrailingSep(base.string()), true);
    for (const char* token : {"pl*echoedtoken", "pl*echoed pair", "ordinary"}) {
      const auto row = LookupToken(*words, token);
      EXPECT_EQ(row ? row->nospamcount : -1, 1) << token;
    }
  }
  ASSERT_EQ(cg_test::WaitHost(cg_test::StartHost(args)), 0);
  auto words = OpenWordsDb(WithTrailingSep(base.string()), true);
  EXPECT_EQ(LookupToken(*words, "ordinary")->nospamcount, 2);
  EXPECT_EQ(LookupToken(*words, "pl*echoedtoken")->nospamcount, 1);
}

}  // namespace
}  // namespace chaffguard
