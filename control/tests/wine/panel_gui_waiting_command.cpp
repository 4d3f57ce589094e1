// The panel while a command waits for a script that does not end: the
// modeless dialogs and a fault during the wait, and Quit from the tray menu.
#include "panel_gui_steps.h"

#include "gui_dialog_layout.h"
#include "gui_menu.h"

namespace panelgui {

// A command that waits (the Tomcat service script runs the Java stand-in in
// the foreground until the driver ends it) while the user works in the
// modeless dialogs and a fault is raised: Tab and Esc reach the dialogs
// through the wait's message pump; the fault is logged and the wait goes on,
// so when the script ends the command finishes (its last line logged) and
// the status timer it stopped for the wait runs again (an outside start of
// the mail server turns its row green). Needs OSTREL_CONTROL_FAULT_TEST.
void WaitingCommandSteps(Panel& p, const Distribution& d) {
  const std::wstring script = d.root + L"catalina_service.bat";
  const std::string old_script = ReadBytes(script);
  WriteBytes(script, "@echo off\r\n\"%~dp0jre\\bin\\java.exe\" run\r\nexit /b 0\r\n");
  const std::wstring java = d.root + L"jre\\bin\\java.exe";
  const std::size_t mark = p.LogLines().size();
  ClickAsync(p.RowCtl(4, ui::kPartService));
  AnswerConfirm(p.Id(), "Install the Tomcat service?", IDYES);
  Check(WaitUntil([&] { return ProcessesOf(java).size() == 1; }, kWaitMs),
        "wait: the service script runs and waits");

  // The modeless dialogs during the wait: Tab moves on from a clicked field
  // (settings dialog), Esc closes each.
  const struct {
    int button;
    const char* cls;
    int field;
    bool tab;
    const char* what;
  } dialogs[] = {{ui::kConfigButton, "TfConfig", ui::kCfgEditor, true, "settings dialog"},
                 {ui::kHelpButton, "TfHelp", ui::kHelpReadMe, false, "help dialog"}};
  for (const auto& dialog : dialogs) {
    const std::string what = std::string("during a wait, ") + dialog.what;
    HWND w = ShowDialogBy(p, dialog.button, dialog.cls);
    Check(w != nullptr, what + ": shown");
    if (!w) continue;
    HWND field = ControlById(w, dialog.field);
    if (dialog.tab) {
      PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      PostMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      Check(WaitUntil([&] { return FocusOf(w) == field; }, kWaitMs),
            what + ": a clicked field has the focus");
      HWND next = GetNextDlgTabItem(w, field, FALSE);
      PostMessageW(field, WM_KEYDOWN, VK_TAB, 0x000F0001);
      PostMessageW(field, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001));
      Check(next != field && WaitUntil([&] { return FocusOf(w) == next; }, kWaitMs),
            what + ": Tab moves the focus to the next field");
    }
    PressEscape(field);
    Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), what + ": Esc closes it");
  }

  PostMessageW(p.Window(), kFaultTest, 2, 0);
  Check(
      WaitUntil(
          [&] { return p.HasMessageStartingWith("EXCEPTION: Access violation at address ", mark); },
          kWaitMs),
      "fault during a wait: logged with EXCEPTION");
  Sleep(1200);  // two rounds of the wait
  Check(ProcessesOf(java).size() == 1 && p.WaitForExit(0) == -1,
        "fault during a wait: the script and the panel go on");
  EndProcessesOf(java);
  Check(p.WaitForMessage("Tomcat: The service could not be (un)installed!", mark),
        "fault during a wait: the command finishes when the script ends (its last line)");
  const std::wstring corvane = d.root + L"CorvaneMail\\corvane.exe";
  Program mail;
  Check(mail.Start(Utf8(corvane), ""), "the mail server stand-in started from outside");
  CheckStatusSoon(p, 3, kLightGreen,
                  "fault during a wait: the status timer runs again (Corvane row light green)");
  EndProcessesOf(corvane);
  CheckStatusSoon(p, 3, GetSysColor(COLOR_BTNFACE),
                  "the mail server ended: its row back to the button face");
  WriteBytes(script, old_script);
}

// Quit from the tray while a command waits for a script that does not end
// (the Tomcat service script runs the stand-in Java server in the
// foreground): the wait ends, the panel exits within seconds, log written.
void QuitDuringWaitRun() {
  Distribution d;
  if (!d.Make(L"ostrel-quitwait-" + std::to_wstring(GetCurrentProcessId()), true)) {
    Check(false, "quit-during-wait root made");
    return;
  }
  WriteBytes(d.root + L"catalina_service.bat", "@echo off\r\n\"%~dp0jre\\bin\\java.exe\" run\r\n");
  const std::wstring java = d.root + L"jre\\bin\\java.exe";
  Panel p;
  Check(p.Start(d), "quit during a wait: panel started");
  if (p.Window()) {
    ClickAsync(p.RowCtl(4, ui::kPartService));
    AnswerConfirm(p.Id(), "Install the Tomcat service?", IDYES);
    Check(WaitUntil([&] { return ProcessesOf(java).size() == 1; }, kWaitMs),
          "the service script runs and waits");
    SendTrayCallback(p.Window(), kTrayCallback, WM_RBUTTONUP);
    HWND menu = WaitForPopupMenu(p.Id(), kWaitMs);
    Check(menu != nullptr, "tray menu during the wait");
    if (menu) ChooseMenuItem(menu, 13);  // Quit
    Check(p.WaitForExit(5000) == 0,
          "Quit during the wait ends the panel within seconds, exit code 0");
    const std::string log = ReadBytes(d.LogFile());
    Check(log.find("Saving the settings and the log\r\n\r\n") != std::string::npos,
          "quit during the wait: log file written to its end");
  }
  EndProcessesOf(java);
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

}  // namespace panelgui
