// Checks one file of the unpacked distribution package, under Wine:
//
//   package_check version FILE
//       prints "product | file version | description" from FILE's version
//       resource; exit 1 when one of the three is missing
//   package_check window SCREENSHOT.bmp TITLE PROGRAM [ARGUMENTS]
//       starts PROGRAM, waits for its main window titled TITLE ("*": any
//       title), saves what it shows, closes it; exit 1 when no such window
//       appeared
//   package_check quit SCREENSHOT.bmp TITLE PROGRAM [ARGUMENTS]
//       as window, but ends the program with its own button "Quit" and waits
//       for it to end; prints its exit code; exit 1 when it did not end
//   package_check corvinst NAME PROGRAM
//       starts the service installer PROGRAM, enters NAME in its dialog,
//       confirms it and the message box that follows (its text is printed);
//       exit 1 when a step failed or the installer's exit code was not 0
// PACKAGE_CHECK_START_S (default 30) bounds the wait for a program's first
// window: a 32-bit program under an emulated 32-bit Wine takes about a minute.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_screenshot.h"
#include "gui_toplevel.h"
#include "gui_window.h"

namespace {

constexpr DWORD kCloseWaitMs = 10000;

DWORD StartWaitMs() {
  const char* text = std::getenv("PACKAGE_CHECK_START_S");
  const long seconds = text != nullptr ? std::atol(text) : 0;
  return seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : 30000;
}
const DWORD kWindowWaitMs = StartWaitMs();

struct ChildSearch {
  std::string text;
  HWND found = nullptr;
};

// An EnumChildWindows callback: a named function, since it must be
// CALLBACK (__stdcall on 32-bit Windows), which a lambda cannot be.
BOOL CALLBACK MatchChildText(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  if (guitest::TextOf(child) != search->text) return TRUE;
  search->found = child;
  return FALSE;
}

// The child window of `parent` whose text is `text`, or nullptr.
HWND ChildWithText(HWND parent, const std::string& text) {
  ChildSearch search{text};
  EnumChildWindows(parent, MatchChildText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A string of the version resource's first translation, "" when missing.
std::string VersionString(const std::vector<char>& data, const std::string& name) {
  struct Translation {
    WORD language, code_page;
  };
  Translation* t = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t),
                      &size) ||
      size < sizeof *t)
    return std::string();
  char key[128];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", t->language, t->code_page,
                name.c_str());
  char* value = nullptr;
  if (!VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&value), &size) || size == 0)
    return std::string();
  return std::string(value);
}

int CheckVersion(const std::string& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  if (size == 0) {
    std::printf("%s: no version resource\n", file.c_str());
    return 1;
  }
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(file.c_str(), 0, size, data.data())) {
    std::printf("%s: version resource unreadable\n", file.c_str());
    return 1;
  }
  const std::string product = VersionString(data, "ProductName");
  const std::string version = VersionString(data, "FileVersion");
  const std::string description = VersionString(data, "FileDescription");
  std::printf("%s | %s | %s\n", product.c_str(), version.c_str(), description.c_str());
  return product.empty() || version.empty() || description.empty() ? 1 : 0;
}

// `quit`: end the program with its "Quit" button instead of closing the window.
int CheckWindow(const std::string& screenshot, const std::string& title, const std::string& program,
                const std::string& arguments, bool quit) {
  guitest::Program p;
  if (!p.Start(program, arguments)) {
    std::printf("%s: cannot be started (error %lu)\n", program.c_str(), GetLastError());
    return 1;
  }
  HWND window =
      guitest::WaitForTopLevel(p.Id(), title == "*" ? std::string() : title, kWindowWaitMs);
  if (window == nullptr) {
    std::printf("%s: no window titled \"%s\" within %lu ms\n", program.c_str(), title.c_str(),
                kWindowWaitMs);
    return 1;
  }
  Sleep(500);  // let it paint
  std::printf("window: \"%s\"\n", guitest::TextUtf8(window).c_str());
  if (!guitest::SaveWindowImage(window, screenshot)) std::printf("screenshot failed\n");
  if (quit) {
    HWND button = ChildWithText(window, "Quit");
    if (button == nullptr) {
      std::printf("no button \"Quit\"\n");
      return 1;
    }
    PostMessageA(button, BM_CLICK, 0, 0);
    const long code = p.WaitForExit(kWindowWaitMs);
    std::printf("quit: %s\n",
                code == -1 ? "did not end" : ("exit code " + std::to_string(code)).c_str());
    return code == -1 ? 1 : 0;
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  const long code = p.WaitForExit(kCloseWaitMs);
  std::printf("closed: %s\n", code == -1 ? "no (ended by the test)" : "yes");
  return 0;
}

int InstallService(const std::string& name, const std::string& program) {
  guitest::Program p;
  if (!p.Start(program, "")) {
    std::printf("%s: cannot be started (error %lu)\n", program.c_str(), GetLastError());
    return 1;
  }
  HWND dialog = guitest::WaitForDialog(p.Id(), "Corvane/32 Service Installer", kWindowWaitMs);
  if (dialog == nullptr) {
    std::printf("%s: no installer dialog within %lu ms\n", program.c_str(), kWindowWaitMs);
    return 1;
  }
  guitest::SetText(GetDlgItem(dialog, 101), name);
  guitest::Click(GetDlgItem(dialog, IDOK));
  HWND box = guitest::WaitForDialog(p.Id(), "Corvane Service Installer", kCloseWaitMs);
  if (box == nullptr) {
    std::printf("no message box \"Corvane Service Installer\"\n");
    return 1;
  }
  const std::vector<std::string> texts = guitest::StaticTexts(box);
  std::printf("message: %s\n", texts.empty() ? "" : texts.front().c_str());
  guitest::Click(GetDlgItem(box, IDOK));
  const long code = p.WaitForExit(kCloseWaitMs);
  std::printf("exit code %ld\n", code);
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "version") return CheckVersion(args[1]);
  if (args.size() >= 4 && (args[0] == "window" || args[0] == "quit")) {
    std::string arguments;
    for (size_t i = 4; i < args.size(); ++i) arguments += (i > 4 ? " " : "") + args[i];
    return CheckWindow(args[1], args[2], args[3], arguments, args[0] == "quit");
  }
  if (args.size() == 3 && args[0] == "corvinst") return InstallService(args[1], args[2]);
  std::fprintf(stderr,
               "usage: package_check version FILE | window SHOT.bmp TITLE PROGRAM [ARGS]\n"
               "       | quit SHOT.bmp TITLE PROGRAM [ARGS] | corvinst NAME PROGRAM\n");
  return 2;
}
