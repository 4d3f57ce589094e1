// Drives ostrel-control.exe through its main window under Wine, on a
// temporary distribution root whose Apache is the stand-in httpd.exe and
// whose editor is the stand-in editor. Prints one line per check and exits
// with the number of failed checks.
//
// Usage: panel_gui_driver [SCREENSHOT_FOLDER]
//        panel_gui_driver --demo ROOT SCREENSHOT_FOLDER
// The demo mode runs the panel already laid out in ROOT (tools/demo.d/
// 60-control.sh: every module's stand-in, the settings file naming the
// services and ports), installs each module's service and starts each module
// from its row, shows the menus and the network window, stops and removes
// everything again, saves panel-demo-NN-*.bmp screenshots (each cropped to
// the window or menu shown), prints the panel's log and quits it.
// The main run also clicks the shell and services buttons and opens the
// network listener window (its lines stay empty under Wine, whose port table
// gives every row owner 0).
// The programs are taken from beside this driver (ostrel_test_httpd.exe,
// ostrel_test_editor.exe) and from ..\ui (ostrel-control.exe and its
// locale folder). Screenshots panel-*.bmp go to the folder given, else
// beside this driver. The service is named "ostrelgui<process id>" and
// removed at the end whatever happened.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_check.h"
#include "gui_controls.h"
#include "gui_dialog_layout.h"
#include "gui_listview.h"
#include "gui_menu.h"
#include "gui_richedit.h"
#include "gui_screenshot.h"
#include "gui_text.h"
#include "gui_window.h"
#include "shell_batch_fixture.h"
#include "ui/control_ids.h"

namespace {

using namespace guitest;
namespace ui = control::ui;

constexpr DWORD kWaitMs = 20000;
// How long a colour check waits for the repaint: the panel paints a row's
// new colour at its next status tick, which lags far behind under load.
constexpr DWORD kPaintWaitMs = 45000;
constexpr COLORREF kLightGreen = RGB(200, 255, 200);
const UINT kTrayCallback = WM_APP + ui::kTrayCallbackOffset;
const UINT kFaultTest = WM_APP + ui::kFaultTestOffset;

// The text in the system's ANSI code page, as the panel writes its log file.
std::string Ansi(const std::string& utf8) {
  const std::wstring w = Wide(utf8);
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring p = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
      else DeleteFileW(p.c_str());
    } while (FindNextFileW(f, &fd));
    FindClose(f);
  }
  RemoveDirectoryW(dir.c_str());
}

bool ServiceExists(const std::string& name) {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!scm) return false;
  SC_HANDLE svc = OpenServiceW(scm, Wide(name).c_str(), SERVICE_QUERY_STATUS);
  if (svc) CloseServiceHandle(svc);
  CloseServiceHandle(scm);
  return svc != nullptr;
}

void ForceRemoveService(const std::string& name) {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!scm) return;
  if (SC_HANDLE svc = OpenServiceW(scm, Wide(name).c_str(), SERVICE_STOP | DELETE)) {
    SERVICE_STATUS st;
    ControlService(svc, SERVICE_CONTROL_STOP, &st);
    DeleteService(svc);
    CloseServiceHandle(svc);
  }
  CloseServiceHandle(scm);
}

// The service names of the modules other than Apache for this run.
struct ModuleServices {
  std::string mysql, filezilla, tomcat;
  static ModuleServices ForRun() {
    const std::string pid = std::to_string(GetCurrentProcessId());
    return {"ostrelguimysql" + pid, "ostrelguiftp" + pid, "ostrelguitomcat" + pid};
  }
};

// A distribution root with the panel, its catalogue, the stand-in Apache
// and the stand-in editor.
struct Distribution {
  std::wstring root;       // ends in a backslash
  std::string root_lower;  // as the panel derives it (UTF-8)

  bool Make(const std::wstring& folder_name, bool with_catalogue) {
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    root = std::wstring(tmp) + folder_name + L"\\";
    RemoveTree(root.substr(0, root.size() - 1));
    const std::wstring here = OwnFolder();
    const std::wstring ui_dir = here.substr(0, here.find_last_of(L'\\')) + L"\\ui";
    bool ok = true;
    for (const wchar_t* d : {L"", L"apache", L"apache\\bin", L"apache\\conf", L"editor", L"locale", L"locale\\en",
                             L"locale\\en\\LC_MESSAGES", L"mysql", L"mysql\\bin", L"FileZillaFTP", L"CorvaneMail",
                             L"tomcat", L"tomcat\\bin", L"jre", L"jre\\bin"}) {
      if (!with_catalogue && std::wstring(d).rfind(L"locale", 0) == 0) continue;
      ok = (CreateDirectoryW((root + d).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) && ok;
    }
    ok = CopyFileW((ui_dir + L"\\ostrel-control.exe").c_str(), (root + L"ostrel-control.exe").c_str(), FALSE) && ok;
    ok = CopyFileW((here + L"\\ostrel_test_httpd.exe").c_str(), (root + L"apache\\bin\\httpd.exe").c_str(), FALSE) &&
         ok;
    ok = CopyFileW((here + L"\\ostrel_test_editor.exe").c_str(), (root + L"editor\\editor.exe").c_str(), FALSE) &&
         ok;
    // Every module's stand-in where its controller looks for it; Tomcat's
    // scripts run its service program and its Java program as the real
    // ones do.
    const struct {
      const wchar_t* standin;
      const wchar_t* path;
    } programs[] = {{L"mysqld", L"mysql\\bin\\mysqld.exe"},
                    {L"filezilla", L"FileZillaFTP\\filezillaserver.exe"},
                    {L"corvane", L"CorvaneMail\\corvane.exe"},
                    {L"tomcat", L"tomcat\\bin\\tomcat7.exe"},
                    {L"tomcat", L"jre\\bin\\java.exe"}};
    for (const auto& program : programs) {
      ok = CopyFileW((here + L"\\ostrel_test_" + program.standin + L".exe").c_str(), (root + program.path).c_str(),
                     FALSE) &&
           ok;
    }
    ok = WriteBytes(root + L"catalina_service.bat",
                    "@echo off\r\n"
                    "if \"%1\"==\"remove\" goto remove\r\n"
                    "\"%~dp0tomcat\\bin\\tomcat7.exe\" //IS//%2\r\n"
                    "exit /b\r\n"
                    ":remove\r\n"
                    "\"%~dp0tomcat\\bin\\tomcat7.exe\" //DS//%2\r\n") &&
         ok;
    ok = WriteBytes(root + L"catalina_start.bat", "@echo off\r\nstart \"\" \"%~dp0jre\\bin\\java.exe\" run\r\n") && ok;
    ok = WriteBytes(root + L"catalina_stop.bat", "@echo off\r\n\"%~dp0jre\\bin\\java.exe\" stop\r\n") && ok;
    if (with_catalogue) {
      ok = CopyFileW((ui_dir + L"\\locale\\en\\LC_MESSAGES\\ostrel_control.mo").c_str(),
                     (root + L"locale\\en\\LC_MESSAGES\\ostrel_control.mo").c_str(), FALSE) &&
           ok;
    }
    root_lower = Lower(Utf8(root));
    return ok;
  }
  std::wstring Exe() const { return root + L"ostrel-control.exe"; }
  std::wstring Ini() const { return root + L"ostrel-control.ini"; }
  std::wstring LogFile() const { return root + L"ostrel-control.log"; }
  std::wstring EditorArgs() const { return root + L"editor\\editor-args.txt"; }
  std::string EditorPath() const { return Utf8(root) + "editor\\editor.exe"; }
};

// The panel's process and window.
class Panel {
 public:
  bool Start(const Distribution& d) {
    if (!program_.Start(Utf8(d.Exe()), "")) return false;
    window_ = WaitForWindow(program_.id(), "TfMain", "", kWaitMs);
    if (!window_) return false;
    log_ = ControlById(window_, ui::kLogView);
    return WaitUntil([&] { return !LogLines().empty(); }, kWaitMs);
  }
  HWND window() const { return window_; }
  DWORD id() const { return program_.id(); }
  HWND Ctl(int id) const { return ControlById(window_, id); }
  HWND RowCtl(int row, ui::RowPart part) const { return Ctl(ui::RowControlId(row, part)); }
  long WaitForExit(DWORD ms) { return program_.WaitForExit(ms); }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string text = RichText(log_);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\r', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // The message of each line (after "] " and the tab) with its tag.
  std::vector<std::string> Messages(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto lines = LogLines();
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::size_t open = lines[i].find('[');
      const std::size_t close = lines[i].find("] \t");
      if (open == std::string::npos || close == std::string::npos) continue;
      out.push_back(lines[i].substr(open + 1, close - open - 1) + ": " + lines[i].substr(close + 3));
    }
    return out;
  }
  bool WaitForMessage(const std::string& tagged, std::size_t from = 0, DWORD ms = kWaitMs) const {
    return WaitUntil(
        [&] {
          for (const auto& m : Messages(from)) {
            if (m == tagged) return true;
          }
          return false;
        },
        ms);
  }
  bool HasMessageContaining(const std::string& part, std::size_t from = 0) const {
    for (const auto& m : Messages(from)) {
      if (m.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool HasMessageStartingWith(const std::string& prefix, std::size_t from = 0) const {
    for (const auto& m : Messages(from)) {
      if (m.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  HWND log() const { return log_; }

 private:
  Program program_;
  HWND window_ = nullptr;
  HWND log_ = nullptr;
};

std::string Ini(const std::string& extra) {
  return "[Common]\r\nEdition=\r\nDebug=0\r\n" + extra;
}

// Whether a visible window of another program lies over `window` (its
// top-level window) higher in the z-order: the display is shared, and
// another test's window may be up for a while.
bool CoveredByOtherProgram(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  DWORD owner = 0;
  GetWindowThreadProcessId(top, &owner);
  RECT r{};
  GetWindowRect(top, &r);
  for (HWND w = GetWindow(top, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    RECT other{}, both{};
    if (pid != owner && IsWindowVisible(w) && GetWindowRect(w, &other) && IntersectRect(&both, &r, &other)) return true;
  }
  return false;
}

// The window painted through before its pixels are read from the screen
// (a window shown a moment ago may not have drawn its controls yet); the
// image is cropped to the window (a menu: the menu alone). A window of
// another program over it is waited out (at most 30 s; a note otherwise).
void SaveShot(HWND window, const std::string& folder, const std::string& name) {
  if (!WaitUntil([&] { return !CoveredByOtherProgram(window); }, 30000)) {
    std::printf("note: %s shot while another program's window covers part of it\n", name.c_str());
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(100);
  Check(SaveWindowImage(window, folder + "\\" + name + ".bmp"), "screenshot " + name);
}

// A colour on the screen, checked by polling until the repaint shows it (at
// most kPaintWaitMs), never by a single read; a failure names the colour
// read last (0xBBGGRR).
bool CheckColourSoon(HWND control, int dx, int dy, COLORREF colour, const std::string& what) {
  COLORREF last = CLR_INVALID;
  const bool ok = WaitUntil(
      [&] {
        last = PixelAtCentre(control, dx, dy);
        return last == colour;
      },
      kPaintWaitMs);
  char got[40];
  std::snprintf(got, sizeof got, " (read 0x%06lX last)", static_cast<unsigned long>(last));
  Check(ok, ok ? what : what + got);
  return ok;
}

bool SameRect(const RECT& r, int x, int y, int w, int h) {
  return r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == h;
}

// Every row's controls at their places with their texts, and what is
// enabled for a row with a controller (Apache) and without (the others).
void CheckLayout(const Panel& p) {
  RECT client{};
  GetClientRect(p.window(), &client);
  Check(client.right == 725 && client.bottom == 486, "client area is 725 x 486");
  const LONG style = GetWindowLongW(p.window(), GWL_STYLE);
  Check((style & WS_SYSMENU) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
        "fixed border, close button only");
  const int rows_y[5] = {39, 70, 101, 131, 163};
  const char* names[5] = {"Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"};
  for (int row = 0; row < 5; ++row) {
    const std::string n = names[row];
    const int y = 40 + rows_y[row];
    const bool wide = row >= 3;
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartService)), 29, y, 24, 24), n + " service button place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartStatus)), 68, y, 75, 25), n + " status panel place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartPIDs)), 150, y + 1, 57, 26), n + " PIDs label place");
    Check(SameRect(ClientRectInParent(p.RowCtl(row, ui::kPartPorts)), wide ? 206 : 223, y + 1, wide ? 118 : 101, 26),
          n + " ports label place");
    const ui::RowPart parts[4] = {ui::kPartAction, ui::kPartAdmin, ui::kPartConfig, ui::kPartLogs};
    const char* captions[4] = {"Start", "Admin", "Config", "Logs"};
    const int xs[4] = {339, 410, 481, 551};
    for (int i = 0; i < 4; ++i) {
      HWND b = p.RowCtl(row, parts[i]);
      Check(SameRect(ClientRectInParent(b), xs[i], y, 65, 25), n + " " + captions[i] + " button place");
      CheckText(TextOf(b), captions[i], n + " " + captions[i] + " button text");
      const bool enabled_expected = parts[i] != ui::kPartAdmin;  // Admin waits for a running module
      Check(IsEnabled(b) == enabled_expected, n + " " + captions[i] + (enabled_expected ? " enabled" : " disabled"));
    }
    CheckText(TextOf(p.RowCtl(row, ui::kPartStatus)), n, n + " status caption");
    // Corvane runs as a plain program only.
    Check(IsEnabled(p.RowCtl(row, ui::kPartService)) == (row != 3),
          n + (row != 3 ? " service button enabled" : " service button disabled"));
  }
  const struct {
    int id;
    const char* text;
  } texts[] = {{ui::kModulesGroup, "Modules"},   {ui::kHeadingServices, "Service"}, {ui::kHeadingModules, "Module"},
               {ui::kHeadingPIDs, "PID(s)"},     {ui::kHeadingPorts, "Port(s)"},    {ui::kHeadingActions, "Actions"},
               {ui::kConfigButton, "Config"},    {ui::kNetstatButton, "Netstat"},   {ui::kShellButton, "   Shell"},
               {ui::kExplorerButton, "Explorer"}, {ui::kServicesButton, "Services"}, {ui::kHelpButton, "Help"},
               {ui::kQuitButton, "Quit"}};
  for (const auto& t : texts) CheckText(TextOf(p.Ctl(t.id)), t.text, std::string("text of ") + t.text);
  int y = 9;
  for (int id = ui::kConfigButton; id <= ui::kQuitButton; ++id, y += 32) {
    Check(SameRect(ClientRectInParent(p.Ctl(id)), 631, y, 92, 28), "right-hand button " + TextOf(p.Ctl(id)) + " place");
    Check(IsEnabled(p.Ctl(id)), "right-hand button " + TextOf(p.Ctl(id)) + " enabled");
  }
  Check(SameRect(ClientRectInParent(p.log()), 8, 240, 713, 217), "log view at (8, 240), 713 x 217");
  Check(!IsEnabled(p.Ctl(ui::kStatusBar)), "status bar disabled");
  Check(GetWindowLongPtrW(p.RowCtl(0, ui::kPartService), GWLP_USERDATA) == 10, "Apache service image 10");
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
  const std::string expected(reinterpret_cast<const char*>(kShellBatchFixture), sizeof kShellBatchFixture);
  Check(WaitUntil([&] { return ReadBytes(batch) == expected; }, kWaitMs),
        "first click writes ostrels_shell.bat with the fixture's bytes");
  // Wine runs a batch file as %COMSPEC% /s/c <file>, without quotes: the
  // stand-in records the words of that command line.
  auto opened = [&] {
    std::string words = Lower(ReadBytes(d.EditorArgs()));
    for (char& ch : words) ch = ch == '\n' ? ' ' : ch;
    const std::string tail = Lower("/s/c " + Utf8(batch) + " -- ");
    return words.size() >= tail.size() && words.compare(words.size() - tail.size(), tail.size(), tail) == 0;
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
  Check(p.WaitForMessage("main: Executing \"services.msc\"", mark), "services button: Executing \"services.msc\"");
}

// The network button: the listener window at the main window's place, its
// layout, legends and columns; two client connections of this driver listed
// green, the closed one maroon; the Port heading sorts by port.
void NetstatSteps(const Panel& p, const std::string& shots) {
  // Placed where the whole listener window fits on the screen.
  SetWindowPos(p.window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  RECT main_rect{};
  GetWindowRect(p.window(), &main_rect);
  ClickAsync(p.Ctl(ui::kNetstatButton));
  HWND w = WaitForWindow(p.id(), "TfNetstat", "", kWaitMs);
  Check(w != nullptr, "network button shows the listener window");
  if (!w) return;
  CheckText(TextOf(w), "Netstat - TCP Listening sockets", "listener window caption");
  RECT r{};
  GetWindowRect(w, &r);
  Check(r.left == main_rect.left && r.top == main_rect.top, "listener window at the main window's left and top");
  RECT client{};
  GetClientRect(w, &client);
  Check(client.right == 723 && client.bottom == 663, "listener window client area 723 x 663");
  Check((GetWindowLongPtrW(w, GWL_STYLE) & WS_THICKFRAME) && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW),
        "a sizeable tool window");
  HWND list = ControlById(w, ui::kNetList);
  Check(SameRect(ClientRectInParent(list), 4, 32, 714, 605), "list view at (4, 32), 714 x 605");
  Check((GetWindowLongPtrW(list, GWL_STYLE) & (LVS_REPORT | LVS_OWNERDATA)) == (LVS_REPORT | LVS_OWNERDATA) &&
            (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT),
        "a virtual report list with whole-row selection");
  const auto columns = ListViewColumns(list);
  const struct {
    const char* heading;
    int width;
    bool right;
  } expected_columns[] = {{"Address", 115, false}, {"Port", 57, true}, {"PID", 57, true}, {"Name", 175, false}};
  Check(columns.size() == 4, "four columns");
  for (std::size_t i = 0; i < columns.size() && i < 4; ++i) {
    const auto& e = expected_columns[i];
    Check(columns[i].heading == e.heading && columns[i].width == e.width && columns[i].right_aligned == e.right,
          std::string("column ") + e.heading);
  }
  HWND refresh = ControlById(w, ui::kNetRefresh);
  CheckText(TextOf(refresh), "Refresh", "Refresh button");
  Check(SameRect(ClientRectInParent(refresh), 723 - 4 - 86, 3, 86, 25), "Refresh button at the top right, 86 x 25");
  const struct {
    int id;
    const char* text;
    COLORREF background;
  } legends[] = {{ui::kNetLegendActive, "Active sockets", RGB(255, 255, 255)},
                 {ui::kNetLegendNew, "New sockets", RGB(0, 255, 0)},
                 {ui::kNetLegendOld, "Old sockets", RGB(128, 0, 0)}};
  for (const auto& l : legends) {
    HWND panel = ControlById(w, l.id);
    CheckText(TextOf(panel), l.text, std::string("legend ") + l.text);
    CheckColourSoon(panel, -43, -8, l.background, std::string("legend colour of ") + l.text);
  }
  // Under Wine every row of the port table has owner 0, so the list stays
  // empty; its lines are checked against a fake table natively.
  SaveShot(w, shots, "panel-netstat");

  // The Port heading: a click on it reaches the list and the window goes on.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const LPARAM at = MAKELPARAM(115 + 28, 8);
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(header, WM_LBUTTONUP, 0, at);
  Sleep(600);
  Check(ListViewColumns(list).size() == 4, "after the Port heading click the window still answers");

  // Sizing: the list follows the window on all four sides, Refresh stays at the right.
  SetWindowPos(w, nullptr, 0, 0, r.right - r.left - 200, r.bottom - r.top - 100, SWP_NOMOVE | SWP_NOZORDER);
  Check(WaitUntil([&] { return SameRect(ClientRectInParent(list), 4, 32, 514, 505); }, kWaitMs),
        "the list follows the window's size");
  Check(SameRect(ClientRectInParent(refresh), 523 - 4 - 86, 3, 86, 25), "Refresh keeps to the right edge");
  Sleep(500);  // the moved controls repainted
  SaveShot(w, shots, "panel-netstat-smaller");
  PostMessageW(w, WM_CLOSE, 0, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "closing hides the listener window");
  Check(IsWindowVisible(p.window()) != FALSE, "the main window stays");
}

// The coloured runs of log line `index` (0-based).
std::vector<ColourRun> RunsOfLine(const Panel& p, std::size_t index) {
  const auto lines = p.LogLines();
  if (index >= lines.size()) return {};
  int from = 0;
  for (std::size_t i = 0; i < index; ++i) from += static_cast<int>(Wide(lines[i]).size()) + 1;
  return RichRuns(p.log(), from, from + static_cast<int>(Wide(lines[index]).size()));
}

std::size_t LineIndexOf(const Panel& p, const std::string& text) {
  const auto lines = p.LogLines();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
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
  Check(m.size() == expected.size(), "no more start-up lines than these (" + std::to_string(m.size()) + ")");
  const std::vector<ColourRun> runs = RunsOfLine(p, 0);
  // Four runs: the black "] ", tab and text of a default line are one.
  Check(runs.size() == 4, "first line has four coloured runs");
  if (runs.size() == 4) {
    Check(runs[0].colour == RGB(128, 128, 128) && runs[0].text.size() > 2 &&
              runs[0].text.compare(runs[0].text.size() - 2, 2, "  ") == 0,
          "time in grey followed by two blanks");
    Check(runs[1].text == "[" && runs[1].colour == RGB(0, 0, 0), "\"[\" in black");
    Check(runs[2].text == "main" && runs[2].colour == RGB(0, 0, 255), "tag \"main\" in blue");
    Check(runs[3].text == "] \tOstrels Control Panel is starting!" && runs[3].colour == RGB(0, 0, 0),
          "\"] \" and tab, then the default line's text, in black");
  }
  const std::vector<ColourRun> warning = RunsOfLine(p, 6);
  const bool warning_blue = !warning.empty() && warning.back().text.rfind("WARNING: your installation", 0) == 0 &&
                            warning.back().colour == RGB(0, 0, 255);
  Check(warning_blue, "the special-character warning in blue");
}

void AnswerConfirm(DWORD pid, const std::string& question, int button) {
  HWND box = WaitForDialog(pid, "Confirm", kWaitMs);
  Check(box != nullptr, "confirmation box for: " + question);
  if (!box) return;
  const auto texts = StaticTexts(box);
  bool found = false;
  for (const auto& t : texts) found = found || t == question;
  Check(found, "the box asks \"" + question + "\"");
  Click(GetDlgItem(box, button));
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

void Join(const std::vector<std::string>& lines, const std::string& what) {
  std::string all;
  for (const auto& l : lines) all += "    " + l + "\n";
  std::printf("%s:\n%s", what.c_str(), all.c_str());
}

// The ids of the processes running the program at this full path.
std::vector<DWORD> ProcessesOf(const std::wstring& path) {
  std::vector<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID);
    if (!h) continue;
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(h, 0, image, &size) && lstrcmpiW(image, path.c_str()) == 0) {
      ids.push_back(e.th32ProcessID);
    }
    CloseHandle(h);
  }
  CloseHandle(snap);
  return ids;
}

// Ends, by id, every process still running the program at this path.
void EndProcessesOf(const std::wstring& path) {
  for (DWORD id : ProcessesOf(path)) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
      TerminateProcess(h, 1);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
  }
}

bool StatusIs(const Panel& p, int row, COLORREF colour) {
  return PixelAtCentre(p.RowCtl(row, ui::kPartStatus), 0, 9) == colour;
}

// The status panel of `row` showing `colour` (CheckColourSoon).
bool CheckStatusSoon(const Panel& p, int row, COLORREF colour, const std::string& what) {
  return CheckColourSoon(p.RowCtl(row, ui::kPartStatus), 0, 9, colour, what);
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

// Start from the row: light green by pixel, PIDs shown, "Stop"; then Stop:
// PIDs gone, back to the button face.
void StartAndStopRow(const Panel& p, int row, const std::string& name, const std::string& shots) {
  ClickAsync(p.RowCtl(row, ui::kPartAction));
  CheckStatusSoon(p, row, kLightGreen, name + " Start: status panel light green (pixel)");
  Check(WaitUntil([&] { return !TextOf(p.RowCtl(row, ui::kPartPIDs)).empty(); }, kWaitMs), name + " Start: PIDs shown");
  CheckText(TextOf(p.RowCtl(row, ui::kPartAction)), "Stop", name + " Start: action button says Stop");
  SaveShot(p.window(), shots, "panel-" + Lower(name) + "-running");
  ClickAsync(p.RowCtl(row, ui::kPartAction));
  Check(WaitUntil([&] { return TextOf(p.RowCtl(row, ui::kPartPIDs)).empty(); }, kWaitMs), name + " Stop: PIDs gone");
  CheckStatusSoon(p, row, GetSysColor(COLOR_BTNFACE), name + " Stop: status panel back to the button face (pixel)");
}

// A module run as a service: the row's service button installs it (Yes),
// Start and Stop, then the service button removes it.
void ServiceRowSteps(const Panel& p, int row, const std::string& name, const std::string& service,
                     const std::string& shots) {
  ClickAsync(p.RowCtl(row, ui::kPartService));
  AnswerConfirm(p.id(), "Install the " + name + " service?", IDYES);
  Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs), name + " service installed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(row, ui::kPartService)) == 11; }, kWaitMs), name + " service image 11");
  StartAndStopRow(p, row, name, shots);
  ClickAsync(p.RowCtl(row, ui::kPartService));
  AnswerConfirm(p.id(), "Uninstall the " + name + " service?", IDYES);
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs), name + " service removed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(row, ui::kPartService)) == 10; }, kWaitMs), name + " service image 10");
}

// Tomcat counts as running when the owner of its HTTP port is its process;
// under Wine that owner is always process 0 (the TCP table names no owner),
// so the row never turns green here and keeps offering Start, and Stop
// cannot be clicked. What can be seen: the service installed from the row,
// Start logging its attempt and starting the service program, and the row
// not claiming a running module.
void TomcatRowSteps(const Panel& p, const Distribution& d, const std::string& service) {
  const std::wstring server = d.root + L"tomcat\\bin\\tomcat7.exe";
  ClickAsync(p.RowCtl(4, ui::kPartService));
  AnswerConfirm(p.id(), "Install the Tomcat service?", IDYES);
  Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs), "Tomcat service installed from its row");
  const std::size_t mark = p.LogLines().size();
  ClickAsync(p.RowCtl(4, ui::kPartAction));
  const bool attempt = p.WaitForMessage("Tomcat: Attempting to start the Tomcat service...", mark);
  Check(attempt, "Tomcat Start: the attempt logged");
  Check(WaitUntil([&] { return ProcessesOf(server).size() == 1; }, kWaitMs), "Tomcat Start: its service program runs");
  if (!attempt) Join(p.Messages(mark), "Tomcat lines");
  Check(!StatusIs(p, 4, kLightGreen) && TextOf(p.RowCtl(4, ui::kPartAction)) == "Start",
        "Tomcat: not shown running under Wine (port owner 0)");
  // The row cannot stop it, so the driver ends the service program by id;
  // then the row's service button removes the stopped service.
  EndProcessesOf(server);
  Check(ProcessesOf(server).empty(), "Tomcat: service program ended by the driver");
  const std::size_t removal = p.LogLines().size();
  ClickAsync(p.RowCtl(4, ui::kPartService));
  AnswerConfirm(p.id(), "Uninstall the Tomcat service?", IDYES);
  Check(p.WaitForMessage("Tomcat: Tomcat service installed or removed successfully!", removal),
        "Tomcat service removal: success line");
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs), "Tomcat service removed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(4, ui::kPartService)) == 10; }, kWaitMs), "Tomcat service image 10");
}

// Every row other than Apache's started and stopped from the window.
void OtherRowsSteps(const Panel& p, const Distribution& d, const ModuleServices& services, const std::string& shots) {
  ServiceRowSteps(p, 1, "MySQL", services.mysql, shots);
  ServiceRowSteps(p, 2, "FileZilla", services.filezilla, shots);
  StartAndStopRow(p, 3, "Corvane", shots);
  TomcatRowSteps(p, d, services.tomcat);
}

// Whatever a failed check left behind: the services and the stand-ins.
void CleanUpModules(const Distribution& d, const ModuleServices& services) {
  for (const std::string& s : {services.mysql, services.filezilla, services.tomcat}) ForceRemoveService(s);
  for (const wchar_t* program : {L"mysql\\bin\\mysqld.exe", L"FileZillaFTP\\filezillaserver.exe",
                                 L"CorvaneMail\\corvane.exe", L"tomcat\\bin\\tomcat7.exe", L"jre\\bin\\java.exe"}) {
    EndProcessesOf(d.root + program);
  }
}

// Removes the Apache service and runs CleanUpModules however the main run
// ends, early returns included.
struct ModulesCleanUp {
  const Distribution& d;
  const std::string& apache_service;
  const ModuleServices& services;
  ~ModulesCleanUp() {
    ForceRemoveService(apache_service);
    CleanUpModules(d, services);
  }
};

// The main run: layout, start-up lines, service, start/stop, tray, menus,
// editor, close/show, quit and the log file.
// The top-left corner of a window on the screen.
POINT TopLeft(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return {r.left, r.top};
}

// A panel dialog shown by a click on its button: the window of its class,
// or null when none appeared in time.
HWND ShowDialogBy(const Panel& p, int button, const char* window_class) {
  ClickAsync(p.Ctl(button));
  return WaitForWindow(p.id(), window_class, "", kWaitMs);
}

// Closes a dialog as "取消"/"关闭" do and waits until it is hidden.
void Dismiss(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  WaitUntil([&] { return !IsWindowVisible(dialog); }, kWaitMs);
}

// A dialog's caption, client size and place: at `origin`, or centred on the
// screen when `origin` is null.
void CheckDialog(HWND w, const std::string& what, const std::string& caption, int width, int height,
                 const POINT* origin) {
  CheckText(TextOf(w), caption, what + " caption");
  RECT r{}, client{};
  GetWindowRect(w, &r);
  GetClientRect(w, &client);
  Check(client.right == width && client.bottom == height,
        what + " client area " + std::to_string(width) + " x " + std::to_string(height));
  if (origin) {
    Check(r.left == origin->x && r.top == origin->y, what + " at the main window's left and top");
  } else {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    Check(std::abs(r.left - x) <= 1 && std::abs(r.top - y) <= 1, what + " centred on the screen");
  }
}

// A message box of the panel with this caption: its text, then OK. Empty
// when none appeared.
std::string AnswerBox(DWORD pid, const std::string& caption) {
  HWND box = WaitForDialogUtf8(pid, caption, kWaitMs);
  if (!box) return "";
  std::string text;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && !TextUtf8(c).empty()) text = TextUtf8(c);
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kWaitMs);
  return text;
}

// Presses Esc in `control` the way the keyboard does: through the panel's
// message loop.
void PressEscape(HWND control) {
  PostMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(control, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
}

// Where the value of `key` in `section` of a settings file starts, or npos.
std::size_t ValueAt(const std::string& ini, const std::string& section, const std::string& key) {
  const std::size_t s = ini.find("[" + section + "]\r\n");
  if (s == std::string::npos) return s;
  const std::size_t at = ini.find("\r\n" + key + "=", s);
  const std::size_t next = ini.find("\r\n[", s + 1);
  if (at == std::string::npos || (next != std::string::npos && at > next)) return std::string::npos;
  return at + 2 + key.size() + 1;
}

std::string KeyValue(const std::string& ini, const std::string& section, const std::string& key) {
  const std::size_t from = ValueAt(ini, section, key);
  return from == std::string::npos ? "<no " + key + ">" : ini.substr(from, ini.find("\r\n", from) - from);
}

// The settings file with `key` of `section` set to `value`.
std::string WithKey(std::string ini, const std::string& section, const std::string& key, const std::string& value) {
  const std::size_t from = ValueAt(ini, section, key);
  if (from == std::string::npos) return ini + "<no " + key + ">";
  return ini.replace(from, ini.find("\r\n", from) - from, value);
}

// The settings dialog: its place and controls, the debug detail list, Esc,
// a save that changes one key, the service and port settings with every
// refusal, the log font through the font chooser.
void ConfigDialogSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  const POINT origin = TopLeft(p.window());
  HWND w = ShowDialogBy(p, ui::kConfigButton, "TfConfig");
  Check(w != nullptr, "Config shows the settings dialog");
  if (!w) return;
  auto ctl = [&](int id) { return ControlById(w, id); };
  CheckDialog(w, "settings dialog", "Config", 343, 397, &origin);
  Check(IsEnabled(p.window()), "the main window stays usable (not modal)");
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
  Check(SendMessageW(ctl(ui::kCfgDebugDetails), CB_GETCURSEL, 0, 0) == 0, "detail list shows level 0");
  SaveShot(w, shots, "panel-config-dialog");
  Click(ctl(ui::kCfgDebug));
  Check(!IsWindowVisible(ctl(ui::kCfgDebugDetails)), "unticking debug hides it at once");

  // The editor's file picker: it starts in the editor's folder with its name
  // chosen; the file accepted there lands in the field with its full path.
  constexpr int kPickerFileName = 0x47c;  // the picker's file name box
  ClickAsync(ctl(ui::kCfgSelectEditor));
  HWND picker = WaitForDialog(p.id(), "Open", kWaitMs);
  Check(picker != nullptr, "... opens the file picker");
  if (picker) {
    HWND name = GetDlgItem(picker, kPickerFileName);
    CheckText(TextOf(name), "editor.exe", "the picker starts with the editor's file name");
    constexpr int kPickerLookIn = 0x471;  // the folder the picker shows
    CheckText(TextOf(GetDlgItem(picker, kPickerLookIn)), "editor", "the picker starts in the editor's folder");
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
  CheckText(TextOf(ctl(ui::kCfgEditor)), d.EditorPath(), "after Esc the editor field is the stored one");
  Check(!IsChecked(ctl(ui::kCfgMinimized)), "after Esc the box is the stored one");

  // A save without changes writes every key; a second one changing the
  // browser (typed with blanks around it) changes that line only.
  ClickAsync(ctl(ui::kCfgSave));
  CheckText(AnswerBox(p.id(), "温馨提示:"), "配置修改成功!", "save: the success box");
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "save closes the dialog");
  const std::string full = ReadBytes(d.Ini());
  Check(full.find("\r\nBrowser=\r\n") != std::string::npos, "save writes every key");
  ClickAsync(p.Ctl(ui::kConfigButton));
  WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, kWaitMs);
  SetText(ctl(ui::kCfgBrowser), "  " + d.EditorPath() + " ");
  ClickAsync(ctl(ui::kCfgSave));
  AnswerBox(p.id(), "温馨提示:");
  WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs);
  Check(ReadBytes(d.Ini()) == WithKey(full, "Common", "Browser", d.EditorPath()),
        "the browser saved without its blanks, every other byte as it was");
}

// The service and port settings dialog, opened from the settings dialog.
void ServiceSettingsSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  HWND config = WaitForWindow(p.id(), "TfConfig", "", 0, false);
  ClickAsync(p.Ctl(ui::kConfigButton));
  WaitUntil([&] { return IsWindowVisible(config) != FALSE; }, kWaitMs);
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  HWND w = WaitForWindow(p.id(), "TfServiceSettings", "", kWaitMs);
  Check(w != nullptr, "the service and port settings dialog shows");
  if (!w) return;
  auto field = [&](int i) { return ControlById(w, ui::kSvcFieldBase + i); };
  CheckDialog(w, "service settings", "Service Settings", 475, 235, nullptr);
  Check(!IsEnabled(config) && !IsEnabled(p.window()), "modal: the settings dialog and the main window wait");
  HWND tabs = ControlById(w, ui::kSvcPages);
  Check(SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 4 && TextOf(ControlById(w, ui::kSvcGroup)) == "Tomcat Settings",
        "opens on the Tomcat page");
  Check(IsWindowVisible(field(15)) && !IsWindowVisible(field(0)), "only the Tomcat fields shown");
  SaveShot(w, shots, "panel-service-settings");
  // A click on the first tab shows the Apache page.
  PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 10));
  PostMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM(15, 10));
  Check(WaitUntil([&] { return TextOf(ControlById(w, ui::kSvcGroup)) == "Apache Settings"; }, kWaitMs),
        "a click on the Apache tab shows its page");
  Check(IsWindowVisible(field(0)) && !IsWindowVisible(field(15)), "only the Apache fields shown");
  std::vector<std::string> original;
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
  SetText(field(16), "0");
  ClickAsync(ControlById(w, IDOK));
  const std::vector<std::string> expected = {
      "Apache Name: \"Apache 2\" is not a valid name.", "Apache Main: \"80a\" is not a valid number.",
      "MySQL Name: \"my\"sql\" is not a valid name.", "MySQL: \"\" is not a valid number.",
      "FileZilla Name: \"   \" is not a valid name."};
  for (const auto& e : expected) CheckText(AnswerBox(p.id(), "ostrel-control"), e, "refusal box: " + e);
  Check(WaitForDialog(p.id(), "ostrel-control", 500) == nullptr, "no further box");
  Check(IsWindowVisible(w) != FALSE, "refusals keep the dialog open");
  Check(ReadBytes(d.Ini()) == ini_before, "refusals save nothing");

  // Fixed: saved and closed; only the Tomcat port changed in the file.
  for (int i : {0, 1, 3, 4}) SetText(field(i), original[static_cast<std::size_t>(i)]);
  SetText(field(5), "");
  ClickAsync(ControlById(w, IDOK));
  CheckText(AnswerBox(p.id(), "ostrel-control"), "FileZilla Name: \"\" is not a valid name.", "empty name refused");
  SetText(field(5), original[5]);
  ClickAsync(ControlById(w, IDOK));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs), "all valid: saved and closed");
  Check(WaitUntil([&] { return IsEnabled(config) && IsEnabled(p.window()); }, kWaitMs),
        "closed: the settings dialog and the main window usable again");
  std::string expected_ini = WithKey(ini_before, "ServicePorts", "Tomcat", "0");
  Check(ReadBytes(d.Ini()) == expected_ini, "port 0 accepted; every other byte as it was");
  if (ReadBytes(d.Ini()) != expected_ini) std::printf("%s\n---\n%s\n", ReadBytes(d.Ini()).c_str(), expected_ini.c_str());

  // Again: the Apache page (the last shown); Esc closes without saving.
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  w = WaitForWindow(p.id(), "TfServiceSettings", "", kWaitMs);
  if (!w) return;
  Check(TextOf(ControlById(w, ui::kSvcGroup)) == "Apache Settings", "reopens on the page last shown");
  CheckText(TextOf(field(16)), "0", "fields refilled from the settings");
  SetText(field(16), "12345");
  PressEscape(field(16));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs), "Esc closes it");
  Check(ReadBytes(d.Ini()) == expected_ini, "Esc saves nothing");
  // The Tomcat port back as it was, for the rest of the run.
  ClickAsync(ControlById(config, ui::kCfgServiceSettings));
  w = WaitForWindow(p.id(), "TfServiceSettings", "", kWaitMs);
  if (!w) return;
  SetText(field(16), KeyValue(ini_before, "ServicePorts", "Tomcat"));
  ClickAsync(ControlById(w, IDOK));
  Check(WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, kWaitMs) && ReadBytes(d.Ini()) == ini_before,
        "the port restored: the file as before");
  Dismiss(config);
}

// Wine's font chooser ("Font"): the face and size chosen in its lists,
// then OK, Cancel or Apply (`command`).
constexpr int kChooserFaceList = 0x470, kChooserSizeList = 0x472, kChooserApply = 0x402;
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
    if (SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) ==
        CB_ERR) {
      return false;
    }
    SendMessageW(fd, WM_COMMAND, MAKEWPARAM(l.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  PostMessageW(fd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(fd, command)));
  return true;
}

// The log font dialog, opened from the settings dialog: the chooser's
// Cancel keeps the font shown, its OK shows the chosen one, "取消" changes
// nothing, "保存" changes the log view at once and the settings file.
void LogFontSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  HWND config = WaitForWindow(p.id(), "TfConfig", "", 0, false);
  const RichFont log_font = RichFontAt(p.log(), 0);
  auto open = [&] {
    ClickAsync(p.Ctl(ui::kConfigButton));
    WaitUntil([&] { return IsWindowVisible(config) != FALSE; }, kWaitMs);
    ClickAsync(ControlById(config, ui::kCfgLogSettings));
    return WaitForWindow(p.id(), "TfLogOptions", "", kWaitMs);
  };
  HWND w = open();
  Check(w != nullptr, "the log font dialog shows");
  if (!w) return;
  const POINT origin = TopLeft(p.window());
  CheckDialog(w, "log font dialog", "Log Options", 264, 147, &origin);
  HWND face = ControlById(w, ui::kLogFontEdit), size = ControlById(w, ui::kLogFontSizeEdit);
  const std::string shown_face = TextOf(face), shown_size = TextOf(size);
  Check(shown_face == log_font.face && shown_size == std::to_string(log_font.points),
        "the edits show the log view's font (" + shown_face + " " + shown_size + ")");
  Check(!IsEnabled(face) && !IsEnabled(size), "both edits disabled");
  Check(!IsEnabled(config) && !IsEnabled(p.window()), "modal: the settings dialog and the main window wait");
  SaveShot(w, shots, "panel-log-font");
  const std::string ini_before = ReadBytes(d.Ini());

  // The chooser cancelled: the edits as they were.
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.id(), "Courier New", "12", IDCANCEL), "chooser: Courier New 12 picked, then Cancel");
  Check(WaitUntil([&] { return WaitForDialog(p.id(), "Font", 0) == nullptr; }, kWaitMs), "chooser closed");
  Check(TextOf(face) == shown_face && TextOf(size) == shown_size, "chooser cancelled: the edits unchanged");

  // OK in the chooser, then "取消": nothing changes.
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.id(), "Courier New", "12", IDOK), "chooser: Courier New 12, OK");
  Check(WaitUntil([&] { return TextOf(face) == "Courier New" && TextOf(size) == "12"; }, kWaitMs),
        "the edits show Courier New 12");
  ClickAsync(ControlById(w, IDCANCEL));
  Check(WaitUntil([&] { return !IsWindow(w); }, kWaitMs), "取消 closes the dialog");
  Check(RichFontAt(p.log(), 0) == log_font, "取消: the log view's font unchanged");
  Check(ReadBytes(d.Ini()) == ini_before, "取消: the settings file unchanged");

  // OK in the chooser, then "保存".
  w = open();
  if (!w) return;
  face = ControlById(w, ui::kLogFontEdit);
  size = ControlById(w, ui::kLogFontSizeEdit);
  ClickAsync(ControlById(w, ui::kLogFontSelect));
  Check(UseFontChooser(p.id(), "Courier New", "12", IDOK), "chooser again: Courier New 12, OK");
  WaitUntil([&] { return TextOf(face) == "Courier New"; }, kWaitMs);
  ClickAsync(ControlById(w, ui::kLogFontSave));
  Check(WaitUntil([&] { return !IsWindow(w); }, kWaitMs), "保存 closes the dialog");
  const RichFont now = RichFontAt(p.log(), 0);
  Check(now == RichFont{"Courier New", 12}, "保存: the log view in Courier New 12 (" + now.face + " " +
                                                 std::to_string(now.points) + ")");
  const std::string ini = ReadBytes(d.Ini());
  Check(ini == WithKey(WithKey(ini_before, "LogSettings", "Font", "Courier New"), "LogSettings", "FontSize", "12"),
        "保存: Font and FontSize stored, every other byte as it was");
  Dismiss(config);
}

// The help dialog: its place, texts and links; the read-me missing from the
// panel's current folder.
void HelpSteps(const Panel& p, const Distribution& d, const std::string& shots) {
  const POINT origin = TopLeft(p.window());
  HWND w = ShowDialogBy(p, ui::kHelpButton, "TfHelp");
  Check(w != nullptr, "Help shows the help dialog");
  if (!w) return;
  CheckDialog(w, "help dialog", "Help", 422, 225, &origin);
  Check(IsEnabled(p.window()), "not modal");
  CheckText(TextOf(ControlById(w, ui::kHelpEngLink)), "https://www.ostrels.org/tutorial/", "tutorial link");
  CheckText(TextOf(ControlById(w, ui::kHelpGerLink)), "https://www.ostrels.org/support/", "support link");
  SaveShot(w, shots, "panel-help");
  // BrowserApp is the stand-in editor (saved above): it gets the address.
  DeleteFileW(d.EditorArgs().c_str());
  HWND link = ControlById(w, ui::kHelpGerLink);
  PostMessageW(w, WM_COMMAND, MAKEWPARAM(ui::kHelpGerLink, STN_CLICKED), reinterpret_cast<LPARAM>(link));
  Check(WaitUntil([&] { return ReadBytes(d.EditorArgs()).find("https://www.ostrels.org/support/") == 0; }, kWaitMs),
        "the support link opens its address with BrowserApp");
  ClickAsync(ControlById(w, ui::kHelpReadMe));
  CheckText(AnswerBox(p.id(), "ostrel-control"), "readme_en.txt 文件不存在!",
            "说明 without readme_en.txt in the current folder: the message");
  PressEscape(ControlById(w, ui::kHelpReadMe));
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), "Esc closes the help dialog");
}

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
  AnswerConfirm(p.id(), "Install the Tomcat service?", IDYES);
  Check(WaitUntil([&] { return ProcessesOf(java).size() == 1; }, kWaitMs), "wait: the service script runs and waits");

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
      Check(WaitUntil([&] { return FocusOf(w) == field; }, kWaitMs), what + ": a clicked field has the focus");
      HWND next = GetNextDlgTabItem(w, field, FALSE);
      PostMessageW(field, WM_KEYDOWN, VK_TAB, 0x000F0001);
      PostMessageW(field, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001));
      Check(next != field && WaitUntil([&] { return FocusOf(w) == next; }, kWaitMs),
            what + ": Tab moves the focus to the next field");
    }
    PressEscape(field);
    Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs), what + ": Esc closes it");
  }

  PostMessageW(p.window(), kFaultTest, 2, 0);
  Check(WaitUntil([&] { return p.HasMessageStartingWith("EXCEPTION: Access violation at address ", mark); }, kWaitMs),
        "fault during a wait: logged with EXCEPTION");
  Sleep(1200);  // two rounds of the wait
  Check(ProcessesOf(java).size() == 1 && p.WaitForExit(0) == -1, "fault during a wait: the script and the panel go on");
  EndProcessesOf(java);
  Check(p.WaitForMessage("Tomcat: The service could not be (un)installed!", mark),
        "fault during a wait: the command finishes when the script ends (its last line)");
  const std::wstring corvane = d.root + L"CorvaneMail\\corvane.exe";
  Program mail;
  Check(mail.Start(Utf8(corvane), ""), "the mail server stand-in started from outside");
  CheckStatusSoon(p, 3, kLightGreen, "fault during a wait: the status timer runs again (Corvane row light green)");
  EndProcessesOf(corvane);
  CheckStatusSoon(p, 3, GetSysColor(COLOR_BTNFACE), "the mail server ended: its row back to the button face");
  WriteBytes(script, old_script);
}

void MainRun(const std::string& shots) {
  Distribution d;
  const std::string service = "ostrelgui" + std::to_string(GetCurrentProcessId());
  const int port = 21000 + static_cast<int>(GetCurrentProcessId() % 20000);
  if (!d.Make(L"ostrel gui " + std::to_wstring(GetCurrentProcessId()), true)) {
    Check(false, "distribution root made");
    return;
  }
  WriteBytes(d.root + L"readme_en.txt", "Ostrel for Windows Version 1.8.2 (built 2013)\r\nmore\r\n");
  // Every module on free ports of its own and with services named for this
  // run: port + 1 MySQL, + 2 and + 3 FileZilla, + 4 .. + 10 Corvane, + 11
  // and + 12 Tomcat.
  const ModuleServices services = ModuleServices::ForRun();
  std::string ports = "Apache=" + std::to_string(port) + "\r\nApacheSSL=-1\r\nMySQL=" + std::to_string(port + 1) +
                      "\r\nFileZilla=" + std::to_string(port + 2) + "\r\nFileZillaAdmin=" + std::to_string(port + 3) +
                      "\r\n";
  for (int i = 1; i <= 7; ++i) ports += "Corvane" + std::to_string(i) + "=" + std::to_string(port + 3 + i) + "\r\n";
  ports += "Tomcat=" + std::to_string(port + 11) + "\r\nTomcatHTTP=" + std::to_string(port + 12) + "\r\n";
  const std::string ini = Ini("Editor=" + d.EditorPath() + "\r\n[ServiceNames]\r\nApache=" + service +
                              "\r\nMySQL=" + services.mysql + "\r\nFileZilla=" + services.filezilla +
                              "\r\nTomcat=" + services.tomcat + "\r\n[ServicePorts]\r\n" + ports +
                              "[UserConfigs]\r\nApache=apache\\conf\\extra\\mine.conf|php\\more.ini\r\n");
  WriteBytes(d.Ini(), ini);
  const ModulesCleanUp clean_up{d, service, services};
  WriteBytes(d.root + L"mysql\\bin\\my.ini", "[mysqld]\r\nport=" + std::to_string(port + 1) + "\r\n");

  // The shell batch file starts %COMSPEC%: here the stand-in editor.
  SetEnvironmentVariableW(L"COMSPEC", (d.root + L"editor\\editor.exe").c_str());
  Panel p;
  Check(p.Start(d), "panel started and showed its window");
  SetEnvironmentVariableW(L"COMSPEC", nullptr);
  if (!p.window()) return;
  Sleep(700);  // one status tick
  CheckLayout(p);
  CheckStartLines(p, d);
  SaveShot(p.window(), shots, "panel-stopped");

  // Service: No changes nothing, Yes installs.
  std::size_t mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.id(), "Install the " + std::string("Apache") + " service?", IDNO);
  Sleep(800);
  Check(p.LogLines().size() == mark, "No: nothing logged");
  Check(!ServiceExists(service), "No: no service installed");
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.id(), "Install the Apache service?", IDYES);
  Check(p.WaitForMessage("Apache: Apache service installed or removed successfully!", mark),
        "Yes: success line with the Apache tag");
  Check(ServiceExists(service), "Yes: service installed");
  Check(WaitUntil([&] { return UserData(p.RowCtl(0, ui::kPartService)) == 11; }, kWaitMs), "service image 11");
  const auto success = RunsOfLine(p, LineIndexOf(p, "Apache service installed or removed successfully!"));
  Check(success.size() == 5 && success[2].text == "Apache" && success[2].colour == RGB(0, 0, 255) &&
            success[4].colour == RGB(0, 0, 255),
        "success line in blue, tag Apache in blue");

  // Start: light green, PIDs and port; the service button refuses.
  ClickAsync(p.RowCtl(0, ui::kPartAction));
  CheckStatusSoon(p, 0, kLightGreen, "Start: status panel light green (pixel)");
  Check(WaitUntil([&] { return !TextOf(p.RowCtl(0, ui::kPartPIDs)).empty(); }, kWaitMs), "Start: PIDs shown");
  // The ports label is not checked here: under Wine a listening socket's
  // owner in the TCP table is process 0, never the server's process.
  CheckText(TextOf(p.RowCtl(0, ui::kPartAction)), "Stop", "Start: action button says Stop");
  Check(IsEnabled(p.RowCtl(0, ui::kPartAdmin)), "Start: admin enabled");
  SaveShot(p.window(), shots, "panel-running");

  mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  Check(p.WaitForMessage("Apache: The service cannot be installed or removed while the module is running.", mark),
        "running: service button logs the refusal");
  Check(WaitForDialog(p.id(), "Confirm", 800) == nullptr, "running: no question asked");

  // The tray menu.
  SendTrayCallback(p.window(), kTrayCallback, WM_RBUTTONUP);
  HWND menu = WaitForPopupMenu(p.id(), kWaitMs);
  Check(menu != nullptr, "tray menu opened");
  if (menu) {
    const auto lines = MenuLines(ReadMenu(menu));
    const std::vector<std::string> expected = {"Show / Hide", "-",      "Apache",    "  Stop",   "MySQL",
                                               "  Start",     "FileZilla", "  Start", "Corvane", "  Start",
                                               "Tomcat",      "  Start", "-",         "Quit"};
    Check(lines == expected, "tray menu entries");
    if (lines != expected) Join(lines, "tray menu read");
    Check(WaitUntil([&] { return TopRightOfMenuBlank(menu); }, 3000),
          "tray menu: the first item's text drawn whole (a blank margin at the right of its row)");
    SaveShot(menu, shots, "panel-tray-menu");
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.id(), 0) == nullptr; }, 3000);
  }

  // Stop, then remove the service.
  ClickAsync(p.RowCtl(0, ui::kPartAction));
  Check(WaitUntil([&] { return TextOf(p.RowCtl(0, ui::kPartPIDs)).empty(); }, kWaitMs), "Stop: PIDs gone");
  CheckStatusSoon(p, 0, GetSysColor(COLOR_BTNFACE), "Stop: status panel back to the button face (pixel)");
  mark = p.LogLines().size();
  ClickAsync(p.RowCtl(0, ui::kPartService));
  AnswerConfirm(p.id(), "Uninstall the Apache service?", IDYES);
  Check(p.WaitForMessage("Apache: Apache service installed or removed successfully!", mark), "service removed: line");
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs), "service removed");

  OtherRowsSteps(p, d, services, shots);
  SaveShot(p.window(), shots, "panel-rows-stopped");

  // The Config menu and the editor.
  ClickAsync(p.RowCtl(0, ui::kPartConfig));
  menu = WaitForPopupMenu(p.id(), kWaitMs);
  Check(menu != nullptr, "Config menu opened");
  if (menu) {
    const auto lines = MenuLines(ReadMenu(menu));
    Check(lines == ExpectedApacheConfigMenu(), "Apache Config menu entries in order");
    if (lines != ExpectedApacheConfigMenu()) Join(lines, "Config menu read");
    SaveShot(menu, shots, "panel-config-menu");
    ChooseMenuItem(menu, 0);
  }
  Check(WaitUntil([&] { return ReadBytes(d.EditorArgs()).find("--") != std::string::npos; }, kWaitMs),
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
  PostMessageW(p.window(), WM_CLOSE, 0, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(p.window()); }, kWaitMs), "close hides the window");
  Check(p.WaitForExit(500) == -1, "close leaves the program running");
  SendTrayCallback(p.window(), kTrayCallback, WM_LBUTTONDBLCLK);
  Check(WaitUntil([&] { return IsWindowVisible(p.window()) != FALSE; }, kWaitMs), "tray double-click shows it");
  SendTrayCallback(p.window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p.id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(p.window()); }, kWaitMs), "tray Show / Hide hides it");
  SendTrayCallback(p.window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p.id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  Check(WaitUntil([&] { return IsWindowVisible(p.window()) != FALSE; }, kWaitMs), "tray Show / Hide shows it again");

  // The shell started anew (Explorer restarted) lost the tray icon: the
  // panel adds it again on "TaskbarCreated".
  {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = p.window();
    nid.uID = 1;
    auto icon_there = [&] { return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE; };
    Check(icon_there(), "tray icon present");
    Shell_NotifyIconW(NIM_DELETE, &nid);
    Check(WaitUntil([&] { return !icon_there(); }, kWaitMs), "tray icon removed as by a shell restart");
    PostMessageW(p.window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    Check(WaitUntil(icon_there, kWaitMs), "TaskbarCreated adds the tray icon again");
  }

  // Quit: settings with the position, log file with every line.
  SetWindowPos(p.window(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  const auto before = p.LogLines();
  const std::string old_log = "earlier run\r\n";
  WriteBytes(d.LogFile(), old_log);
  ClickAsync(p.Ctl(ui::kQuitButton));
  Check(p.WaitForExit(kWaitMs) == 0, "Quit ends the program with exit code 0");
  const std::string log = ReadBytes(d.LogFile());
  Check(log.rfind(old_log, 0) == 0, "log file appended to");
  std::string expected_lines;
  for (const auto& l : before) expected_lines += Ansi(l) + "\r\n";
  Check(log.find(expected_lines) == old_log.size(), "log file holds every line of the view");
  const std::string tail = log.substr(old_log.size() + expected_lines.size());
  Check(tail.find("Freeing the modules\r\n") != std::string::npos &&
            tail.find("Saving the settings and the log\r\n\r\n") != std::string::npos &&
            tail.size() > 4 && tail.compare(tail.size() - 4, 4, "\r\n\r\n") == 0,
        "log file ends with the quit lines and one empty line");
  const std::string saved = ReadBytes(d.Ini());
  Check(saved.find("Left=50\r\n") != std::string::npos && saved.find("Top=60\r\n") != std::string::npos,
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
  if (!p2.window()) return;
  RECT r{};
  GetWindowRect(p2.window(), &r);
  Check(r.left == 50 && r.top == 60, "second start honours the stored position");

  mark = p2.LogLines().size();
  ClickAsync(p2.RowCtl(0, ui::kPartConfig));
  menu = WaitForPopupMenu(p2.id(), kWaitMs);
  if (menu) ChooseMenuItem(menu, 0);
  const bool reported = WaitUntil(
      [&] {
        if (HWND box = WaitForWindow(p2.id(), "#32770", "", 0)) PostMessageW(box, WM_COMMAND, IDOK, 0);
        return p2.HasMessageStartingWith("main: Could not start " + Utf8(d.root) + "no-such-editor.exe: ", mark);
      },
      kWaitMs);
  Check(reported, "missing editor: a clear log line");

  mark = p2.LogLines().size();
  PostMessageW(p2.window(), kFaultTest, 1, 0);
  Check(p2.WaitForMessage("EXCEPTION: fault test: a C++ exception", mark), "C++ exception logged with EXCEPTION");
  Check(p2.HasMessageStartingWith("EXCEPTION: [", mark), "C++ exception: stack frames logged");
  bool frame_module = false;
  for (const auto& m : p2.Messages(mark)) frame_module = frame_module || m.find("] ostrel-control.exe+0x") != std::string::npos;
  Check(frame_module, "C++ exception: frames name their module");
  mark = p2.LogLines().size();
  PostMessageW(p2.window(), kFaultTest, 2, 0);
  Check(WaitUntil([&] { return p2.HasMessageStartingWith("EXCEPTION: Access violation at address ", mark); }, kWaitMs),
        "access violation logged with EXCEPTION");
  Check(p2.HasMessageStartingWith("EXCEPTION: [", mark + 1), "access violation: stack frames logged");
  Check(p2.WaitForExit(300) == -1, "the program carries on after the fault");
  WaitingCommandSteps(p2, d);
  SendTrayCallback(p2.window(), kTrayCallback, WM_RBUTTONUP);
  menu = WaitForPopupMenu(p2.id(), kWaitMs);
  Check(menu != nullptr, "still answering after the fault");
  if (menu) ChooseMenuItem(menu, 13);  // Quit
  Check(p2.WaitForExit(kWaitMs) == 0, "tray Quit ends the program");
  ForceRemoveService(service);
  CleanUpModules(d, services);  // before the tree goes; the guard's second pass finds nothing
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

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
  WriteBytes(d.root + L"readme_en.txt", std::string("\x7f" "ELF\x02\x01version\x01\x02\x03 \xff", 16) + junk);
  Panel p;
  Check(p.Start(d), "bad input: panel started");
  if (!p.window()) return;
  const auto m = p.Messages();
  auto has = [&](const std::string& s) {
    for (const auto& x : m) {
      if (x == s) return true;
    }
    return false;
  };
  Check(has("main: Ostrels 控制面板开始工作!"), "no catalogue: the ids are shown as they are");
  Check(p.HasMessageStartingWith("main: Translation catalogue not found: "), "no catalogue: a clear line");
  Check(has("main: Ostrels 版本号: 1.8.3"), "binary readme: version 1.8.3");
  int warnings = 0;
  for (const auto& x : m) warnings += x == "main: WARNING: 你的安装目录中包含特殊字符。这可能会破坏程序或者脚本";
  Check(warnings == 2, "blank and special characters: the warning twice");
  SaveShot(p.window(), shots, "panel-bad-input");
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
  PostMessageW(p.window(), WM_QUERYENDSESSION, 0, 0);
  Check(p.WaitForExit(kWaitMs) == 0, "log-off ends the program");
  const std::string log = ReadBytes(d.LogFile());
  Check(log.find("[main] \tTranslation catalogue not found: ") != std::string::npos && log.size() > 4 &&
            log.compare(log.size() - 4, 4, "\r\n\r\n") == 0,
        "log-off: log file written, ending in an empty line");
  const std::string saved = ReadBytes(d.Ini());
  Check(saved.find("[WindowSettings]\r\nLeft=") != std::string::npos && saved.find("Language=en") != std::string::npos,
        "junk settings: file rewritten with its keys");
  RemoveTree(d.root.substr(0, d.root.size() - 1));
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
  if (p.window()) {
    ClickAsync(p.RowCtl(4, ui::kPartService));
    AnswerConfirm(p.id(), "Install the Tomcat service?", IDYES);
    Check(WaitUntil([&] { return ProcessesOf(java).size() == 1; }, kWaitMs), "the service script runs and waits");
    SendTrayCallback(p.window(), kTrayCallback, WM_RBUTTONUP);
    HWND menu = WaitForPopupMenu(p.id(), kWaitMs);
    Check(menu != nullptr, "tray menu during the wait");
    if (menu) ChooseMenuItem(menu, 13);  // Quit
    Check(p.WaitForExit(5000) == 0, "Quit during the wait ends the panel within seconds, exit code 0");
    const std::string log = ReadBytes(d.LogFile());
    Check(log.find("Saving the settings and the log\r\n\r\n") != std::string::npos,
          "quit during the wait: log file written to its end");
  }
  EndProcessesOf(java);
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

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
    HWND question = WaitForWindow(panel.id(), "TAdminQuestion", "", kWaitMs);
    Check(question != nullptr, how + "the administrator question shows");
    if (!question) continue;
    CheckText(TextUtf8(question), "Ostrels 中文控制面板", how + "the question has the program's caption");
    bool asks = false;
    for (const auto& t : StaticTexts(question)) asks = asks || t == "This program needs administrator rights. Quit now?";
    Check(asks, how + "the question's text");
    int buttons = 0;
    for (HWND c = GetWindow(question, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[32] = {};
      GetClassNameW(c, cls, 32);
      if (lstrcmpiW(cls, L"Button") == 0) ++buttons;
    }
    Check(buttons == 1 && TextOf(GetDlgItem(question, IDYES)) == "Yes", how + "a single Yes button");
    if (yes) {
      Click(GetDlgItem(question, IDYES));
      Check(panel.WaitForExit(kWaitMs) == 0, "Yes ends the panel");
      continue;
    }
    SaveShot(question, shots, "panel-admin-question");
    PressEscape(GetDlgItem(question, IDYES));
    HWND window = WaitForWindow(panel.id(), "TfMain", "", kWaitMs);
    Check(window != nullptr, "Esc: the panel goes on and shows its window");
    if (!window) continue;
    for (int row = 0; row < 5; ++row) {
      const std::string r = "row " + std::to_string(row) + ": ";
      Check(!IsEnabled(ControlById(window, ui::RowControlId(row, ui::kPartService))), "Esc: " + r + "service button disabled");
      for (ui::RowPart part : {ui::kPartAction, ui::kPartAdmin, ui::kPartConfig, ui::kPartLogs}) {
        Check(IsEnabled(ControlById(window, ui::RowControlId(row, part))), "Esc: " + r + "other buttons enabled");
      }
    }
    SaveShot(window, shots, "panel-no-admin");
    ClickAsync(ControlById(window, ui::kQuitButton));
    Check(panel.WaitForExit(kWaitMs) == 0, "Esc: Quit ends the panel afterwards");
  }
  SetEnvironmentVariableW(L"OSTREL_CONTROL_TEST_NOT_ADMIN", nullptr);
  RemoveTree(d.root.substr(0, d.root.size() - 1));
}

// The demo's rows: each module with the [ServiceNames] key of its service
// (none: the mail server runs as a plain program).
struct DemoRow {
  int row;
  const char* name;
  const char* service_key;
};
constexpr DemoRow kDemoRows[] = {
    {0, "Apache", "Apache"}, {1, "MySQL", "MySQL"}, {2, "FileZilla", "FileZilla"}, {3, "Corvane", nullptr},
    {4, "Tomcat", "Tomcat"}};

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
  auto service_of = [&](const DemoRow& r) { return r.service_key ? KeyValue(ini, "ServiceNames", r.service_key) : ""; };
  Panel p;
  Check(p.Start(d), "panel started on " + root);
  if (!p.window()) return;
  Sleep(700);
  SaveShot(p.window(), shots, "panel-demo-01-stopped");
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
      AnswerConfirm(p.id(), "Install the " + name + " service?", IDYES);
      Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs), name + " installed as service " + service);
      Check(WaitUntil([&] { return UserData(p.RowCtl(r.row, ui::kPartService)) == 11; }, kWaitMs),
            name + ": the service button shows the installed service");
      if (r.row == 0) SaveShot(p.window(), shots, next_shot("apache-service-installed"));
    }
    ClickAsync(p.RowCtl(r.row, ui::kPartAction));
    const bool green = CheckStatusSoon(p, r.row, kLightGreen, name + " started from its row: status panel light green");
    if (green) seen_green.push_back(name);
    Check(WaitUntil([&] { return !TextOf(p.RowCtl(r.row, ui::kPartPIDs)).empty() &&
                                 !TextOf(p.RowCtl(r.row, ui::kPartPorts)).empty(); },
                    kWaitMs),
          name + ": PIDs and ports shown");
    WaitUntil([&] { return IsEnabled(p.RowCtl(r.row, ui::kPartAction)); }, kWaitMs);
    std::string pids = TextOf(p.RowCtl(r.row, ui::kPartPIDs));
    for (char& c : pids) c = c == '\r' || c == '\n' ? ' ' : c;
    const std::string ports = TextOf(p.RowCtl(r.row, ui::kPartPorts));
    std::printf("%5.1f s  %s running: PID(s) %s, port(s) %s\n", seconds(), name.c_str(), pids.c_str(), ports.c_str());
    ports_shown.push_back(ports);
    SaveShot(p.window(), shots, next_shot(Lower(name) + "-running"));
  }
  SendTrayCallback(p.window(), kTrayCallback, WM_RBUTTONUP);
  if (HWND menu = WaitForPopupMenu(p.id(), kWaitMs)) {
    SaveShot(menu, shots, next_shot("tray-menu"));
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.id(), 0) == nullptr; }, 3000);
  }
  ClickAsync(p.RowCtl(0, ui::kPartConfig));
  if (HWND menu = WaitForPopupMenu(p.id(), kWaitMs)) {
    SaveShot(menu, shots, next_shot("config-menu"));
    CloseMenu(menu);
    WaitUntil([&] { return WaitForPopupMenu(p.id(), 0) == nullptr; }, 3000);
  }

  // The network window lists the stand-ins' ports with their processes.
  SetWindowPos(p.window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ClickAsync(p.Ctl(ui::kNetstatButton));
  if (HWND w = WaitForWindow(p.id(), "TfNetstat", "", kWaitMs)) {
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
          if (!port.empty() && std::find(listed.begin(), listed.end(), port) == listed.end()) return false;
          from = end + 1;
        }
      }
      return true;
    };
    Check(WaitUntil(all_listed, kWaitMs), "the network window lists every port the rows show");
    std::printf("%5.1f s  --- the network window:\n", seconds());
    for (const auto& row : ListViewRows(list, 4)) {
      std::printf("    %-15s %6s %6s  %s\n", row[0].c_str(), row[1].c_str(), row[2].c_str(), row[3].c_str());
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
    AnswerConfirm(p.id(), "Uninstall the " + std::string(r.name) + " service?", IDYES);
    Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs), std::string(r.name) + " service removed");
    WaitUntil([&] { return UserData(p.RowCtl(r.row, ui::kPartService)) == 10; }, kWaitMs);
  }
  Sleep(700);
  std::printf("%5.1f s  every module stopped, every service removed\n", seconds());
  SaveShot(p.window(), shots, next_shot("all-stopped"));
  // The settings and help dialogs as the user meets them.
  const struct {
    int button;
    const char* cls;
    const char* shot;
  } dialogs[] = {{ui::kConfigButton, "TfConfig", "config"}, {ui::kHelpButton, "TfHelp", "help"}};
  for (const auto& dialog : dialogs) {
    ClickAsync(p.Ctl(dialog.button));
    HWND w = WaitForWindow(p.id(), dialog.cls, "", kWaitMs);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--demo") {
    DemoRun(argv[2], argv[3]);
    return FailedChecks();
  }
  const std::string shots = argc > 1 ? argv[1] : Utf8(OwnFolder());
  const ULONGLONG t0 = GetTickCount64();
  NoAdminRun(shots);
  QuitDuringWaitRun();
  MainRun(shots);
  BadInputRun(shots);
  std::printf("panel window test took %.1f s\n", static_cast<double>(GetTickCount64() - t0) / 1000.0);
  std::printf("%d failed\n", FailedChecks());
  return FailedChecks();
}
