// The program's Platform on Windows: message boxes, the main window, the
// move's progress dialog, programs started with CreateProcess.
#include <windows.h>

#include "app/wiring.h"
#include "command/cli.h"
#include "ui/main_window.h"

namespace foldmend {

Platform MakePlatform(Context& ctx) {
  // Static, so the progress pointer put into pf stays valid after this function returns.
  static ui::MoveDialog move_dialog;
  ui::InitWindows(GetModuleHandleA(nullptr));
  Platform pf;
  pf.message_box = [](const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK);
  };
  pf.usage = [] { ui::ShowUsage(nullptr); };
  // ctx is captured by reference and used only when main_window is called, so it must outlive the
  // returned Platform.
  pf.main_window = [&ctx] {
    ui::RunMainWindow(ctx, [](const char* n) -> const char* { return std::getenv(n); });
  };
  pf.progress = &move_dialog;
  pf.run_program = [](const std::string& cmd) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write into its command-line buffer, so the const text is copied into a
    // writable string.
    std::string line = cmd;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
      return false;
    // The child is not waited for; both handles are closed at once, and true only means it
    // started.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  };
  pf.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  return pf;
}

}  // namespace foldmend
