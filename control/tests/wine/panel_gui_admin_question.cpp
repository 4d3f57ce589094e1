// The administrator question shown without administrator rights, and the
// main window the panel shows when the user goes on.
#include "panel_gui_steps.h"

namespace panelgui {

// Without administrator rights (the panel's test hook
// OSTREL_CONTROL_TEST_NOT_ADMIN): the question has the program's caption and
// one Yes button; Esc goes on with the five service buttons disabled and the
// other row buttons as before; Yes ends the panel.
void NoAdminRun(const std::string& shots) {
  Distribution d;
  if (!d.Make(L"ostrel-noadmin-" + std::to_wstring(GetCurrentProcessId()), true)) {
    Check(false, "no-admin root made");
    return;
  }
  SetEnvironmentVariableW(L"OSTREL_CONTROL_TEST_NOT_ADMIN", L"1");
  for (const bool yes : {false, true}) {
    const std::string how = yes ? "Yes: " : "Esc: ";
    Program panel;
    Check(panel.Start(Utf8(d.Exe()), ""), how + "panel started");
    HWND question = WaitForWindow(panel.Id(), "TAdminQuestion", "", kWaitMs);
    Check(question != nullptr, how + "the administrator question shows");
    if (!question) continue;
    CheckText(TextUtf8(question), "Ostrels 中文控制面板",
              how + "the question has the program's caption");
    bool asks = false;
    for (const auto& t : StaticTexts(question))
      asks = asks || t == "This program needs administrator rights. Quit now?";
    Check(asks, how + "the question's text");
    int buttons = 0;
    for (HWND c = GetWindow(question, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[32] = {};
      GetClassNameW(c, cls, 32);
      if (lstrcmpiW(cls, L"Button") == 0) ++buttons;
    }
    Check(buttons == 1 && TextOf(GetDlgItem(question, IDYES)) == "Yes",
          how + "a single Yes button");
    if (yes) {
      Click(GetDlgItem(question, IDYES));
      Check(panel.WaitForExit(kWaitMs) == 0, "Yes ends the panel");
      continue;
    }
    SaveShot(question, shots, "panel-admin-question");
    PressEscape(GetDlgItem(question, IDYES));
    HWND window = WaitForWindow(panel.Id(), "TfMain", "", kWaitMs);
    Check(window != nullptr, "Esc: the panel goes on and shows its window");
    if (!window) continue;
    for (int row = 0; row < 5; ++row) {
      const std::string r = "row " + std::to_string(row) + ": ";
      Check(!IsEnabled(ControlById(window, ui::RowControlId(row, ui::kPartService))),
            "Esc: " + r + "service button disabled");
      for (ui::RowPart part : {ui::kPartAction, ui::kPartAdmin, ui::kPartConfig, ui::kPartLogs}) {
        Check(IsEnabled(ControlById(window, ui::RowControlId(row, part))),
              "Esc: " + r + "other buttons enabled");
      }
    }
    SaveShot(window, shots, "panel-no-admin");
    ClickAsync(ControlById(window, ui::kQuitButton));
    Check(panel.WaitForExit(kWaitMs) == 0, "Esc: Quit ends the panel afterwards");
  }
  SetEnvironmentVariableW(L"OSTREL_CONTROL_TEST_NOT_ADMIN", nullptr);
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

}  // namespace panelgui
