// filezilla.h - tFileZilla, the controller of the distribution's FTP server.
//
// Paths: server folder root + "FileZillaFTP\", exe = folder +
// BinaryNames.FileZilla (an existing "FileZilla server.exe" there also counts
// as present), admin exe = root + "filezillaftp\" + BinaryNames.FileZillaAdmin.
// The service name is ServiceNames.FileZilla without white space; the
// display name is the setting as configured. The service is installed by the
// server's own switches: "-servicename NAME" and "-servicedisplayname NAME"
// (opened, not waited for), then "-install auto" elevated; removed by
// "-uninstall". Names reach the server as one argument each (quoted when
// they hold blanks or characters a parser treats specially). Started and
// stopped only as a service; without one both only hint. Ports: FileZilla,
// FileZillaAdmin. Log tag "filezilla".
#pragma once

#include <string>
#include <vector>

#include "core/module.h"

namespace control {

class tFileZilla : public TModule {
 public:
  explicit tFileZilla(const ModuleEnv& env);

  void Admin() override;
  void ServiceInstall() override;
  void ServiceUnInstall() override;

  std::string ExePath() const override;
  std::string ServiceName() const override;
  std::string AdminExePath() const;

 protected:
  std::vector<int> Ports() const override;
  bool ServicesEnabled() const override;
  std::string BinaryName() const override;
  std::string ServicePathHint() const override;
  void StopWithoutService() override;

 private:
  void ReportResult(long long result);
};

}  // namespace control
