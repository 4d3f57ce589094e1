// The demo run (panel_gui_driver --demo): every window of the panel on a
// laid-out root, a screenshot of each state.
#include "panel_gui_steps.h"

#include <algorithm>
#include <cstdio>

#include "gui_listview.h"
#include "gui_menu.h"

namespace panelgui {

namespace {

// The demo's rows: each module with the [ServiceNames] key of its service
// (none: the mail server runs as a plain program).
struct DemoRow {
  int row;
  const char* name;
  const char* service_key;
};
constexpr DemoRow kDemoRows[] = {{0, "Apache", "Apache"},
                                 {1, "MySQL", "MySQL"},
                                 {2, "FileZilla", "FileZilla"},
                                 {3, "Corvane", nullptr},
                                 {4, "Tomcat", "Tomcat"}};

}  // namespace

// The demo: on ROOT laid out by tools/demo.d/60-control.sh (every module's
// stand-in, which shows its ports against its process there), each row's
// service installed from its row where the module runs as one, each module
// started from its row (light green, PIDs and ports shown), the tray and
// Config menus, the network window with the stand-ins' ports, every module
// stopped and every service removed again, the settings and help dialogs.
// A screenshot of each state, cropped to the window or menu shown.
void DemoRun(const std::string& root, const std::string& shots) {
  Distribution d;
  d.root = Wide(root.back() == '\\' ? root : root + "\\");
  d.root_lower = Lower(Utf8(d.root));
  const std::string ini = ReadBytes(d.Ini());
  auto service_of = [&](const DemoRow& r) {
    return r.service_key ? KeyValue(ini, "ServiceNames", r.service_key) : "";
  };
  Panel p;
  Check(p.Start(d), "panel started on " + root);
  if (!p.Window()) return;
  Sleep(700);
  SaveShot(p.Window(), shots, "panel-demo-01-stopped");
  int shot = 2;
  auto next_shot = [&](const std::string& what) {
    char n[8];
    std::snprintf(n, sizeof n, "%02d", shot++);
    return "panel-demo-" + std::string(n) + "-" + what;
  };
  const ULONGLONG t0 = GetTickCount64();
  auto seconds = [&] { return static_cast<double>(GetTickCount64() - t0) / 1000.0; };
  std::vector<std::string> seen_green, ports_shown;
  for (const DemoRow& r : kDemoRows) {
    const std::string name = r.name, service = service_of(r);
    if (!service.empty()) {
      ClickAsync(p.RowCtl(r.row, ui::kPartService));
      AnswerConfirm(p.Id(), "Install the " + name + " service?", IDYES);
      Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs),
            name + " installed as service " + service);
      Check(WaitUntil([&] { return UserData(p.RowCtl(r.row, ui::kPartService)) == 11; }, kWaitMs),
            name + ": the service button shows the installed service");
      if (r.row == 0) SaveShot(p.Window(), shots, next_shot("apache-service-installed"));
    }
    ClickAsync(p.RowCtl(r.row, ui::kPartAction));
    const bool green = CheckStatusSoon(p, r.row, kLightGreen,
                                       name + " started from its row: status panel light green");
    if (green) seen_green.push_back(name);
    Check(WaitUntil(
              [&] {
                return !TextOf(p.RowCtl(r.row, ui::kPartPIDs)).empty() &&
                       !TextOf(p.RowCtl(r.row, ui::kPartPorts)).empty();
              },
              kWaitMs),
          name + ": PIDs and ports shown");
    WaitUntil([&] { return IsEnabled(p.RowCtl(r.row, ui::kPartAction)); }, kWaitMs);
    std::string pids = TextOf(p.RowCtl(r.row, ui::kPartPIDs));
    for (char& c : pids) c = c == '\r' || c == '\n' ? ' ' : c;
    const std::string ports = TextOf(p.RowCtl(r.row, ui::kPartPorts));
    std::printf("%5.1f s  %s running: PID(s) %s, port(s) %s\n", seconds(), name.c_str(),
                pids.c_str(), ports.c_str());
    ports_shown.push_back(ports);
    SaveShot(p.Window(), shots, next_shot(Lower(name) + "-running"));
  }
  SendTrayCallback(p.Window(), kTrayCallback, WM_RBUTTONUP);
  if (HWND menu = WaitForPopupMenu(p.Id(), kWaitMs)) {
    SaveShot(menu, shots, next_shot("tray-menu"));
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.Id(), 0) == nullptr; }, 3000);
  }
  ClickAsync(p.RowCtl(0, ui::kPartConfig));
  if (HWND menu = WaitForPopupMenu(p.Id(), kWaitMs)) {
    SaveShot(menu, shots, next_shot("config-menu"));
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.Id(), 0) == nullptr; }, 3000);
  }

  // The network window lists the stand-ins' ports with their processes.
  SetWindowPos(p.Window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ClickAsync(p.Ctl(ui::kNetstatButton));
  if (HWND w = WaitForWindow(p.Id(), "TfNetstat", "", kWaitMs)) {
    HWND list = ControlById(w, ui::kNetList);
    // Every port a row shows is in the Port column (read once per try: each
    // cell is a round trip to the panel).
    auto all_listed = [&] {
      std::vector<std::string> listed;
      for (const auto& row : ListViewRows(list, 2)) listed.push_back(row[1]);
      for (const std::string& ports : ports_shown) {
        std::size_t from = 0;
        while (from < ports.size()) {
          std::size_t end = ports.find_first_of(", ", from);
          if (end == std::string::npos) end = ports.size();
          const std::string port = ports.substr(from, end - from);
          if (!port.empty() && std::find(listed.begin(), listed.end(), port) == listed.end())
            return false;
          from = end + 1;
        }
      }
      return true;
    };
    Check(WaitUntil(all_listed, kWaitMs), "the network window lists every port the rows show");
    std::printf("%5.1f s  --- the network window:\n", seconds());
    for (const auto& row : ListViewRows(list, 4)) {
      std::printf("    %-15s %6s %6s  %s\n", row[0].c_str(), row[1].c_str(), row[2].c_str(),
                  row[3].c_str());
    }
    Sleep(300);
    SaveShot(w, shots, next_shot("netstat"));
    PostMessageW(w, WM_CLOSE, 0, 0);
    WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs);
  } else {
    Check(false, "the network window shown");
  }

  // Every module stopped from its row, every service removed from its row.
  for (const DemoRow& r : kDemoRows) {
    ClickAsync(p.RowCtl(r.row, ui::kPartAction));
    Check(WaitUntil([&] { return TextOf(p.RowCtl(r.row, ui::kPartPIDs)).empty(); }, kWaitMs),
          std::string(r.name) + " stopped from its row");
    WaitUntil([&] { return IsEnabled(p.RowCtl(r.row, ui::kPartAction)); }, kWaitMs);
  }
  for (const DemoRow& r : kDemoRows) {
    const std::string service = service_of(r);
    if (service.empty()) continue;
    ClickAsync(p.RowCtl(r.row, ui::kPartService));
    AnswerConfirm(p.Id(), "Uninstall the " + std::string(r.name) + " service?", IDYES);
    Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs),
          std::string(r.name) + " service removed");
    WaitUntil([&] { return UserData(p.RowCtl(r.row, ui::kPartService)) == 10; }, kWaitMs);
  }
  Sleep(700);
  std::printf("%5.1f s  every module stopped, every service removed\n", seconds());
  SaveShot(p.Window(), shots, next_shot("all-stopped"));
  // The settings and help dialogs as the user meets them.
  const struct {
    int button;
    const char* cls;
    const char* shot;
  } dialogs[] = {{ui::kConfigButton, "TfConfig", "config"}, {ui::kHelpButton, "TfHelp", "help"}};
  for (const auto& dialog : dialogs) {
    ClickAsync(p.Ctl(dialog.button));
    HWND w = WaitForWindow(p.Id(), dialog.cls, "", kWaitMs);
    Check(w != nullptr, std::string(dialog.cls) + " shown");
    if (!w) continue;
    SaveShot(w, shots, next_shot(dialog.shot));
    PressEscape(w);
    WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs);
  }
  std::printf("--- the panel's log:\n");
  for (const auto& line : p.LogLines()) std::printf("    %s\n", line.c_str());
  ClickAsync(p.Ctl(ui::kQuitButton));
  Check(p.WaitForExit(kWaitMs) == 0, "Quit ended the panel");
  for (const DemoRow& r : kDemoRows) ForceRemoveService(service_of(r));
  std::string green_list;
  for (const auto& n : seen_green) green_list += " " + n;
  std::printf("rows seen light green (%zu of 5):%s\n", seen_green.size(), green_list.c_str());
}

}  // namespace panelgui
