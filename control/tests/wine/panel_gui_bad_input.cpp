// The main window and its dialogs on bad input.
#include "panel_gui_steps.h"

namespace panelgui {

// Bad input: a root with blanks and special characters, a settings file of
// junk, a binary readme_en.txt, no catalogue.
void BadInputRun(const std::string& shots) {
  Distribution d;
  if (!d.Make(L"ostrel bad (x86) " + std::to_wstring(GetCurrentProcessId()), false)) {
    Check(false, "bad-input root made");
    return;
  }
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  WriteBytes(d.Ini(), "[WindowSettings]\r\nLeft=abc\r\nWidth=99999999999\r\n" + junk);
  WriteBytes(d.root + L"readme_en.txt", std::string("\x7f"
                                                    "ELF\x02\x01version\x01\x02\x03 \xff",
                                                    16) +
                                            junk);
  Panel p;
  Check(p.Start(d), "bad input: panel started");
  if (!p.Window()) return;
  const auto m = p.Messages();
  auto has = [&](const std::string& s) {
    for (const auto& x : m) {
      if (x == s) return true;
    }
    return false;
  };
  Check(has("main: Ostrels 控制面板开始工作!"), "no catalogue: the ids are shown as they are");
  Check(p.HasMessageStartingWith("main: Translation catalogue not found: "),
        "no catalogue: a clear line");
  Check(has("main: Ostrels 版本号: 1.8.3"), "binary readme: version 1.8.3");
  int warnings = 0;
  for (const auto& x : m)
    warnings += x == "main: WARNING: 你的安装目录中包含特殊字符。这可能会破坏程序或者脚本";
  Check(warnings == 2, "blank and special characters: the warning twice");
  SaveShot(p.Window(), shots, "panel-bad-input");
  // The dialogs with their own (Chinese) texts, for the eye.
  if (HWND config = ShowDialogBy(p, ui::kConfigButton, "TfConfig")) {
    CheckText(TextUtf8(config), "配置管理", "no catalogue: the settings dialog's own caption");
    SaveShot(config, shots, "panel-config-dialog-ids");
    Dismiss(config);
  }
  if (HWND help = ShowDialogBy(p, ui::kHelpButton, "TfHelp")) {
    SaveShot(help, shots, "panel-help-ids");
    Dismiss(help);
  }
  // A log-off: the panel quits by itself (closing is allowed then).
  PostMessageW(p.Window(), WM_QUERYENDSESSION, 0, 0);
  Check(p.WaitForExit(kWaitMs) == 0, "log-off ends the program");
  const std::string log = ReadBytes(d.LogFile());
  Check(log.find("[main] \tTranslation catalogue not found: ") != std::string::npos &&
            log.size() > 4 && log.compare(log.size() - 4, 4, "\r\n\r\n") == 0,
        "log-off: log file written, ending in an empty line");
  const std::string saved = ReadBytes(d.Ini());
  Check(saved.find("[WindowSettings]\r\nLeft=") != std::string::npos &&
            saved.find("Language=en") != std::string::npos,
        "junk settings: file rewritten with its keys");
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

}  // namespace panelgui
