// The shared part of the panel's GUI driver (panel_gui_fixture.h).
#include "panel_gui_fixture.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

#include "gui_screenshot.h"

namespace panelgui {

namespace {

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
    if (pid != owner && IsWindowVisible(w) && GetWindowRect(w, &other) &&
        IntersectRect(&both, &r, &other))
      return true;
  }
  return false;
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

}  // namespace

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else
        DeleteFileW(p.c_str());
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

bool Distribution::Make(const std::wstring& folder_name, bool with_catalogue) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  root = std::wstring(tmp) + folder_name + L"\\";
  RemoveTree(root.substr(0, root.size() - 1));
  const std::wstring here = guitest::ProgramFolderW();
  const std::wstring ui_dir = here.substr(0, here.find_last_of(L'\\')) + L"\\ui";
  bool ok = true;
  for (const wchar_t* d :
       {L"", L"apache", L"apache\\bin", L"apache\\conf", L"editor", L"locale", L"locale\\en",
        L"locale\\en\\LC_MESSAGES", L"mysql", L"mysql\\bin", L"FileZillaFTP", L"CorvaneMail",
        L"tomcat", L"tomcat\\bin", L"jre", L"jre\\bin"}) {
    if (!with_catalogue && std::wstring(d).rfind(L"locale", 0) == 0) continue;
    ok =
        (CreateDirectoryW((root + d).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) &&
        ok;
  }
  ok = CopyFileW((ui_dir + L"\\ostrel-control.exe").c_str(), (root + L"ostrel-control.exe").c_str(),
                 FALSE) &&
       ok;
  ok = CopyFileW((here + L"\\ostrel_test_httpd.exe").c_str(),
                 (root + L"apache\\bin\\httpd.exe").c_str(), FALSE) &&
       ok;
  ok = CopyFileW((here + L"\\ostrel_test_editor.exe").c_str(),
                 (root + L"editor\\editor.exe").c_str(), FALSE) &&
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
    ok = CopyFileW((here + L"\\ostrel_test_" + program.standin + L".exe").c_str(),
                   (root + program.path).c_str(), FALSE) &&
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
  ok = WriteBytes(root + L"catalina_start.bat",
                  "@echo off\r\nstart \"\" \"%~dp0jre\\bin\\java.exe\" run\r\n") &&
       ok;
  ok = WriteBytes(root + L"catalina_stop.bat",
                  "@echo off\r\n\"%~dp0jre\\bin\\java.exe\" stop\r\n") &&
       ok;
  if (with_catalogue) {
    ok = CopyFileW((ui_dir + L"\\locale\\en\\LC_MESSAGES\\ostrel_control.mo").c_str(),
                   (root + L"locale\\en\\LC_MESSAGES\\ostrel_control.mo").c_str(), FALSE) &&
         ok;
  }
  root_lower = Lower(Utf8(root));
  return ok;
}

std::string Ini(const std::string& extra) { return "[Common]\r\nEdition=\r\nDebug=0\r\n" + extra; }

// The window painted through before its pixels are read from the screen
// (a window shown a moment ago may not have drawn its controls yet); the
// image is cropped to the window (a menu: the menu alone). A window of
// another program over it is waited out (at most 30 s; a note otherwise).
void SaveShot(HWND window, const std::string& folder, const std::string& name) {
  if (!WaitUntil([&] { return !CoveredByOtherProgram(window); }, 30000)) {
    std::printf("note: %s shot while another program's window covers part of it\n", name.c_str());
  }
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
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

// The coloured runs of log line `index` (0-based).
std::vector<ColourRun> RunsOfLine(const Panel& p, std::size_t index) {
  const auto lines = p.LogLines();
  if (index >= lines.size()) return {};
  int from = 0;
  for (std::size_t i = 0; i < index; ++i) from += static_cast<int>(Wide(lines[i]).size()) + 1;
  return RichRuns(p.Log(), from, from + static_cast<int>(Wide(lines[index]).size()));
}

std::size_t LineIndexOf(const Panel& p, const std::string& text) {
  const auto lines = p.LogLines();
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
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

// Whatever a failed check left behind: the services and the stand-ins.
void CleanUpModules(const Distribution& d, const ModuleServices& services) {
  for (const std::string& s : {services.mysql, services.filezilla, services.tomcat})
    ForceRemoveService(s);
  for (const wchar_t* program :
       {L"mysql\\bin\\mysqld.exe", L"FileZillaFTP\\filezillaserver.exe",
        L"CorvaneMail\\corvane.exe", L"tomcat\\bin\\tomcat7.exe", L"jre\\bin\\java.exe"}) {
    EndProcessesOf(d.root + program);
  }
}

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
  return WaitForWindow(p.Id(), window_class, "", kWaitMs);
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

std::string KeyValue(const std::string& ini, const std::string& section, const std::string& key) {
  const std::size_t from = ValueAt(ini, section, key);
  return from == std::string::npos ? "<no " + key + ">"
                                   : ini.substr(from, ini.find("\r\n", from) - from);
}

// The settings file with `key` of `section` set to `value`.
std::string WithKey(std::string ini, const std::string& section, const std::string& key,
                    const std::string& value) {
  const std::size_t from = ValueAt(ini, section, key);
  if (from == std::string::npos) return ini + "<no " + key + ">";
  return ini.replace(from, ini.find("\r\n", from) - from, value);
}

}  // namespace panelgui
