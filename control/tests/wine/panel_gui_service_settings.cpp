// The service and port settings dialog, opened from the settings dialog.
#include "panel_gui_steps.h"

#include <commctrl.h>

#include <cstdio>

namespace panelgui {

// The service and port settings dialog, opened from the settings dialog.
void ServiceSettingsSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  HWND config = WaitForWindow(p.Id(), "TfConfig", "", 0, false);
  ClickAsync(p.Ctl(ui::kConfigButton));
  // The wait's result is not checked; the next click finds the control in `config` whether or not
  // it became visible.
  WaitUntil([&] { return IsWindowVisible(config) != FALSE; }, kWaitMs);
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  HWND w = WaitForWindow(p.Id(), "TfServiceSettings", "", kWaitMs);
  Check(w != nullptr, "the service and port settings dialog shows");
  if (!w) return;
  // Maps a field index to its control id, so `field(16)` is the control `kSvcFieldBase + 16`;
  // indices 0 to 18 are used below.
  auto field = [&](int i) { return ControlById(w, ui::kSvcFieldBase + i); };
  CheckDialog(w, "service settings", "Service Settings", 475, 235, nullptr);
  Check(!IsEnabled(config) && !IsEnabled(p.Window()),
        "modal: the settings dialog and the main window wait");
  HWND tabs = ControlById(w, ui::kSvcPages);
  // Tab index 4 is the fifth tab, which the group caption names as the Tomcat page.
  Check(SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 4 &&
            TextOf(ControlById(w, ui::kSvcGroup)) == "Tomcat Settings",
        "opens on the Tomcat page");
  // Field 15 stands for the Tomcat page and field 0 for the Apache page; only the shown page's
  // fields are visible.
  Check(IsWindowVisible(field(15)) && !IsWindowVisible(field(0)), "only the Tomcat fields shown");
  SaveShot(w, shots, "panel-service-settings");
  // A click on the first tab shows the Apache page.
  PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 10));
  PostMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM(15, 10));
  Check(WaitUntil([&] { return TextOf(ControlById(w, ui::kSvcGroup)) == "Apache Settings"; },
                  kWaitMs),
        "a click on the Apache tab shows its page");
  Check(IsWindowVisible(field(0)) && !IsWindowVisible(field(15)), "only the Apache fields shown");
  std::vector<std::string> original;
  // All 19 field texts are kept so that fields can be put back exactly as the settings filled
  // them.
  for (int i = 0; i < 19; ++i) original.push_back(TextOf(field(i)));
  CheckText(TextOf(field(2)), "-1", "SSL port from the settings");
  SaveShot(w, shots, "panel-service-settings-apache");

  // Every refusal, one box each in the order of the fields; the dialog stays.
  const std::string ini_before = ReadBytes(d.Ini());
  SetText(field(0), "Apache 2");
  SetText(field(1), "80a");
  SetText(field(3), "my\"sql");
  SetText(field(4), "");
  SetText(field(5), "   ");
  // Port 0 for Tomcat is a seventh edit that draws no box, so five refusals are expected for the
  // six invalid edits.
  SetText(field(16), "0");
  ClickAsync(ControlById(w, IDOK));
  const std::vector<std::string> expected = {
      "Apache Name: \"Apache 2\" is not a valid name.",
      "Apache Main: \"80a\" is not a valid number.", "MySQL Name: \"my\"sql\" is not a valid name.",
      "MySQL: \"\" is not a valid number.", "FileZilla Name: \"   \" is not a valid name."};
  // Each `AnswerBox` takes the next box's text and answers it, so this list's order must match the
  // order of the fields.
  for (const auto& e : expected)
    CheckText(AnswerBox(p.Id(), "ostrel-control"), e, "refusal box: " + e);
  // A further 500 ms with no box shows the dialog stopped after the five refusals and did not
  // refuse port 0.
  Check(WaitForDialog(p.Id(), "ostrel-control", 500) == nullptr, "no further box");
  Check(IsWindowVisible(w) != FALSE, "refusals keep the dialog open");
  Check(ReadBytes(d.Ini()) == ini_before, "refusals save nothing");

  // Fixed: saved and closed; only the Tomcat port changed in the file.
  for (int i : {0, 1, 3, 4}) SetText(field(i), original[static_cast<std::size_t>(i)]);
  // The FileZilla name is left empty on purpose, checking that an empty name is refused as well as
  // a blank one.
  SetText(field(5), "");
  ClickAsync(ControlById(w, IDOK));
  CheckText(AnswerBox(p.Id(), "ostrel-control"), "FileZilla Name: \"\" is not a valid name.",
            "empty name refused");
  SetText(field(5), original[5]);
  ClickAsync(ControlById(w, IDOK));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs),
        "all valid: saved and closed");
  Check(WaitUntil([&] { return IsEnabled(config) && IsEnabled(p.Window()); }, kWaitMs),
        "closed: the settings dialog and the main window usable again");
  // The expected file is the old text with only `Tomcat` under `ServicePorts` set to "0".
  std::string expected_ini = WithKey(ini_before, "ServicePorts", "Tomcat", "0");
  Check(ReadBytes(d.Ini()) == expected_ini, "port 0 accepted; every other byte as it was");
  // On a mismatch both texts are printed, split by `---`, so the difference can be read in the
  // log.
  if (ReadBytes(d.Ini()) != expected_ini)
    std::printf("%s\n---\n%s\n", ReadBytes(d.Ini()).c_str(), expected_ini.c_str());

  // Again: the Apache page (the last shown); Esc closes without saving.
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  w = WaitForWindow(p.Id(), "TfServiceSettings", "", kWaitMs);
  if (!w) return;
  Check(TextOf(ControlById(w, ui::kSvcGroup)) == "Apache Settings",
        "reopens on the page last shown");
  CheckText(TextOf(field(16)), "0", "fields refilled from the settings");
  SetText(field(16), "12345");
  // The typed 12345 must not reach the file, which is checked against `expected_ini` just below.
  PressEscape(field(16));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs), "Esc closes it");
  Check(ReadBytes(d.Ini()) == expected_ini, "Esc saves nothing");
  // The Tomcat port back as it was, for the rest of the run.
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  w = WaitForWindow(p.Id(), "TfServiceSettings", "", kWaitMs);
  if (!w) return;
  // The old Tomcat port is read from the saved text, so the file should match `ini_before` byte
  // for byte afterwards.
  SetText(field(16), KeyValue(ini_before, "ServicePorts", "Tomcat"));
  ClickAsync(ControlById(w, IDOK));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs) &&
            ReadBytes(d.Ini()) == ini_before,
        "the port restored: the file as before");
  Dismiss(config);
}

}  // namespace panelgui
