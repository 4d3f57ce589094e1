// module.h - tModule, the steps the five module controllers share.
//
// The controllers differ mostly in data: their texts, log types, retries and
// a few variants of one algorithm. ModuleProfile holds that data; tModule
// carries out the shared steps from it and asks the derived class, through a
// few hooks, for what only the module knows (paths, ports, service name,
// which processes are its own, what Start and Stop do without a service).
//   CheckIsService()  the service query, its debug lines, and the five error
//                     lines (yellow panel) when the service runs another
//                     program than this distribution's.
//   CheckPorts()      each port of Ports() that another process holds: the
//                     holder's name, paths and service, then whether it is
//                     the module itself (by path or by service), a Java
//                     program (when the profile says so), or a foreign
//                     program (yellow panel and the error lines).
//   Start(), Stop()   "net start|stop NAME" elevated when installed as a
//                     service with services enabled, else the hooks
//                     StartWithoutService/StopWithoutService (by default the
//                     install hint and the forced end of PIDList).
//   UpdateStatus()    the module's processes (IsOwnProcess), the PID and port
//                     labels, the running state with its status-change and
//                     unexpected-stop lines, the row and tray paint, and
//                     auto-start.
// Message ids in a profile pass through _() where they are used.
#pragma once

#include <string>
#include <vector>

#include "core/base_module.h"

namespace control {

struct ProcessEntry;

// How one "net start" or "net stop" is run and reported.
struct NetSteps {
  enum class Retry { kNone, kSilent, kLogged };
  enum class Success { kReturnCode, kFirstAttemptReturnCode, kStarted, kStopped };
  const char* attempt;     // ltDefault, %s = module name
  Retry retry;             // a second attempt after a non-zero result
  const char* retry_line;  // kLogged: logged after the second attempt
  tLogType retry_type;
  bool accept_1077;   // "service already running" is success
  const char* error;  // %d result, %s its system text
  Success success;    // the line after success
};

struct ModuleProfile {
  const char* name;  // ModuleName and the module in texts
  const char* tag;   // log tag
  // CheckIsService
  const char* service_ok;         // status text when installed
  const char* service_missing;    // status text when not
  const char* check_line;         // %s name, %s status
  bool check_line_without_white;  // the name in check_line without white space
  const char* not_installed;      // no configured path
  const char* path_ok;            // the configured path runs this module
  bool path_ok_with_name;         // path_ok takes the module name first
  const char* other_services;     // third line of a wrong service path
  // CheckPorts
  const char* port_header;
  bool has_service;              // own-service line and own-service case
  const char* own_service_port;  // %s name, %d port
  const char* problem_line;      // before the foreign-holder lines; may be null
  bool java_holders;             // a java.exe / javaw.exe holder may be us
  // Start, Stop
  NetSteps start, stop;
  const char* stopping_status;  // GlobalStatus after Stop
  const char* kill_line;        // forced stop, before " NAME (PID: n)"
  // UpdateStatus
  bool count_rule;  // a change of the process count repaints;
                    // green only for 2 (or 1 as a service)
  const char* running_word;
  const char* stopped_word;
  tLogType status_type;
  bool six_unexpected_lines;  // else the one line "%s 已经被意外关闭."
  tLogType autostart_type;
};

class TModule : public tBaseModule {
 public:
  TModule(const ModuleEnv& env, const ModuleProfile& profile);

  void Start() override;
  void Stop() override;
  void UpdateStatus() override;

  void CheckIsService();
  void CheckPorts();

  virtual std::string ExePath() const = 0;
  virtual std::string ServiceName() const = 0;

  std::string OldPIDs;
  std::string OldPorts;
  int OldPIDCount = 0;
  std::string GlobalStatus;

 protected:
  virtual std::vector<int> Ports() const = 0;
  virtual bool ServicesEnabled() const = 0;
  virtual std::string BinaryName() const = 0;
  // The last line of a wrong service path: the command line expected.
  virtual std::string ServicePathHint() const { return ""; }
  virtual void StartWithoutService();
  virtual void StopWithoutService();
  virtual bool IsOwnProcess(const ProcessEntry& e);

  // Yellow panel, the two lines, admin, service and start/stop disabled.
  void ReportMissingExecutable();
  // Ends the processes of PIDList.
  void StopByForce();
  void RunNet(const NetSteps& steps, const char* verb);
  // Opens address in BrowserApp or the default browser and logs it.
  void OpenAddress(const std::string& address);
  void ReportUnexpectedStop();

  const ModuleProfile& profile_;
};

}  // namespace control
