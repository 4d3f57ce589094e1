// mysql.h - tMySQL, the controller of the distribution's MySQL server.
//
// Paths: exe = root + "mysql\bin\" + BinaryNames.MySQL, configuration file
// root + "mysql\bin\my.ini". The service name is ServiceNames.MySQL exactly as
// configured (blanks kept) for every use; it is passed to "net" and to the
// server's own "--install NAME --defaults-file=FILE" / "--remove NAME" as one
// quoted argument. Started and stopped only as a service; without one, Start
// refuses with a hint and Stop ends the processes by force. Both start and
// stop retry once. Admin opens the database pages of the web server
// (ServicePorts.Apache). Port: ServicePorts.MySQL. Log tag "mysql".
#pragma once

#include <string>
#include <vector>

#include "core/module.h"

namespace control {

class tMySQL : public TModule {
 public:
  explicit tMySQL(const ModuleEnv& env);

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
};

}  // namespace control
