// Drives the configuration dialog through chaffguard-host.exe --configure
// under Wine: shows and screenshots every page, edits values, runs "Do test!"
// on both pattern pages, leaves with Cancel (a 4.0 and a 4.1 host) and with
// OK, and checks the settings file, the pattern files and the host's answer
// to CONFIGURE each time; then presses OK where the settings file or a
// pattern file cannot be written and checks the message naming it, that the
// dialog stays open, and that OK writes the file once it can. Prints one line
// per check and exits with the number of failed checks.
//
// Usage: chaffguard_gui_driver [SCREENSHOT_FOLDER]
// chaffguard-host.exe is taken from this program's folder; the scratch base
// folder cg-gui-<process id> is made there and removed at the end.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_check.h"
#include "gui_controls.h"
#include "gui_files.h"
#include "gui_screenshot.h"
#include "gui_window.h"
#include "swconfig_ids.h"

namespace {

using namespace guitest;

constexpr DWORD kWaitMs = 20000;
constexpr DWORD kSettleMs = 300;  // lets a page paint before its screenshot
const std::string kTitle = "Chaffguard config";
constexpr int kPages = 12;
// One control of each page, in tab order, to tell which page is shown.
constexpr int kPageMarks[kPages] = {
    IDC_CHECKBOX(7), IDC_EDIT(4),      IDC_EDIT(6),  IDC_BUTTON(3), IDC_CHECKBOX(8), IDC_EDIT(11),
    IDC_SPINEDIT(3), IDC_TRAIN_ALWAYS, IDC_EDIT(19), IDC_MEMO(2),   IDC_MEMO(3),     IDC_MEMO(4)};

// The value of `key` in an ini text, "<none>" when absent.
std::string IniValue(const std::string& ini, const std::string& key) {
  const std::string want = "\r\n" + key + "=";
  const std::string text = "\r\n" + ini;
  const size_t at = text.find(want);
  if (at == std::string::npos) return "<none>";
  const size_t from = at + want.size();
  return text.substr(from, text.find("\r\n", from) - from);
}

struct FindById {
  int id;
  HWND found;
};
BOOL CALLBACK MatchId(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindById*>(p);
  if (GetDlgCtrlID(w) != f->id) return TRUE;
  f->found = w;
  return FALSE;
}
// A control of the dialog, on whichever page.
HWND Control(HWND dialog, int id) {
  FindById f{id, nullptr};
  EnumChildWindows(dialog, MatchId, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string ControlText(HWND dialog, int id) { return TextOf(Control(dialog, id)); }

struct FindText {
  std::string part;
  bool found;
};
BOOL CALLBACK MatchText(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindText*>(p);
  if (TextOf(w).find(f->part) == std::string::npos) return TRUE;
  f->found = true;
  return FALSE;
}
// Whether a child window of `w` shows a text holding `part`.
bool AnyChildTextHas(HWND w, const std::string& part) {
  FindText f{part, false};
  EnumChildWindows(w, MatchText, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// The fixture: a base folder with a settings file and both pattern files in
// its data folder, and an empty second data folder.
struct Base {
  std::string dir, data, new_data, ini_path;
  std::string ini, exclude = "maiser*\r\n", white = "*@example.com\r\n";
  bool Make() {
    dir = ProgramFolder() + "\\cg-gui-" + std::to_string(GetCurrentProcessId());
    data = dir + "\\data\\";
    new_data = dir + "\\newdata\\";
    ini_path = dir + "\\chaffguard.ini";
    ini = "[chaffguard]\r\nEnabled=1\r\nbayDataDir=" + data +
          "\r\nLocalIP=127.0.0.1/8\r\n[bayDynamic]\r\nbaySpamProb=53\r\n";
    return CreateDirectoryA(dir.c_str(), nullptr) && CreateDirectoryA(data.c_str(), nullptr) &&
           CreateDirectoryA(new_data.c_str(), nullptr) && WriteWholeFile(ini_path, ini) &&
           WriteWholeFile(data + "cgexclde.txt", exclude) &&
           WriteWholeFile(data + "cgwhite.txt", white);
  }
  void Remove() const {
    for (const std::string& f : {data + "cgexclde.txt", data + "cgwhite.txt",
                                 new_data + "cgexclde.txt", new_data + "cgwhite.txt", ini_path})
      DeleteFileA(f.c_str());
    RemoveDirectoryA((dir + "\\QUEUE").c_str());
    RemoveDirectoryA(data.c_str());
    RemoveDirectoryA(new_data.c_str());
    RemoveDirectoryA(dir.c_str());
  }
};

HWND OpenDialog(Program& host, const Base& base, const char* version) {
  const std::string exe = ProgramFolder() + "\\chaffguard-host.exe";
  const std::string args =
      std::string("--configure --host-version ") + version + " --base \"" + base.dir + "\"";
  if (!host.StartCapturingOutput(exe, args)) return nullptr;
  return WaitForDialog(host.Id(), kTitle, kWaitMs);
}

// After the dialog closed: the host has ended and printed the plug-in's
// answer to CONFIGURE (1, whatever the button).
void CheckHostEnded(Program& host, const std::string& after) {
  CheckEq(host.WaitForExit(kWaitMs), 0L, "the host ends after " + after);
  CheckText(host.Output(), "CONFIGURE\t1\r\n", "CONFIGURE answered 1 after " + after);
}

void Press(HWND dialog, int id) { Click(Control(dialog, id)); }

// Steps through every page with the arrow key on the tab control, checks
// that the page's own control is the one shown and saves a screenshot.
void VisitPages(HWND dialog, const std::string& shots) {
  HWND tab = Control(dialog, IDC_PAGES);
  for (int page = 0; page < kPages; ++page) {
    if (page > 0) SendMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);
    Sleep(kSettleMs);
    CheckEq(static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)), page,
            "tab " + std::to_string(page) + " selected");
    Check(IsWindowVisible(Control(dialog, kPageMarks[page])) != FALSE,
          "page " + std::to_string(page) + " shows its controls");
    char name[64];
    std::snprintf(name, sizeof name, "\\chaffguard-page-%02d.bmp", page + 1);
    Check(SaveWindowImage(dialog, shots + name), std::string("screenshot") + name);
  }
}

void CheckOpening(HWND dialog, bool queue_enabled) {
  CheckText(ControlText(dialog, IDC_SPINEDIT(6)), "53", "baySpamProb 53 shown as 53");
  CheckText(ControlText(dialog, IDC_SPINEDIT(7)), "40", "bayUnknownProb default 40");
  CheckText(ControlText(dialog, IDC_EDIT(4)), "127.0.0.1/8", "LocalIP shown");
  CheckText(ControlText(dialog, IDC_LABEL(44)), "Not tested...", "Label44 before a test");
  CheckText(ControlText(dialog, IDC_LABEL(48)), "Not tested...", "Label48 before a test");
  CheckText(ControlText(dialog, IDC_EDIT(6)), "chaffguard.log", "Edit6 the log file name");
  CheckText(ControlText(dialog, IDC_MEMO(2)), "maiser*\r\n", "Memo2 from cgexclde.txt");
  CheckText(ControlText(dialog, IDC_MEMO(3)), "*@example.com\r\n", "Memo3 from cgwhite.txt");
  CheckEq(IsWindowEnabled(Control(dialog, IDC_BUTTON(3))) != FALSE, queue_enabled,
          std::string("Message Queue group ") + (queue_enabled ? "enabled" : "disabled"));
  Check(IsDlgButtonChecked(GetParent(Control(dialog, IDC_CHECKBOX(7))), IDC_CHECKBOX(7)) ==
            BST_CHECKED,
        "Enabled=1 ticks CheckBox7");
  const LONG_PTR about = GetWindowLongPtrA(Control(dialog, IDC_ABOUT), GWL_STYLE);
  Check((about & WS_VSCROLL) == 0, "the about memo has no scroll bar while its text fits");
  CheckText(ControlText(dialog, IDC_MEMO(4)), "", "Memo4 lists no plug-in (none loaded)");
  Check((GetWindowLongPtrA(Control(dialog, IDC_MEMO(4)), GWL_STYLE) & ES_READONLY) != 0,
        "Memo4 is read-only");
  const LRESULT clean = SendMessageA(Control(dialog, IDC_UPDOWN(2)), UDM_GETRANGE, 0, 0);
  CheckEq(static_cast<int>(HIWORD(clean)), 1, "SpinEdit2 minimum 1");
  CheckEq(static_cast<int>(LOWORD(clean)), 23, "SpinEdit2 maximum 23");
}

void DoTests(HWND dialog) {
  struct Case {
    int edit, button, label;
    const char* text;
    const char* want;
  } cases[] = {{IDC_EDIT(17), IDC_BUTTON(4), IDC_LABEL(44), "maiser-daemon@host.net", "Match!"},
               {IDC_EDIT(17), IDC_BUTTON(4), IDC_LABEL(44), "bob@host.net", "Missed!"},
               {IDC_EDIT(18), IDC_BUTTON(5), IDC_LABEL(48), "ann@EXAMPLE.com", "Match!"},
               {IDC_EDIT(18), IDC_BUTTON(5), IDC_LABEL(48), "ann@example.org", "Missed!"}};
  for (const auto& c : cases) {
    SetText(Control(dialog, c.edit), c.text);
    Press(dialog, c.button);
    CheckText(ControlText(dialog, c.label), c.want, std::string("Do test! with ") + c.text);
  }
}

// Opens the folder browser of Button2 and closes it again.
void BrowseAndCancel(HWND dialog, DWORD pid, const std::string& shots) {
  PostMessageA(Control(dialog, IDC_BUTTON(2)), BM_CLICK, 0, 0);
  HWND browser = nullptr;
  for (int i = 0; i < 100 && !browser; ++i) {
    Sleep(100);
    HWND w = GetForegroundWindow();
    DWORD owner_pid = 0;
    GetWindowThreadProcessId(w, &owner_pid);
    if (w && w != dialog && owner_pid == pid && TextOf(w) != kTitle) browser = w;
  }
  Check(browser != nullptr, "Button2 opens the folder browser");
  if (!browser) return;
  Sleep(kSettleMs * 5);
  Check(SaveWindowImage(browser, shots + "\\chaffguard-select-folder.bmp"),
        "screenshot of the folder browser");
  PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 50 && IsWindow(browser); ++i) Sleep(100);
  Check(!IsWindow(browser), "the folder browser closes on Cancel");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shots = argc > 1 ? argv[1] : ProgramFolder();
  Base base;
  if (!base.Make()) {
    std::printf("FAIL: cannot make the scratch folder %s\n", base.dir.c_str());
    base.Remove();
    return 1;
  }

  // Cancel writes nothing, for either kind of host. A 4.0 host: the queue
  // group is enabled; every page is shown. A 4.1 host: the group is disabled.
  const struct {
    const char* version;
    bool queue_enabled, visit_pages;
  } cancels[] = {{"4.0", true, true}, {"4.1", false, false}};
  for (const auto& c : cancels) {
    Program host;
    HWND dialog = OpenDialog(host, base, c.version);
    Check(dialog != nullptr, std::string("the dialog opens for a ") + c.version + " host");
    if (dialog) {
      CheckOpening(dialog, c.queue_enabled);
      if (c.visit_pages) VisitPages(dialog, shots);
      SetText(Control(dialog, IDC_EDIT(4)), "10.0.0.0/8, 192.168.0.0/16");
      SetText(Control(dialog, IDC_MEMO(2)), "changed*\r\n");
      SetText(Control(dialog, IDC_LABEL(1)), base.new_data);
      Press(dialog, IDCANCEL);
      CheckHostEnded(host, std::string("Cancel (") + c.version + ")");
      CheckText(ReadWholeFile(base.ini_path), base.ini, "Cancel leaves the settings file");
      CheckText(ReadWholeFile(base.data + "cgexclde.txt"), base.exclude,
                "Cancel leaves cgexclde.txt");
      CheckText(ReadWholeFile(base.data + "cgwhite.txt"), base.white, "Cancel leaves cgwhite.txt");
      CheckText(ReadWholeFile(base.new_data + "cgexclde.txt"), "<missing>",
                "Cancel writes no pattern file");
    }
  }

  {  // A 4.1 host: the queue group is disabled; edits stored on OK.
    Program host;
    HWND dialog = OpenDialog(host, base, "4.1");
    Check(dialog != nullptr, "the dialog opens for a 4.1 host");
    if (dialog) {
      CheckOpening(dialog, false);
      DoTests(dialog);
      SetText(Control(dialog, IDC_EDIT(4)), "127.0.0.1/32, 192.168.1.0/24");
      SetText(Control(dialog, IDC_SPINEDIT(4)), "20");
      const LRESULT old_days = SendMessageA(Control(dialog, IDC_UPDOWN(3)), UDM_GETRANGE, 0, 0);
      CheckEq(static_cast<int>(LOWORD(old_days)), 20, "SpinEdit3 maximum follows SpinEdit4");
      SetText(Control(dialog, IDC_SPINEDIT(3)), "25");
      SetText(Control(dialog, IDC_EDIT(6)), "other.log");
      CheckText(ControlText(dialog, IDC_LABEL(7)), "other.log", "Edit6 renames Label7's file");
      BrowseAndCancel(dialog, host.Id(), shots);
      SetText(Control(dialog, IDC_LABEL(1)), base.new_data);
      SetText(Control(dialog, IDC_MEMO(2)), "maiser*\r\npostmaster@*");
      Press(dialog, IDOK);
      CheckHostEnded(host, "OK");
      const std::string ini = ReadWholeFile(base.ini_path);
      CheckText(IniValue(ini, "LocalIP"), "127.0.0.1/32,192.168.1.0/24", "LocalIP without spaces");
      CheckText(IniValue(ini, "bayExpire"), "20", "bayExpire stored");
      CheckText(IniValue(ini, "bayOldDays"), "20", "bayOldDays capped at bayExpire");
      CheckText(IniValue(ini, "baySpamProb"), "53", "baySpamProb stored back as 53");
      CheckText(IniValue(ini, "bayDataDir"), base.new_data, "bayDataDir the new folder");
      CheckText(IniValue(ini, "Enabled"), "1", "Enabled kept");
      CheckText(IniValue(ini, "LogFile"), "other.log", "LogFile from Label7");
      CheckText(ReadWholeFile(base.new_data + "cgexclde.txt"), "maiser*\r\npostmaster@*\r\n",
                "cgexclde.txt in the new folder");
      CheckText(ReadWholeFile(base.new_data + "cgwhite.txt"), base.white,
                "cgwhite.txt in the new folder");
      CheckText(ReadWholeFile(base.data + "cgexclde.txt"), base.exclude, "old cgexclde.txt stays");
      CheckText(ReadWholeFile(base.data + "cgwhite.txt"), base.white, "old cgwhite.txt stays");
    }
  }
  // OK when a file cannot be written: a message box names it, the dialog
  // stays open, and OK writes the file once it can. The settings file is held
  // open by this program without write sharing (the host can still read it);
  // in a pattern file's place there is a folder.
  const struct {
    const char* name;
    std::string path;
    bool held_open;  // else a folder in its place
  } blocks[] = {{"chaffguard.ini", base.ini_path, true},
                {"cgwhite.txt", base.new_data + "cgwhite.txt", false}};
  for (const auto& b : blocks) {
    const std::string before = ReadWholeFile(b.path);
    Program host;
    HWND dialog = OpenDialog(host, base, "4.1");
    Check(dialog != nullptr, std::string("the dialog opens before ") + b.name + " is blocked");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (b.held_open) {
      held = CreateFileA(b.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      Check(held != INVALID_HANDLE_VALUE, std::string("holding ") + b.name + " open");
    } else {
      DeleteFileA(b.path.c_str());
      CreateDirectoryA(b.path.c_str(), nullptr);
    }
    if (dialog) {
      ClickAsync(Control(dialog, IDOK));
      HWND box = WaitForDialog(host.Id(), "Chaffguard config - not saved", kWaitMs);
      Check(box != nullptr, std::string("OK that cannot write ") + b.name + " shows a message box");
      if (box) {
        Check(AnyChildTextHas(box, b.name), std::string("the message box names ") + b.name);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
      }
      Check(IsWindow(dialog) != FALSE, std::string("the dialog stays open (") + b.name + ")");
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (!b.held_open) RemoveDirectoryA(b.path.c_str());
    if (dialog && IsWindow(dialog)) {
      ClickAsync(Control(dialog, IDOK));  // a second failure would block a sent click
      CheckHostEnded(host, std::string("OK with ") + b.name + " writable again");
      CheckText(ReadWholeFile(b.path), before, std::string(b.name) + " written by the second OK");
    }
  }
  base.Remove();
  std::printf("%d failed\n", FailedChecks());
  return FailedChecks();
}
