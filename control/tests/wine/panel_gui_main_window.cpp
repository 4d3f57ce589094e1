// The main window of the panel driven through its main run (MainRun in
// panel_gui_steps.h): layout, start-up lines, Apache's row, tray, menus,
// the shell and services buttons, the other windows in turn, close/show,
// quit, the log file and a second start with faults.
#include "panel_gui_steps.h"

#include <shellapi.h>

#include <cstdio>

#include "common/text_encoding.h"
#include "gui_menu.h"
#include "shell_batch_fixture.h"

namespace panelgui {

namespace {

// Every row's controls at their places with their texts, and what is
// enabled for a row with a controller (Apache) and without (the others).
void CheckLayout(const Panel& p) {
  RECT client{};
  GetClientRect(p.Window(), &client);
  Check(client.right == 725 && client.bottom == 486, "client area is 725 x 486");
  const LONG style = GetWindowLongW(p.Window(), GWL_STYLE);
  Check((style & WS_SYSMENU) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
        "fixed border, close button only");
  const int rows_y[5] = {39, 70, 101, 131, 163};
  const char* names[5] = {"Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"};
  for (int row = 0; row < 5; ++row) {
    const std::string n = names[row];
    const int y = 40 + rows_y[row];
    const bool wide = row >= 3;
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartService)), 29, y, 24, 24),
          n + " service button place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartStatus)), 68, y, 75, 25),
          n + " status panel place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartPIDs)), 150, y + 1, 57, 26),
          n + " PIDs label place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartPorts)), wide ? 206 : 223, y + 1,
                   wide ? 118 : 101, 26),
          n + " ports label place");
    const ui::RowPart parts[4] = {ui::kPartAction, ui::kPartAdmin, ui::kPartConfig, ui::kPartLogs};
    const char* captions[4] = {"Start", "Admin", "Config", "Logs"};
    const int xs[4] = {339, 410, 481, 551};
    for (int i = 0; i < 4; ++i) {
      HWND b = p.RowCtl(row, parts[i]);
      Check(SameRect(ClientRectInParent(b), xs[i], y, 65, 25),
            n + " " + captions[i] + " button place");
      CheckText(TextOf(b), captions[i], n + " " + captions[i] + " button text");
      const bool enabled_expected = parts[i] != ui::kPartAdmin;  // Admin waits for a running module
      Check(IsEnabled(b) == enabled_expected,
            n + " " + captions[i] + (enabled_expected ? " enabled" : " disabled"));
    }
    CheckText(TextOf(p.RowCtl(row, ui::kPartStatus)), n, n + " status caption");
    // Corvane runs as a plain program only.
    Check(IsEnabled(p.RowCtl(row, ui::kPartService)) == (row != 3),
          n + (row != 3 ? " service button enabled" : " service button disabled"));
  }
  const struct {
    int id;
    const char* text;
  } texts[] = {{ui::kModulesGroup, "Modules"},    {ui::kHeadingServices, "Service"},
               {ui::kHeadingModules, "Module"},   {ui::kHeadingPIDs, "PID(s)"},
               {ui::kHeadingPorts, "Port(s)"},    {ui::kHeadingActions, "Actions"},
               {ui::kConfigButton, "Config"},     {ui::kNetstatButton, "Netstat"},
               {ui::kShellButton, "   Shell"},    {ui::kExplorerButton, "Explorer"},
               {ui::kServicesButton, "Services"}, {ui::kHelpButton, "Help"},
               {ui::kQuitButton, "Quit"}};
  for (const auto& t : texts)
    CheckText(TextOf(p.Ctl(t.id)), t.text, std::string("text of ") + t.text);
  int y = 9;
  for (int id = ui::kConfigButton; id <= ui::kQuitButton; ++id, y += 32) {
    Check(SameRect(ClientRectInParent(p.Ctl(id)), 631, y, 92, 28),
          "right-hand button " + TextOf(p.Ctl(id)) + " place");
    Check(IsEnabled(p.Ctl(id)), "right-hand button " + TextOf(p.Ctl(id)) + " enabled");
  }
  Check(SameRect(ClientRectInParent(p.Log()), 8, 240, 713, 217), "log view at (8, 240), 713 x 217");
  Check(!IsEnabled(p.Ctl(ui::kStatusBar)), "status bar disabled");
  Check(GetWindowLongPtrW(p.RowCtl(0, ui::kPartService), GWLP_USERDATA) == 10,
        "Apache service image 10");
}

// The shell button: the first click writes the batch file (its bytes those of
// the fixture) and runs it, which starts %COMSPEC% /K "<file>" setenv (the
// panel was started with the stand-in editor as COMSPEC); a second click runs
// a file the user edited as it stands.
void ShellButtonSteps(const Panel& p, const Distribution& d) {
  const std::wstring batch = d.root + L"ostrels_shell.bat";
  DeleteFileW(d.EditorArgs().c_str());
  Check(!ReadBytes(batch).size(), "no batch file before the first click");
  ClickAsync(p.Ctl(ui::kShellButton));
  const std::string expected(reinterpret_cast<const char*>(kShellBatchFixture),
                             sizeof kShellBatchFixture);
  Check(WaitUntil([&] { return ReadBytes(batch) == expected; }, kWaitMs),
        "first click writes ostrels_shell.bat with the fixture's bytes");
  // Wine runs a batch file as %COMSPEC% /s/c <file>, without quotes: the
  // stand-in records the words of that command line.
  auto opened = [&] {
    std::string words = Lower(ReadBytes(d.EditorArgs()));
    for (char& ch : words) ch = ch == '\n' ? ' ' : ch;
    const std::string tail = Lower("/s/c " + Utf8(batch) + " -- ");
    return words.size() >= tail.size() &&
           words.compare(words.size() - tail.size(), tail.size(), tail) == 0;
  };
  Check(WaitUntil(opened, kWaitMs), "first click opens the batch file");

  const std::string edited = "@ECHO OFF\r\nREM edited by the user\r\n";
  WriteBytes(batch, edited);
  DeleteFileW(d.EditorArgs().c_str());
  ClickAsync(p.Ctl(ui::kShellButton));
  Check(WaitUntil(opened, kWaitMs), "second click opens the user's file");
  Check(ReadBytes(batch) == edited, "second click leaves the user's file unchanged");

  // The services button logs what it opened, also when the console is missing.
  const std::size_t mark = p.LogLines().size();
  ClickAsync(p.Ctl(ui::kServicesButton));
  Check(p.WaitForMessage("main: Executing \"services.msc\"", mark),
        "services button: Executing \"services.msc\"");
}

// The start-up lines in order, and the colours of the first line's parts.
void CheckStartLines(const Panel& p, const Distribution& d) {
  const std::vector<std::string> m = p.Messages();
  const std::vector<std::string> expected = {
      "main: Ostrels Control Panel is starting!",
      "",  // the Windows version, checked below
      "main: Ostrels 版本号: 1.8.2",
      "main: Ostrels 控制面板版本号: 3.22  [ 编译: 2013-06-22 ]",
      "main: Running with administrator rights - good!",
      "main: Ostrels installation directory: \"" + d.root_lower + "\"",
      "main: WARNING: your installation directory contains special characters. This may break programs or scripts",
      "main: Checking prerequisites",
      "main: Initializing modules",
  };
  Check(m.size() >= expected.size(), "start-up lines present");
  for (std::size_t i = 0; i < expected.size() && i < m.size(); ++i) {
    if (i == 1) {
      Check(m[i].rfind("main: Windows version: ", 0) == 0 && m[i].size() > 30 &&
                m[i].compare(m[i].size() - 6, 6, "64-bit") == 0,
            "start-up line 2 is the Windows version ending in 64-bit: " + m[i]);
      continue;
    }
    CheckText(m[i], expected[i], "start-up line " + std::to_string(i + 1));
  }
  Check(m.size() == expected.size(),
        "no more start-up lines than these (" + std::to_string(m.size()) + ")");
  const std::vector<ColourRun> runs = RunsOfLine(p, 0);
  // Four runs: the black "] ", tab and text of a default line are one.
  Check(runs.size() == 4, "first line has four coloured runs");
  if (runs.size() == 4) {
    Check(runs[0].colour == RGB(128, 128, 128) && runs[0].text.size() > 2 &&
              runs[0].text.compare(runs[0].text.size() - 2, 2, "  ") == 0,
          "time in grey followed by two blanks");
    Check(runs[1].text == "[" && runs[1].colour == RGB(0, 0, 0), "\"[\" in black");
    Check(runs[2].text == "main" && runs[2].colour == RGB(0, 0, 255), "tag \"main\" in blue");
    Check(
        runs[3].text == "] \tOstrels Control Panel is starting!" && runs[3].colour == RGB(0, 0, 0),
        "\"] \" and tab, then the default line's text, in black");
  }
  const std::vector<ColourRun> warning = RunsOfLine(p, 6);
  const bool warning_blue = !warning.empty() &&
                            warning.back().text.rfind("WARNING: your installation", 0) == 0 &&
                            warning.back().colour == RGB(0, 0, 255);
  Check(warning_blue, "the special-character warning in blue");
}

std::vector<std::string> ExpectedApacheConfigMenu() {
  return {"Apache (httpd.conf)",
          "Apache (httpd-ssl.conf)",
          "Apache (httpd-ostrel.conf)",
          "PHP (php.ini)",
          "phpMyAdmin (config.inc.php)",
          "-",
          "User defined",
          "  apache\\conf\\extra\\mine.conf",
          "  php\\more.ini",
          "-",
          "<Browse> [Apache]",
          "<Browse> [PHP]",
          "<Browse> [phpMyAdmin]"};
}

// Whether the right end of a menu's first item row, the columns 4 to 11
// inside its right edge, holds no text: every pixel there lighter than a
// glyph's (a text cut by the menu's edge reaches into them).
bool TopRightOfMenuBlank(HWND menu) {
  RECT r{};
  if (!GetWindowRect(menu, &r)) return false;
  HDC screen = GetDC(nullptr);
  bool blank = true;
  for (int y = r.top + 4; y < r.top + 18 && blank; ++y) {
    for (int x = r.right - 11; x <= r.right - 4 && blank; ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      blank = c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 128;
    }
  }
  ReleaseDC(nullptr, screen);
  return blank;
}

}  // namespace

// The main run: layout, start-up lines, service, start/stop, tray, menus,
// editor, close/show, quit and the log file.
void MainRun(const std::string& shots) {
  Distribution d;
  const std::string service = "ostrelgui" + std::to_string(GetCurrentProcessId());
  const int port = 21000 + static_cast<int>(GetCurrentProcessId() % 20000);
  if (!d.Make(L"ostrel gui " + std::to_wstring(GetCurrentProcessId()), true)) {
    Check(false, "distribution root made");
    return;
  }
  WriteBytes(d.root + L"readme_en.txt",
             "Ostrel for Windows Version 1.8.2 (built 2013)\r\nmore\r\n");
  // Every module on free ports of its own and with services named for this
  // run: port + 1 MySQL, + 2 and + 3 FileZilla, + 4 .. + 10 Corvane, + 11
  // and + 12 Tomcat.
  const ModuleServices services = ModuleServices::ForRun();
  std::string ports = "Apache=" + std::to_string(port) +
                      "\r\nApacheSSL=-1\r\nMySQL=" + std::to_string(port + 1) +
                      "\r\nFileZilla=" + std::to_string(port + 2) +
                      "\r\nFileZillaAdmin=" + std::to_string(port + 3) + "\r\n";
  for (int i = 1; i <= 7; ++i)
    ports += "Corvane" + std::to_string(i) + "=" + std::to_string(port + 3 + i) + "\r\n";
  ports += "Tomcat=" + std::to_string(port + 11) + "\r\nTomcatHTTP=" + std::to_string(port + 12) +
           "\r\n";
  const std::string ini =
      Ini("Editor=" + d.EditorPath() + "\r\n[ServiceNames]\r\nApache=" + service +
          "\r\nMySQL=" + services.mysql + "\r\nFileZilla=" + services.filezilla +
          "\r\nTomcat=" + services.tomcat + "\r\n[ServicePorts]\r\n" + ports +
          "[UserConfigs]\r\nApache=apache\\conf\\extra\\mine.conf|php\\more.ini\r\n");
  WriteBytes(d.Ini(), ini);
  const ModulesCleanUp clean_up{d, service, services};
  WriteBytes(d.root + L"mysql\\bin\\my.ini",
             "[mysqld]\r\nport=" + std::to_string(port + 1) + "\r\n");

  // The shell batch file starts %COMSPEC%: here the stand-in editor.
  SetEnvironmentVariableW(L"COMSPEC", (d.root + L"editor\\editor.exe").c_str());
  Panel p;
  Check(p.Start(d), "panel started and showed its window");
  SetEnvironmentVariableW(L"COMSPEC", nullptr);
  if (!p.Window()) return;
  Sleep(700);  // one status tick
  CheckLayout(p);
  CheckStartLines(p, d);
  SaveShot(p.Window(), shots, "panel-stopped");

  // Service: No changes nothing, Yes installs.
  std::size_t mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.Id(), "Install the " + std::string("Apache") + " service?", IDNO);
  Sleep(800);
  Check(p.LogLines().size() == mark, "No: nothing logged");
  Check(!ServiceExists(service), "No: no service installed");
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.Id(), "Install the Apache service?", IDYES);
  Check(p.WaitForMessage("Apache: Apache service installed or removed successfully!", mark),
        "Yes: success line with the Apache tag");
  Check(ServiceExists(service), "Yes: service installed");
  Check(WaitUntil([&] { return UserData(p.RowCtl(0, ui::kPartService)) == 11; }, kWaitMs),
        "service image 11");
  const auto success =
      RunsOfLine(p, LineIndexOf(p, "Apache service installed or removed successfully!"));
  Check(success.size() == 5 && success[2].text == "Apache" && success[2].colour == RGB(0, 0, 255) &&
            success[4].colour == RGB(0, 0, 255),
        "success line in blue, tag Apache in blue");

  // Start: light green, PIDs and port; the service button refuses.
  ClickAsync(p.RowCtl(0, ui::kPartAction));
  CheckStatusSoon(p, 0, kLightGreen, "Start: status panel light green (pixel)");
  Check(WaitUntil([&] { return !TextOf(p.RowCtl(0, ui::kPartPIDs)).empty(); }, kWaitMs),
        "Start: PIDs shown");
  // The ports label is not checked here: under Wine a listening socket's
  // owner in the TCP table is process 0, never the server's process.
  CheckText(TextOf(p.RowCtl(0, ui::kPartAction)), "Stop", "Start: action button says Stop");
  Check(IsEnabled(p.RowCtl(0, ui::kPartAdmin)), "Start: admin enabled");
  SaveShot(p.Window(), shots, "panel-running");

  mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  Check(
      p.WaitForMessage(
          "Apache: The service cannot be installed or removed while the module is running.", mark),
      "running: service button logs the refusal");
  Check(WaitForDialog(p.Id(), "Confirm", 800) == nullptr, "running: no question asked");

  // The tray menu.
  SendTrayCallback(p.Window(), kTrayCallback, WM_RBUTTONUP);
  HWND menu = WaitForPopupMenu(p.Id(), kWaitMs);
  Check(menu != nullptr, "tray menu opened");
  if (menu) {
    const auto lines = MenuLines(ReadMenu(menu));
    const std::vector<std::string> expected = {
        "Show / Hide", "-",       "Apache",  "  Stop", "MySQL",   "  Start", "FileZilla",
        "  Start",     "Corvane", "  Start", "Tomcat", "  Start", "-",       "Quit"};
    Check(lines == expected, "tray menu entries");
    if (lines != expected) Join(lines, "tray menu read");
    Check(WaitUntil([&] { return TopRightOfMenuBlank(menu); }, 3000),
          "tray menu: the first item's text drawn whole (a blank margin at the right of its row)");
    SaveShot(menu, shots, "panel-tray-menu");
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.Id(), 0) == nullptr; }, 3000);
  }

  // Stop, then remove the service.
  ClickAsync(p.RowCtl(0, ui::kPartAction));
  Check(WaitUntil([&] { return TextOf(p.RowCtl(0, ui::kPartPIDs)).empty(); }, kWaitMs),
        "Stop: PIDs gone");
  CheckStatusSoon(p, 0, GetSysColor(COLOR_BTNFACE),
                  "Stop: status panel back to the button face (pixel)");
  mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.Id(), "Uninstall the Apache service?", IDYES);
  Check(p.WaitForMessage("Apache: Apache service installed or removed successfully!", mark),
        "service removed: line");
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs), "service removed");

  OtherRowsSteps(p, d, services, shots);
  SaveShot(p.Window(), shots, "panel-rows-stopped");

  // The Config menu and the editor.
  ClickAsync(p.RowCtl(0, ui::kPartConfig));
  menu = WaitForPopupMenu(p.Id(), kWaitMs);
  Check(menu != nullptr, "Config menu opened");
  if (menu) {
    const auto lines = MenuLines(ReadMenu(menu));
    Check(lines == ExpectedApacheConfigMenu(), "Apache Config menu entries in order");
    if (lines != ExpectedApacheConfigMenu()) Join(lines, "Config menu read");
    SaveShot(menu, shots, "panel-config-menu");
    ChooseMenuItem(menu, 0);
  }
  Check(
      WaitUntil([&] { return ReadBytes(d.EditorArgs()).find("--") != std::string::npos; }, kWaitMs),
      "editor started");
  CheckText(ReadBytes(d.EditorArgs()), d.root_lower + "apache/conf/httpd.conf\n--\n",
            "editor got the full path as one argument (root with a blank)");

  ShellButtonSteps(p, d);
  NetstatSteps(p, shots);
  ConfigDialogSteps(p, d, shots);
  ServiceSettingsSteps(p, d, shots);
  LogFontSteps(p, d, shots);
  HelpSteps(p, d, shots);

  // Close hides; the tray brings it back.
  PostMessageW(p.Window(), WM_CLOSE, 0, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(p.Window()); }, kWaitMs), "close hides the window");
  Check(p.WaitForExit(500) == -1, "close leaves the program running");
  SendTrayCallback(p.Window(), kTrayCallback, WM_LBUTTONDBLCLK);
  Check(WaitUntil([&] { return IsWindowVisible(p.Window()) != FALSE; }, kWaitMs),
        "tray double-click shows it");
  SendTrayCallback(p.Window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p.Id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(p.Window()); }, kWaitMs),
        "tray Show / Hide hides it");
  SendTrayCallback(p.Window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p.Id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  Check(WaitUntil([&] { return IsWindowVisible(p.Window()) != FALSE; }, kWaitMs),
        "tray Show / Hide shows it again");

  // The shell started anew (Explorer restarted) lost the tray icon: the
  // panel adds it again on "TaskbarCreated".
  {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = p.Window();
    nid.uID = 1;
    auto icon_there = [&] { return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE; };
    Check(icon_there(), "tray icon present");
    Shell_NotifyIconW(NIM_DELETE, &nid);
    Check(WaitUntil([&] { return !icon_there(); }, kWaitMs),
          "tray icon removed as by a shell restart");
    PostMessageW(p.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Check(WaitUntil(icon_there, kWaitMs), "TaskbarCreated adds the tray icon again");
  }

  // Quit: settings with the position, log file with every line.
  SetWindowPos(p.Window(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  const auto before = p.LogLines();
  const std::string old_log = "earlier run\r\n";
  WriteBytes(d.LogFile(), old_log);
  ClickAsync(p.Ctl(ui::kQuitButton));
  Check(p.WaitForExit(kWaitMs) == 0, "Quit ends the program with exit code 0");
  const std::string log = ReadBytes(d.LogFile());
  Check(log.rfind(old_log, 0) == 0, "log file appended to");
  std::string expected_lines;
  for (const auto& l : before)
    expected_lines += common::Utf8ToAnsi(l) + "\r\n";  // as the panel writes its log file
  Check(log.find(expected_lines) == old_log.size(), "log file holds every line of the view");
  const std::string tail = log.substr(old_log.size() + expected_lines.size());
  Check(tail.find("Freeing the modules\r\n") != std::string::npos &&
            tail.find("Saving the settings and the log\r\n\r\n") != std::string::npos &&
            tail.size() > 4 && tail.compare(tail.size() - 4, 4, "\r\n\r\n") == 0,
        "log file ends with the quit lines and one empty line");
  const std::string saved = ReadBytes(d.Ini());
  Check(saved.find("Left=50\r\n") != std::string::npos &&
            saved.find("Top=60\r\n") != std::string::npos,
        "WindowSettings hold the position");

  // Second start: the position; a missing editor; exceptions.
  std::string ini2 = saved;
  const std::size_t at = ini2.find("Editor=");
  ini2.replace(at, ini2.find("\r\n", at) - at, "Editor=" + Utf8(d.root) + "no-such-editor.exe");
  WriteBytes(d.Ini(), ini2);
  SetEnvironmentVariableW(L"OSTREL_CONTROL_FAULT_TEST", L"1");
  Panel p2;
  Check(p2.Start(d), "second start");
  SetEnvironmentVariableW(L"OSTREL_CONTROL_FAULT_TEST", nullptr);
  if (!p2.Window()) return;
  RECT r{};
  GetWindowRect(p2.Window(), &r);
  Check(r.left == 50 && r.top == 60, "second start honours the stored position");

  mark = p2.LogLines().size();
  ClickAsync(p2.RowCtl(0, ui::kPartConfig));
  menu = WaitForPopupMenu(p2.Id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  const bool reported = WaitUntil(
      [&] {
        if (HWND box = WaitForWindow(p2.Id(), "#32770", "", 0))
          PostMessageW(box, WM_COMMAND, IDOK, 0);
        return p2.HasMessageStartingWith(
            "main: Could not start " + Utf8(d.root) + "no-such-editor.exe: ", mark);
      },
      kWaitMs);
  Check(reported, "missing editor: a clear log line");

  mark = p2.LogLines().size();
  PostMessageW(p2.Window(), kFaultTest, 1, 0);
  Check(p2.WaitForMessage("EXCEPTION: fault test: a C++ exception", mark),
        "C++ exception logged with EXCEPTION");
  Check(p2.HasMessageStartingWith("EXCEPTION: [", mark), "C++ exception: stack frames logged");
  bool frame_module = false;
  for (const auto& m : p2.Messages(mark))
    frame_module = frame_module || m.find("] ostrel-control.exe+0x") != std::string::npos;
  Check(frame_module, "C++ exception: frames name their module");
  mark = p2.LogLines().size();
  PostMessageW(p2.Window(), kFaultTest, 2, 0);
  Check(WaitUntil(
            [&] {
              return p2.HasMessageStartingWith("EXCEPTION: Access violation at address ", mark);
            },
            kWaitMs),
        "access violation logged with EXCEPTION");
  Check(p2.HasMessageStartingWith("EXCEPTION: [", mark + 1),
        "access violation: stack frames logged");
  Check(p2.WaitForExit(300) == -1, "the program carries on after the fault");
  WaitingCommandSteps(p2, d);
  SendTrayCallback(p2.Window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p2.Id(), kWaitMs);
  Check(menu != nullptr, "still answering after the fault");
  if (menu) ChooseMenuItem(menu, 13);  // Quit
  Check(p2.WaitForExit(kWaitMs) == 0, "tray Quit ends the program");
  ForceRemoveService(service);
  CleanUpModules(d, services);  // before the tree goes; the guard's second pass finds nothing
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

}  // namespace panelgui
