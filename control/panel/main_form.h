// main_form.h - TfMain, the logic of the control panel's main window.
//
// It owns the module controllers and drives the window through IPanelView;
// the Win32 window forwards its events here.
//   FormCreate(facts)   creation steps 2 to 21 (translation of the window's
//                       own captions is the window's). False when the user
//                       chose to quit at the administrator question (the
//                       application is then ending).
//   UpdateStatusAll()   the status timer: snapshot, then each controller.
//   UpdateNetworking()  the network timer: debug-details line, port table.
//   Quit()              quitting flag, pending messages, EndApplication.
//                       Called while a command waits (its pump delivered
//                       the quit), the end is posted only once the
//                       outermost command has returned: the wait ends at
//                       the flag, and no controller is freed under a call.
//   FormDestroy()       controllers freed, WindowSettings and settings saved,
//                       log view appended to the log file. False when the
//                       log file could not be written. While a command is
//                       running, its controllers are freed when it returns.
//   CloseAllowed()      only during a log-off (WindowsShutdownInProgress).
//   QueryEndSession()   sets WindowsShutdownInProgress and quits.
//   Row commands        ServiceClick, ActionClick, TrayControlClick,
//                       AdminClick, ConfigClick, LogsClick, GeneralClick.
// A file or folder the shell could not open (editor missing) is reported as
// "无法启动 %s: %d - %s" (ltError) with the shell's answer and its text.
//   LogException(message, frames)  module "EXCEPTION", ltError, one line
//                       for the message and one per frame.
// A row without a controller (module disabled or no controller bound in
// modules.cpp) ignores its commands.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base_module.h"
#include "panel/module_menu.h"
#include "panel/modules.h"
#include "panel/panel_view.h"

namespace control {

class IMessageBox;

struct SystemFacts {
  std::string exe_path;      // full path of the program (UTF-8)
  std::string product_name;  // e.g. "Windows 7 Professional"
  std::string service_pack;  // e.g. "Service Pack 1", may be empty
  bool is_64bit = true;
  unsigned major = 6, minor = 1;  // GetVersionEx
  // Text in the system's ANSI code page for the log file (identity natively).
  std::function<std::string(const std::string&)> to_ansi;
};

struct PanelEnv {
  tProcesses& processes;
  tNetstatTable& netstat;
  ServiceQueries& services;
  Launch& launch;
  IPanelView& view;
  IMessageBox& box;
};

inline constexpr char kBuildDate[] = "2013-06-22";
// The shell's open answers a value above 32 on success.
inline constexpr int kShellOpenFailureLimit = 32;

class TfMain {
 public:
  explicit TfMain(const PanelEnv& env);
  ~TfMain();
  TfMain(const TfMain&) = delete;
  TfMain& operator=(const TfMain&) = delete;

  bool FormCreate(const SystemFacts& facts);
  void UpdateStatusAll();
  void UpdateNetworking();
  void Quit();
  bool FormDestroy();
  bool CloseAllowed() const { return WindowsShutdownInProgress; }
  void QueryEndSession();

  void ServiceClick(ModuleId id);
  void ActionClick(ModuleId id);
  void TrayControlClick(ModuleId id);
  void AdminClick(ModuleId id);
  void ConfigClick(ModuleId id);
  void LogsClick(ModuleId id);
  void GeneralClick(const MenuEntry& entry);

  void LogException(const std::string& message, const std::vector<std::string>& frames);
  // The message loop resumed after a fault without unwinding the commands
  // that were running: none is running now; a pending quit goes ahead.
  void CommandsAbandoned();

  tBaseModule* Module(ModuleId id) const { return modules_[Index(id)].get(); }
  const std::string& LogFilePath() const { return log_file_; }

  bool WindowsShutdownInProgress = false;

 private:
  void AddLog(const std::string& text, tLogType type);
  void StartStop(ModuleId id, bool tray);
  void FreeModules();
  // Marks a controller call in progress (a command, a status update: each
  // may wait and pump messages, so they nest); the last one to end carries
  // out a quit or a destruction that arrived meanwhile.
  class CommandScope;
  void CommandsDone();
  void ReportOpenFailure(const std::string& what, int shell_result);

  PanelEnv env_;
  SystemFacts facts_;
  std::string log_file_;
  std::array<std::unique_ptr<tBaseModule>, 5> modules_;
  bool destroyed_ = false;
  int commands_running_ = 0;
  bool end_pending_ = false;
  bool free_pending_ = false;
};

}  // namespace control
