#include "gui_toplevel.h"

#include "gui_window.h"

namespace guitest {
namespace {

struct TopLevelSearch {
  DWORD pid;
  const std::string* title;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<TopLevelSearch*>(lparam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
  const std::string text = TextOf(window);
  if (text.empty() || (!search->title->empty() && text != *search->title)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND WaitForTopLevel(DWORD pid, const std::string& title, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    TopLevelSearch search{pid, &title, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(50);
  } while (GetTickCount64() < until);
  return nullptr;
}

}  // namespace guitest
