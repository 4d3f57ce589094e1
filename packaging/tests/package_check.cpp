// Checks one file of the unpacked distribution package, under Wine:
//
//   package_check version FILE
//       prints "product | file version | description" from FILE's version
//       resource; exit 1 when one of the three is missing
//   package_check window SCREENSHOT.bmp TITLE PROGRAM [ARGUMENTS]
//       starts PROGRAM, waits for its main window titled TITLE ("*": any
//       title), saves what it shows, closes it; exit 1 when no such window
//       appeared
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_screenshot.h"
#include "gui_toplevel.h"
#include "gui_window.h"

namespace {

constexpr DWORD kWindowWaitMs = 30000;
constexpr DWORD kCloseWaitMs = 10000;

// A string of the version resource's first translation, "" when missing.
std::string VersionString(const std::vector<char>& data, const std::string& name) {
  struct Translation {
    WORD language, code_page;
  };
  Translation* t = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &size) ||
      size < sizeof *t)
    return std::string();
  char key[128];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", t->language, t->code_page, name.c_str());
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

int CheckWindow(const std::string& screenshot, const std::string& title, const std::string& program,
                const std::string& arguments) {
  guitest::Program p;
  if (!p.Start(program, arguments)) {
    std::printf("%s: cannot be started (error %lu)\n", program.c_str(), GetLastError());
    return 1;
  }
  HWND window = guitest::WaitForTopLevel(p.id(), title == "*" ? std::string() : title, kWindowWaitMs);
  if (window == nullptr) {
    std::printf("%s: no window titled \"%s\" within %lu ms\n", program.c_str(), title.c_str(), kWindowWaitMs);
    return 1;
  }
  Sleep(500);  // let it paint
  std::printf("window: \"%s\"\n", guitest::TextUtf8(window).c_str());
  if (!guitest::SaveWindowImage(window, screenshot)) std::printf("screenshot failed\n");
  PostMessageA(window, WM_CLOSE, 0, 0);
  const long code = p.WaitForExit(kCloseWaitMs);
  std::printf("closed: %s\n", code == -1 ? "no (ended by the test)" : "yes");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "version") return CheckVersion(args[1]);
  if (args.size() >= 4 && args[0] == "window") {
    std::string arguments;
    for (size_t i = 4; i < args.size(); ++i) arguments += (i > 4 ? " " : "") + args[i];
    return CheckWindow(args[1], args[2], args[3], arguments);
  }
  std::fprintf(stderr, "usage: package_check version FILE | window SHOT.bmp TITLE PROGRAM [ARGS]\n");
  return 2;
}
