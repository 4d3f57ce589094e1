// corvane.h - tCorvane, the controller of the distribution's mail server.
//
// The mail server knows no Windows service: exe = root + "CorvaneMail\" +
// BinaryNames.Corvane is started as a plain process with its window hidden
// (its quoted path is the whole command line, tried twice when the first
// start fails), stopped by ending the processes of PIDList, and Admin shows
// the server's own top-level window titled "Corvane/32". Its processes are
// those named after the binary whose path lies below the root. Ports:
// Corvane1 to Corvane7. The service commands do nothing. Log tag "corvane".
#pragma once

#include <string>
#include <vector>

#include "core/module.h"

namespace control {

inline constexpr const char kCorvaneWindowTitle[] = "Corvane/32";

class tCorvane : public TModule {
 public:
  explicit tCorvane(const ModuleEnv& env);

  void Start() override;
  void Admin() override;
  void ServiceInstall() override {}
  void ServiceUnInstall() override {}

  std::string ExePath() const override;
  std::string ServiceName() const override { return ""; }

 protected:
  std::vector<int> Ports() const override;
  bool ServicesEnabled() const override { return false; }
  std::string BinaryName() const override;
};

}  // namespace control
