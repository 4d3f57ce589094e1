// tomcat.h - tTomcat, the controller of the distribution's servlet container.
//
// Paths: exe = root + "tomcat\bin\" + BinaryNames.Tomcat, and the scripts
// root + "catalina_start.bat", "catalina_stop.bat", "catalina_service.bat".
// Its processes are recognised by the HTTP port they serve: a process named
// java.exe* or after the binary whose ports include ServicePorts.TomcatHTTP.
// As a service (with services enabled) it is started and stopped with "net";
// otherwise through the scripts, run by the command interpreter chosen anew
// at each use ("c:\Windows\sysnative\cmd.exe" when it exists, else "cmd"):
// installed but with services off, Start runs catalina_start.bat and waits
// for it; not installed, Start only hints; Stop always falls back to
// catalina_stop.bat. The service is installed and removed by
// "catalina_service.bat install|remove NAME" with the name as configured.
// The interpreter's line is built by InterpreterParams; a root or name that
// no quoting keeps inert in that line or in the batch file (see
// SafeForInterpreter) is refused with an error line and nothing is run.
// GlobalStatus is "running" after creation, so only a stop after a first
// Start counts as unexpected. Ports: Tomcat (shutdown), TomcatHTTP,
// TomcatAJP; a Java program holding one of them is reported, not blamed.
// Log tag "Tomcat".
#pragma once

#include <string>
#include <vector>

#include "core/module.h"

namespace control {

inline constexpr const char kSysnativeInterpreter[] = "c:\\Windows\\sysnative\\cmd.exe";
inline constexpr const char kJavaDownloadPage[] = "https://jdk.java.net/";

class tTomcat : public TModule {
 public:
  explicit tTomcat(const ModuleEnv& env);

  void Admin() override;
  void ServiceInstall() override;
  void ServiceUnInstall() override;

  std::string ExePath() const override;
  std::string ServiceName() const override;
  std::string AdminAddress() const;
  static std::string Interpreter();

 protected:
  std::vector<int> Ports() const override;
  bool ServicesEnabled() const override;
  std::string BinaryName() const override;
  std::string ServicePathHint() const override;
  void StartWithoutService() override;
  void StopWithoutService() override;
  bool IsOwnProcess(const ProcessEntry& e) override;

 private:
  // The interpreter's parameters for script with args, or "" (after the
  // refusal line) when the root or args cannot be passed safely.
  std::string ScriptParams(const char* script, const std::string& args);
  void ReportScriptFailure(long long result, const char* hint);
};

}  // namespace control
