/*
 * Finds another process's top-level window by enumerating every top-level window and filtering by
 * process id, visibility, class and title, polling until one matches or the time runs out; the
 * other helpers each wrap one or two Windows calls.
 */
#include "gui_controls.h"

#include "gui_window.h"

namespace guitest {

namespace {

struct Search {
  DWORD pid;
  const std::string* cls;
  const std::string* title;
  bool visible;
  HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM lparam) {
  auto* s = reinterpret_cast<Search*>(lparam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->pid || (s->visible && !IsWindowVisible(window))) return TRUE;
  char cls[128] = {};
  GetClassNameA(window, cls, sizeof cls);
  // An empty class or title matches any window; the class name is cut to 127 characters, so a
  // longer expected class never matches.
  if (!s->cls->empty() && *s->cls != cls) return TRUE;
  if (!s->title->empty() && TextOf(window) != *s->title) return TRUE;
  s->found = window;
  return FALSE;
}

}  // namespace

HWND WaitForWindow(DWORD pid, const std::string& cls, const std::string& title, DWORD ms,
                   bool visible) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // Each poll starts a fresh search, and the first match in enumeration order wins.
        Search s{pid, &cls, &title, visible, nullptr};
        EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
        found = s.found;
        return found != nullptr;
      },
      ms);
  return found;
}

HWND ControlById(HWND parent, int id) { return GetDlgItem(parent, id); }

RECT ClientRectInParent(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool IsEnabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

LONG_PTR UserData(HWND window) { return GetWindowLongPtrW(window, GWLP_USERDATA); }

void ClickAsync(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

COLORREF PixelAtCentre(HWND control, int dx, int dy) {
  RECT r{};
  if (!GetWindowRect(control, &r)) return CLR_INVALID;
  HDC screen = GetDC(nullptr);
  // Reads the screen, not the control, so a window covering the centre gives that window's colour.
  const COLORREF c = GetPixel(screen, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy);
  ReleaseDC(nullptr, screen);
  return c;
}

}  // namespace guitest
