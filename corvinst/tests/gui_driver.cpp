// Drives corvinst.exe through its windows and checks the services it leaves
// in the Service Control Manager. Run under Wine by run_gui_test.sh; prints one
// line per check and exits with the number of failed checks.
//
// Usage: corvinst_gui_driver [INSTALLER [SCREENSHOT_FOLDER]]
// Without arguments corvinst.exe is taken from the folder above this
// program's and the screenshots (corvinst-dialog.bmp, corvinst-installed.bmp)
// are written beside this program; relative names are taken from the
// current folder.
// Services are named "corvinst-test-gui-<process id>-..." and deleted at
// the end, whatever happened. One install is made from a copy of the
// installer in a folder whose name has blanks (below TEMP, removed again),
// and that service is started: corvinst_stand_in_server.exe, beside this
// program, plays corvane.exe there.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gui_check.h"
#include "gui_dialog_checks.h"
#include "gui_files.h"
#include "gui_screenshot.h"
#include "gui_window.h"
#include "service_query.h"

namespace {

using namespace corvinst_test;
using namespace guitest;

constexpr DWORD kWaitMs = 20000;
const std::string kDialogTitle = "Corvane/32 Service Installer";
const std::string kErrorCaption = "Corvane/32 Service Installer Error";
const std::string kInstalledCaption = "Corvane Service Installer";
const std::string kInstalledText = "Corvane/32 Service successfully installed.";
const std::string kCreateFailedText = "Failed while creating service.";
const std::string kDescription = "Corvane Mail Transport System core process";

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                        b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 4] = {};
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return std::string(full, n);
}

struct Paths {
  std::string installer;         // corvinst.exe
  std::string installer_folder;  // its folder
  std::string shots;             // where screenshots go
};

// How the dialog is left.
enum class Ending { kOk, kCancel, kClose };

// What one run of the installer should be given and what it should show.
struct Run {
  std::string label{};
  std::string arguments{};
  std::string name{};
  bool desktop = false;
  bool auto_start = false;
  Ending ending = Ending::kOk;
  bool check_opening = false;      // check texts, defaults and layout first
  std::string shot{};              // screenshot of the filled-in dialog, when not empty
  std::string shot_of_message{};   // screenshot of the message box, when not empty
  std::string expected_caption{};  // empty: no message box expected
  std::string expected_text{};
};

// Starts the installer, fills in the dialog as `run` says, confirms or
// cancels it and handles the message box. Returns the exit code (-1 when
// the program did not end).
long Perform(const Paths& paths, const Run& run) {
  std::printf("--- %s\n", run.label.c_str());
  Program program;
  if (!program.Start(paths.installer, run.arguments)) {
    Check(false, "corvinst.exe starts");
    return -1;
  }
  HWND dialog = WaitForDialog(program.Id(), kDialogTitle, kWaitMs);
  Check(dialog != nullptr, "dialog \"" + kDialogTitle + "\" appears");
  if (dialog == nullptr) return -1;
  if (run.check_opening) {
    CheckOpeningState(dialog);
    CheckLayout(dialog);
  }

  SetText(GetDlgItem(dialog, 101), run.name);
  if (run.desktop) Click(GetDlgItem(dialog, 102));
  if (run.auto_start) Click(GetDlgItem(dialog, 103));
  CheckText(TextOf(GetDlgItem(dialog, 101)), run.name, "name edit");
  if (run.name.size() > 254) std::printf("(name of %zu characters)\n", run.name.size());
  Check(IsChecked(GetDlgItem(dialog, 102)) == run.desktop, "desktop box as set");
  Check(IsChecked(GetDlgItem(dialog, 103)) == run.auto_start, "boot box as set");
  if (!run.shot.empty()) {
    // Topmost, so that other programs' windows on the shared display do
    // not cover it.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    Check(SaveWindowImage(dialog, paths.shots + "\\" + run.shot), "screenshot " + run.shot);
  }
  switch (run.ending) {
    case Ending::kOk:
      Click(GetDlgItem(dialog, IDOK));
      break;
    case Ending::kCancel:
      Click(GetDlgItem(dialog, IDCANCEL));
      break;
    case Ending::kClose:
      PostMessageA(dialog, WM_CLOSE, 0, 0);
      break;
  }

  if (!run.expected_caption.empty()) {
    HWND box = WaitForDialog(program.Id(), run.expected_caption, kWaitMs);
    Check(box != nullptr, "message box \"" + run.expected_caption + "\" appears");
    if (box == nullptr) return -1;
    const std::vector<std::string> texts = StaticTexts(box);
    CheckText(texts.empty() ? std::string() : texts.front(), run.expected_text, "message");
    if (!run.shot_of_message.empty()) {
      SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      Sleep(300);
      Check(SaveWindowImage(box, paths.shots + "\\" + run.shot_of_message),
            "screenshot " + run.shot_of_message);
    }
    Click(GetDlgItem(box, IDOK));
  }
  const long code = program.WaitForExit(kWaitMs);
  CheckEq(code, 0L, "corvinst.exe ends with status 0 (got " + std::to_string(code) + ")");
  return code;
}

// `switches`: what follows the quoted path of corvane.exe (" -s", " -sw -x").
void CheckService(const Paths& paths, const std::string& name, std::uint32_t type,
                  std::uint32_t start, const std::string& switches) {
  const std::optional<StoredService> stored = QueryStoredService(name);
  Check(stored.has_value(), "service " + name + " exists");
  if (!stored) return;
  CheckEq(
      stored->service_type, type, "service type 0x" + [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(type));
        return std::string(b);
      }());
  CheckEq(stored->start_type, start, "start type " + std::to_string(start));
  CheckEq(stored->error_control, std::uint32_t{1}, "error control normal");
  const std::string expected = "\"" + paths.installer_folder + "\\corvane.exe\"" + switches;
  Check(SameIgnoringCase(stored->binary_path, expected),
        "binary path is \"" + expected + "\" (got \"" + stored->binary_path + "\")");
  CheckText(stored->display_name, name, "display name");
  CheckText(stored->account, "LocalSystem", "account");
  Check(stored->description == kDescription, "description is \"" + kDescription + "\" (got \"" +
                                                 stored->description.value_or("<none>") + "\")");
  if (stored->failure_actions) {
    const auto& fa = *stored->failure_actions;
    CheckEq(fa.reset_period_s, std::uint32_t{6000}, "failure count reset after 6000 s");
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> restarts(3, {1, 60000});
    Check(fa.actions == restarts, "three restarts after 60000 ms each");
    Check(!fa.has_reboot_message && !fa.has_command, "no reboot message, no command");
  } else {
    // Wine's Service Control Manager accepts failure actions without
    // keeping them (error 124); the install flow's fake covers them.
    std::printf("note: failure actions cannot be read back here (error %u)\n",
                static_cast<unsigned>(stored->failure_actions_error));
  }
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes the files, then the folders (innermost first); a service process
// that has just stopped may hold its program a moment longer.
void RemoveAll(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    bool left = false;
    for (const std::string& f : files) {
      if (Exists(f) && !DeleteFileA(f.c_str())) left = true;
    }
    for (const std::string& d : folders) {
      if (Exists(d) && !RemoveDirectoryA(d.c_str())) left = true;
    }
    if (!left) return;
    Sleep(100);
  }
}

// The installer copied into a folder whose name has blanks, beside a
// stand-in corvane.exe (stand_in_server.cpp), with decoys where an unquoted
// path is tried first: "<root>\Corvane.exe" and "<root>\Corvane Mail.exe"
// for "<root>\Corvane Mail Server\corvane.exe". Installed through the
// dialog, the stored path must be quoted, and the service, started by the
// Service Control Manager, must run the stand-in beside the installer.
void InstallFromFolderWithBlanks(const Paths& paths, const std::string& name) {
  std::printf("--- installed from a folder with blanks, then started\n");
  char temp[MAX_PATH * 4] = {};
  const DWORD n = GetTempPathA(sizeof temp, temp);
  const std::string root =
      std::string(temp, n) + "corvinst test " + std::to_string(GetCurrentProcessId());
  const std::string folder = root + "\\Corvane Mail Server";
  const std::string installer = folder + "\\corvinst.exe";
  const std::string server = folder + "\\corvane.exe";
  const std::vector<std::string> decoys = {root + "\\Corvane.exe", root + "\\Corvane Mail.exe"};
  const std::string stand_in = guitest::ProgramFolder() + "\\corvinst_stand_in_server.exe";

  bool ready = n > 0 && CreateDirectoryA(root.c_str(), nullptr) &&
               CreateDirectoryA(folder.c_str(), nullptr) &&
               CopyFileA(paths.installer.c_str(), installer.c_str(), TRUE) &&
               CopyFileA(stand_in.c_str(), server.c_str(), TRUE);
  for (const std::string& decoy : decoys) {
    ready = ready && CopyFileA(stand_in.c_str(), decoy.c_str(), TRUE);
  }
  // The long form, as the installer reads its own name.
  char long_folder[MAX_PATH * 4] = {};
  const DWORD m = ready ? GetLongPathNameA(folder.c_str(), long_folder, sizeof long_folder) : 0;
  Check(ready && m > 0 && m < sizeof long_folder, "folder with blanks prepared: " + folder);
  if (ready && m > 0 && m < sizeof long_folder) {
    const Paths here{installer, std::string(long_folder, m), paths.shots};
    Perform(here, {.label = "install from " + here.installer_folder,
                   .name = name,
                   .expected_caption = kInstalledCaption,
                   .expected_text = kInstalledText});
    CheckService(here, name, 0x10, 3, " -s");

    const std::uint32_t state = StartStoredService(name, kWaitMs);
    CheckEq(state, std::uint32_t{SERVICE_RUNNING},
            "the service starts and runs (state " + std::to_string(state) + ")");
    const std::string record = ReadWholeFile(server + ".ran");
    const std::string ran = record.substr(0, record.find('\r'));
    Check(SameIgnoringCase(ran, here.installer_folder + "\\corvane.exe"),
          "the service ran the corvane.exe beside the installer (ran: " + ran + ")");
    for (const std::string& decoy : decoys) {
      Check(!Exists(decoy + ".ran"), "the service never ran " + decoy);
    }
    Check(StopStoredService(name, kWaitMs), "the service stops when asked");
  }
  DeleteStoredService(name);
  std::vector<std::string> files = {installer, server, server + ".ran"};
  for (const std::string& decoy : decoys) {
    files.push_back(decoy);
    files.push_back(decoy + ".ran");
  }
  RemoveAll(files, {folder, root});
  Check(!Exists(root), "folder with blanks removed");
}

}  // namespace

int main(int argc, char** argv) {
  Paths paths;
  paths.shots = argc > 2 ? FullPath(argv[2]) : guitest::ProgramFolder();
  paths.installer =
      FullPath(argc > 1 ? std::string(argv[1]) : guitest::ProgramFolder() + "\\..\\corvinst.exe");
  paths.installer_folder = paths.installer.substr(0, paths.installer.find_last_of('\\'));
  std::printf("installer: %s\n", paths.installer.c_str());

  const std::string prefix = "corvinst-test-gui-" + std::to_string(GetCurrentProcessId()) + "-";
  const std::string interactive = prefix + "interactive";
  const std::string with_arguments = prefix + "arguments";
  const std::string cancelled = prefix + "cancelled";
  const std::string too_long = prefix + "too-long";

  const std::string closed = prefix + "closed";
  // The edit gives back at most 254 characters: a longer name is cut there.
  const std::string long_name = prefix + "long-" + std::string(300 - prefix.size() - 5, 'n');
  const std::string long_name_cut = long_name.substr(0, 254);

  Perform(paths, {.label = "first install",
                  .name = interactive,
                  .desktop = true,
                  .auto_start = true,
                  .check_opening = true,
                  .shot = "corvinst-dialog.bmp",
                  .shot_of_message = "corvinst-installed.bmp",
                  .expected_caption = kInstalledCaption,
                  .expected_text = kInstalledText});
  CheckService(paths, interactive, 0x110, 2, " -sw");

  Perform(paths, {.label = "same name again",
                  .name = interactive,
                  .expected_caption = kErrorCaption,
                  .expected_text = kCreateFailedText});
  CheckService(paths, interactive, 0x110, 2, " -sw");

  Perform(paths, {.label = "arguments passed on",
                  .arguments = "-x test",
                  .name = with_arguments,
                  .expected_caption = kInstalledCaption,
                  .expected_text = kInstalledText});
  CheckService(paths, with_arguments, 0x10, 3, " -s -x test");

  Perform(paths, {.label = "cancel",
                  .name = cancelled,
                  .desktop = true,
                  .auto_start = true,
                  .ending = Ending::kCancel});
  Check(!QueryStoredService(cancelled).has_value(), "cancel creates no service");

  Perform(paths, {.label = "dialog closed", .name = closed, .ending = Ending::kClose});
  Check(!QueryStoredService(closed).has_value(), "closing the dialog creates no service");

  Perform(paths, {.label = "command line too long",
                  .arguments = std::string(260, 'a'),
                  .name = too_long,
                  .expected_caption = kErrorCaption,
                  .expected_text = kCreateFailedText});
  Check(!QueryStoredService(too_long).has_value(), "an overlong command line creates no service");

  Perform(paths, {.label = "name longer than the edit gives back",
                  .name = long_name,
                  .auto_start = true,
                  .expected_caption = kInstalledCaption,
                  .expected_text = kInstalledText});
  CheckService(paths, long_name_cut, 0x10, 2, " -s");

  InstallFromFolderWithBlanks(paths, prefix + "blanks");

  for (const std::string& name :
       {interactive, with_arguments, cancelled, closed, too_long, long_name_cut}) {
    DeleteStoredService(name);
    Check(!QueryStoredService(name).has_value(),
          "service " + name.substr(0, 40) + (name.size() > 40 ? "..." : "") + " removed");
  }
  std::printf("%d failed checks\n", FailedChecks());
  return FailedChecks();
}
