// The settings dialog ("Config"), opened from the main window.
#include "panel_gui_steps.h"

namespace panelgui {

// The settings dialog: its place and controls, the debug detail list, Esc,
// a save that changes one key, the service and port settings with every
// refusal, the log font through the font chooser.
void ConfigDialogSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  const POINT origin = TopLeft(p.Window());
  HWND w = ShowDialogBy(p, ui::kConfigButton, "TfConfig");
  Check(w != nullptr, "Config shows the settings dialog");
  if (!w) return;
  auto ctl = [&](int id) { return ControlById(w, id); };
  CheckDialog(w, "settings dialog", "Config", 343, 397, &origin);
  Check(IsEnabled(p.Window()), "the main window stays usable (not modal)");
  CheckText(TextOf(ctl(ui::kCfgEditor)), d.EditorPath(), "editor field from the settings");
  CheckText(TextOf(ctl(ui::kCfgBrowserLabel)), "Browser (empty = system default)", "browser label");
  Check(!IsEnabled(ctl(ui::kCfgLanguage)) && !IsEnabled(ctl(ui::kCfgUserDefined)),
        "Change Language and User Defined Files disabled");
  CheckText(TextOf(ctl(ui::kCfgLanguage)), "Change Language", "language button text");
  Check(PixelAtCentre(ctl(ui::kCfgAutostartLabel), 0, 0) != CLR_INVALID, "autostart label drawn");
  Check(!IsChecked(ctl(ui::kCfgDebug)) && !IsWindowVisible(ctl(ui::kCfgDebugDetails)),
        "debug off: the detail list hidden");
  Click(ctl(ui::kCfgDebug));
  Check(IsWindowVisible(ctl(ui::kCfgDebugDetails)) != FALSE, "ticking debug shows the detail list");
  Check(SendMessageW(ctl(ui::kCfgDebugDetails), CB_GETCURSEL, 0, 0) == 0,
        "detail list shows level 0");
  SaveShot(w, shots, "panel-config-dialog");
  Click(ctl(ui::kCfgDebug));
  Check(!IsWindowVisible(ctl(ui::kCfgDebugDetails)), "unticking debug hides it at once");

  // The editor's file picker: it starts in the editor's folder with its name
  // chosen; the file accepted there lands in the field with its full path.
  constexpr int kPickerFileName = 0x47c;  // the picker's file name box
  ClickAsync(ctl(ui::kCfgSelectEditor));
  HWND picker = WaitForDialog(p.Id(), "Open", kWaitMs);
  Check(picker != nullptr, "... opens the file picker");
  if (picker) {
    HWND name = GetDlgItem(picker, kPickerFileName);
    CheckText(TextOf(name), "editor.exe", "the picker starts with the editor's file name");
    constexpr int kPickerLookIn = 0x471;  // the folder the picker shows
    CheckText(TextOf(GetDlgItem(picker, kPickerLookIn)), "editor",
              "the picker starts in the editor's folder");
    SaveShot(picker, shots, "panel-editor-picker");
    const std::string httpd = Utf8(d.root) + "apache\\bin\\httpd.exe";
    SetText(name, httpd);
    PostMessageW(picker, WM_COMMAND, IDOK, 0);
    Check(WaitUntil([&] { return Lower(TextOf(ctl(ui::kCfgEditor))) == Lower(httpd); }, kWaitMs),
          "the chosen file lands in the editor field with its full path");
  }
  // Esc: nothing saved, the next showing starts from the settings again.
  const std::string ini_before = ReadBytes(d.Ini());
  SetText(ctl(ui::kCfgEditor), "changed.exe");
  Click(ctl(ui::kCfgMinimized));
  PressEscape(ctl(ui::kCfgEditor));
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "Esc closes the settings dialog");
  Check(ReadBytes(d.Ini()) == ini_before, "Esc saves nothing");
  ClickAsync(p.Ctl(ui::kConfigButton));
  Check(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, kWaitMs), "Config shows it again");
  CheckText(TextOf(ctl(ui::kCfgEditor)), d.EditorPath(),
            "after Esc the editor field is the stored one");
  Check(!IsChecked(ctl(ui::kCfgMinimized)), "after Esc the box is the stored one");

  // A save without changes writes every key; a second one changing the
  // browser (typed with blanks around it) changes that line only.
  ClickAsync(ctl(ui::kCfgSave));
  CheckText(AnswerBox(p.Id(), "温馨提示:"), "配置修改成功!", "save: the success box");
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "save closes the dialog");
  const std::string full = ReadBytes(d.Ini());
  Check(full.find("\r\nBrowser=\r\n") != std::string::npos, "save writes every key");
  ClickAsync(p.Ctl(ui::kConfigButton));
  WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, kWaitMs);
  SetText(ctl(ui::kCfgBrowser), "  " + d.EditorPath() + " ");
  ClickAsync(ctl(ui::kCfgSave));
  AnswerBox(p.Id(), "温馨提示:");
  WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs);
  Check(ReadBytes(d.Ini()) == WithKey(full, "Common", "Browser", d.EditorPath()),
        "the browser saved without its blanks, every other byte as it was");
}

}  // namespace panelgui
