// The help dialog, opened from the main window.
#include "panel_gui_steps.h"

namespace panelgui {

// The help dialog: its place, texts and links; the read-me missing from the
// panel's current folder.
void HelpSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  const POINT origin = TopLeft(p.Window());
  HWND w = ShowDialogBy(p, ui::kHelpButton, "TfHelp");
  Check(w != nullptr, "Help shows the help dialog");
  if (!w) return;
  CheckDialog(w, "help dialog", "Help", 422, 225, &origin);
  Check(IsEnabled(p.Window()), "not modal");
  CheckText(TextOf(ControlById(w, ui::kHelpEngLink)), "https://www.ostrels.org/tutorial/",
            "tutorial link");
  CheckText(TextOf(ControlById(w, ui::kHelpGerLink)), "https://www.ostrels.org/support/",
            "support link");
  SaveShot(w, shots, "panel-help");
  // BrowserApp is the stand-in editor (saved above): it gets the address.
  DeleteFileW(d.EditorArgs().c_str());
  HWND link = ControlById(w, ui::kHelpGerLink);
  PostMessageW(w, WM_COMMAND, MAKEWPARAM(ui::kHelpGerLink, STN_CLICKED),
               reinterpret_cast<LPARAM>(link));
  Check(WaitUntil(
            [&] { return ReadBytes(d.EditorArgs()).find("https://www.ostrels.org/support/") == 0; },
            kWaitMs),
        "the support link opens its address with BrowserApp");
  ClickAsync(ControlById(w, ui::kHelpReadMe));
  CheckText(AnswerBox(p.Id(), "ostrel-control"), "readme_en.txt 文件不存在!",
            "说明 without readme_en.txt in the current folder: the message");
  PressEscape(ControlById(w, ui::kHelpReadMe));
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "Esc closes the help dialog");
}

}  // namespace panelgui
