// apache.h - tApache, the controller of the distribution's Apache web server.
//
// Paths: exe = root + "apache\bin\" + BinaryNames.Apache; the service name is
// ServiceNames.Apache without white space. Apache is started and stopped only
// as a service, through "net start|stop NAME" run elevated; without a service
// Start refuses with a hint and Stop ends the listed processes by force. The
// service is installed and removed by the server's own "-k install|uninstall
// -n NAME". The name is always passed as one quoted command-line argument
// (quotes and trailing backslashes escaped), so no name can add arguments or
// commands. Ports: Apache, then ApacheSSL. A change of the process count
// repaints the row (green for two processes, or one as a service). Log tag
// "Apache"; all texts are translated message ids.
#pragma once

#include <string>
#include <vector>

#include "core/module.h"

namespace control {

class tApache : public TModule {
 public:
  explicit tApache(const ModuleEnv& env);

  void Admin() override;
  void ServiceInstall() override;
  void ServiceUnInstall() override;

  std::string ExePath() const override;
  std::string ServiceName() const override;
  std::string AdminAddress() const;

 protected:
  std::vector<int> Ports() const override;
  bool ServicesEnabled() const override;
  std::string BinaryName() const override;
  std::string ServicePathHint() const override;

 private:
  void RunInstaller(const std::string& verb_args, bool install);
};

}  // namespace control
