// What every window step of the panel's GUI driver shares: the waits and
// colours, the distribution root made for a run (the panel, its catalogue,
// every module's stand-in and the stand-in editor), the panel's process,
// window and log lines, the files, services and processes the driver looks
// at, the screenshots (panel-*.bmp, cropped to the window or menu shown) and
// the checks several windows make. Every check prints one line through
// gui_check.h; nothing here ends the run.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gui_check.h"
#include "gui_controls.h"
#include "gui_files.h"
#include "gui_richedit.h"
#include "gui_text.h"
#include "gui_window.h"
#include "ui/control_ids.h"

namespace panelgui {

using namespace guitest;
namespace ui = control::ui;

constexpr DWORD kWaitMs = 20000;
// How long a colour check waits for the repaint: the panel paints a row's
// new colour at its next status tick, which lags far behind under load.
constexpr DWORD kPaintWaitMs = 45000;
constexpr COLORREF kLightGreen = RGB(200, 255, 200);
const UINT kTrayCallback = WM_APP + ui::kTrayCallbackOffset;
const UINT kFaultTest = WM_APP + ui::kFaultTestOffset;

std::string Lower(std::string s);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
void RemoveTree(const std::wstring& dir);
bool ServiceExists(const std::string& name);
void ForceRemoveService(const std::string& name);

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

  bool Make(const std::wstring& folder_name, bool with_catalogue);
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
    window_ = WaitForWindow(program_.Id(), "TfMain", "", kWaitMs);
    if (!window_) return false;
    log_ = ControlById(window_, ui::kLogView);
    return WaitUntil([&] { return !LogLines().empty(); }, kWaitMs);
  }
  HWND Window() const { return window_; }
  DWORD Id() const { return program_.Id(); }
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
      out.push_back(lines[i].substr(open + 1, close - open - 1) + ": " +
                    lines[i].substr(close + 3));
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
  HWND Log() const { return log_; }

 private:
  Program program_;
  HWND window_ = nullptr;
  HWND log_ = nullptr;
};

std::string Ini(const std::string& extra);

// The window painted through before its pixels are read from the screen
// (a window shown a moment ago may not have drawn its controls yet); the
// image is cropped to the window (a menu: the menu alone). A window of
// another program over it is waited out (at most 30 s; a note otherwise).
void SaveShot(HWND window, const std::string& folder, const std::string& name);

// A colour on the screen, checked by polling until the repaint shows it (at
// most kPaintWaitMs), never by a single read; a failure names the colour
// read last (0xBBGGRR).
bool CheckColourSoon(HWND control, int dx, int dy, COLORREF colour, const std::string& what);

bool SameRect(const RECT& r, int x, int y, int w, int h);

// The coloured runs of log line `index` (0-based).
std::vector<ColourRun> RunsOfLine(const Panel& p, std::size_t index);
std::size_t LineIndexOf(const Panel& p, const std::string& text);

void AnswerConfirm(DWORD pid, const std::string& question, int button);
void Join(const std::vector<std::string>& lines, const std::string& what);

// The ids of the processes running the program at this full path.
std::vector<DWORD> ProcessesOf(const std::wstring& path);
// Ends, by id, every process still running the program at this path.
void EndProcessesOf(const std::wstring& path);

bool StatusIs(const Panel& p, int row, COLORREF colour);
// The status panel of `row` showing `colour` (CheckColourSoon).
bool CheckStatusSoon(const Panel& p, int row, COLORREF colour, const std::string& what);

// Whatever a failed check left behind: the services and the stand-ins.
void CleanUpModules(const Distribution& d, const ModuleServices& services);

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

// The top-left corner of a window on the screen.
POINT TopLeft(HWND w);

// A panel dialog shown by a click on its button: the window of its class,
// or null when none appeared in time.
HWND ShowDialogBy(const Panel& p, int button, const char* window_class);

// Closes a dialog as "取消"/"关闭" do and waits until it is hidden.
void Dismiss(HWND dialog);

// A dialog's caption, client size and place: at `origin`, or centred on the
// screen when `origin` is null.
void CheckDialog(HWND w, const std::string& what, const std::string& caption, int width, int height,
                 const POINT* origin);

// A message box of the panel with this caption: its text, then OK. Empty
// when none appeared.
std::string AnswerBox(DWORD pid, const std::string& caption);

// Presses Esc in `control` the way the keyboard does: through the panel's
// message loop.
void PressEscape(HWND control);

// The value of `key` in `section` of a settings file ("<no KEY>" when missing).
std::string KeyValue(const std::string& ini, const std::string& section, const std::string& key);

// The settings file with `key` of `section` set to `value`.
std::string WithKey(std::string ini, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace panelgui
