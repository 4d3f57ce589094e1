// ostrel-control: the control panel. Start-up as the settings store has it
// (settings beside the program, language "en", catalogue below
// <program folder>\locale), then the main window and its message loop.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "common/text_encoding.h"
#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/services.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"
#include "platform/platform_win32.h"
#include "ui/fault_log.h"
#include "ui/main_window.h"
#include "ui/pixel_dialog.h"
#include "ui/system_facts.h"

namespace {

using namespace control;

// The message loop. A structured exception raised while a message is being
// dispatched resumes the loop at its recovery point, unless a wait's pump
// nested in that dispatch is nearer (fault_log.h): then the wait goes on.
int RunLoop(ui::MainWindow& window) {
  ui::RecoveryPoint point;
  for (;;) {
    OSTREL_MARK_RECOVERY(point);
    ui::SetDispatching(false);
    if (auto fault = ui::TakeFault()) window.RecoveredFault(fault->message, fault->frames);
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) return static_cast<int>(msg.wParam);
    ui::SetDispatching(true);
    ui::DispatchOne(msg);
    ui::SetDispatching(false);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);

  const std::string exe = ui::ProgramPath();
  const std::string folder = exe.substr(0, exe.find_last_of('\\') + 1);
  const std::string locale = folder + "locale";
  win::WinMessageBox box;
  SetSettingsCodePage({common::AnsiToUtf8, common::Utf8ToAnsiExact});
  StartSettings(exe, locale, box);
  const std::string catalogue =
      locale + "\\" + Config().Language + "\\LC_MESSAGES\\" + kTextDomain + ".mo";

  win::WinProcessList process_list;
  win::WinTcpTable tcp_table;
  win::WinServiceManager service_manager;
  win::WinLauncher launcher;
  // The window tests' way to run as a user without administrator rights
  // (Wine always runs as an administrator).
  if (const char* hook = std::getenv("OSTREL_CONTROL_TEST_NOT_ADMIN");
      hook && std::string(hook) == "1") {
    launcher.PretendNotAdmin();
  }
  tProcesses processes(process_list);
  tNetstatTable netstat(tcp_table, processes);
  ServiceQueries services(service_manager);
  Launch launch(launcher);

  ui::InstallFaultHandler();
  ui::MainWindow window({processes, netstat, services, launch, box});
  const bool created = window.Create(ui::ReadSystemFacts());
  if (!window.Handle()) return 1;
  launcher.SetOwner(window.Handle());
  launcher.SetPump([](void* w) { static_cast<ui::MainWindow*>(w)->ProcessMessages(); }, &window);
  if (created && !FileExists(catalogue)) {
    AddLog("main", Format(_("Translation catalogue not found: %s"), {catalogue}), ltInfo);
  }
  return RunLoop(window);
}
