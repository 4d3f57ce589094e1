// The log font dialog ("Log Options") and Wine's font chooser behind it.
#include "panel_gui_steps.h"

namespace panelgui {

namespace {

// Wine's font chooser ("Font"): the face and size chosen in its lists,
// then OK, Cancel or Apply (`command`).
constexpr int kChooserFaceList = 0x470, kChooserSizeList = 0x472;
bool UseFontChooser(DWORD pid, const std::string& face, const std::string& size, int command) {
  HWND fd = WaitForDialog(pid, "Font", kWaitMs);
  if (!fd) return false;
  const struct {
    int id;
    const std::string& text;
  } lists[] = {{kChooserFaceList, face}, {kChooserSizeList, size}};
  for (const auto& l : lists) {
    if (l.text.empty()) continue;
    HWND list = GetDlgItem(fd, l.id);
    const std::wstring text = Wide(l.text);
    if (SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(text.c_str())) == CB_ERR) {
      return false;
    }
    SendMessageW(fd, WM_COMMAND, MAKEWPARAM(l.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  PostMessageW(fd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(fd, command)));
  return true;
}

}  // namespace

// The log font dialog, opened from the settings dialog: the chooser's
// Cancel keeps the font shown, its OK shows the chosen one, "取消" changes
// nothing, "保存" changes the log view at once and the settings file.
void LogFontSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  HWND config = WaitForWindow(p.Id(), "TfConfig", "", 0, false);
  const RichFont log_font = RichFontAt(p.Log(), 0);
  auto open = [&] {
    ClickAsync(p.Ctl(ui::kConfigButton));
    WaitUntil([&] { return IsWindowVisible(config) != FALSE; }, kWaitMs);
    ClickAsync(ControlById(config, ui::kCfgLogSettings));
    return WaitForWindow(p.Id(), "TfLogOptions", "", kWaitMs);
  };
  HWND w = open();
  Check(w != nullptr, "the log font dialog shows");
  if (!w) return;
  const POINT origin = TopLeft(p.Window());
  CheckDialog(w, "log font dialog", "Log Options", 264, 147, &origin);
  HWND face = ControlById(w, ui::kLogFontEdit), size = ControlById(w, ui::kLogFontSizeEdit);
  const std::string shown_face = TextOf(face), shown_size = TextOf(size);
  Check(shown_face == log_font.face && shown_size == std::to_string(log_font.points),
        "the edits show the log view's font (" + shown_face + " " + shown_size + ")");
  Check(!IsEnabled(face) && !IsEnabled(size), "both edits disabled");
  Check(!IsEnabled(config) && !IsEnabled(p.Window()),
        "modal: the settings dialog and the main window wait");
  SaveShot(w, shots, "panel-log-font");
  const std::string ini_before = ReadBytes(d.Ini());

  // The chooser cancelled: the edits as they were.
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.Id(), "Courier New", "12", IDCANCEL),
        "chooser: Courier New 12 picked, then Cancel");
  Check(WaitUntil([&] { return WaitForDialog(p.Id(), "Font", 0) == nullptr; }, kWaitMs),
        "chooser closed");
  Check(TextOf(face) == shown_face && TextOf(size) == shown_size,
        "chooser cancelled: the edits unchanged");

  // OK in the chooser, then "取消": nothing changes.
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.Id(), "Courier New", "12", IDOK), "chooser: Courier New 12, OK");
  Check(WaitUntil([&] { return TextOf(face) == "Courier New" && TextOf(size) == "12"; }, kWaitMs),
        "the edits show Courier New 12");
  ClickAsync(ControlById(w, IDCANCEL));
  Check(WaitUntil([&] { return !IsWindow(w); }, kWaitMs), "取消 closes the dialog");
  Check(RichFontAt(p.Log(), 0) == log_font, "取消: the log view's font unchanged");
  Check(ReadBytes(d.Ini()) == ini_before, "取消: the settings file unchanged");

  // OK in the chooser, then "保存".
  w = open();
  if (!w) return;
  face = ControlById(w, ui::kLogFontEdit);
  size = ControlById(w, ui::kLogFontSizeEdit);
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.Id(), "Courier New", "12", IDOK), "chooser again: Courier New 12, OK");
  WaitUntil([&] { return TextOf(face) == "Courier New"; }, kWaitMs);
  ClickAsync(ControlById(w, ui::kLogFontSave));
  Check(WaitUntil([&] { return !IsWindow(w); }, kWaitMs), "保存 closes the dialog");
  const RichFont now = RichFontAt(p.Log(), 0);
  Check(now == RichFont{"Courier New", 12}, "保存: the log view in Courier New 12 (" + now.face +
                                                " " + std::to_string(now.points) + ")");
  const std::string ini = ReadBytes(d.Ini());
  Check(ini == WithKey(WithKey(ini_before, "LogSettings", "Font", "Courier New"), "LogSettings",
                       "FontSize", "12"),
        "保存: Font and FontSize stored, every other byte as it was");
  Dismiss(config);
}

}  // namespace panelgui
