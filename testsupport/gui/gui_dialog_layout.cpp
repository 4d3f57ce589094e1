/*
 * Compares where a dialog's controls sit with their template rectangles, scaling dialog units by
 * the ratio of the dialog's actual client size to its template size. It also finds other dialogs
 * of a process by polling the top-level windows.
 */
#include "gui_dialog_layout.h"

#include <cstdio>

#include "gui_check.h"
#include "gui_window.h"

namespace guitest {

void CheckPlaced(HWND dialog, int id, Units u, int template_cx, int template_cy,
                 const std::string& what) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    Check(false, what + ": control " + std::to_string(id) + " exists");
    return;
  }
  RECT client{}, r{};
  GetClientRect(dialog, &client);
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // Example: a template 200 units wide shown in a 300-pixel client gives sx 1.5, so a control at x
  // 10 is expected at 15 pixels, and 13 to 17 are accepted.
  const double sx = static_cast<double>(client.right) / template_cx;
  const double sy = static_cast<double>(client.bottom) / template_cy;
  // Rounding of both edges, and the 2-pixel minimum of an etched line.
  auto close_to = [](long px, double want) { return px >= want - 2.5 && px <= want + 2.5; };
  bool ok = close_to(r.left, u.x * sx) && close_to(r.top, u.y * sy) &&
            close_to(r.right - r.left, u.cx * sx) && close_to(r.bottom - r.top, u.cy * sy);
  // The indented detail line is printed only on failure, before its FAIL line.
  if (!ok)
    std::printf("  %s: at %ld,%ld size %ld x %ld, expected %.1f,%.1f size %.1f x %.1f\n",
                what.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top, u.x * sx, u.y * sy,
                u.cx * sx, u.cy * sy);
  Check(ok, what + ": control " + std::to_string(id) + " placed as in its template");
}

void CheckControl(HWND dialog, int id, const std::string& text, Units u, int template_cx,
                  int template_cy) {
  CheckText(TextOf(GetDlgItem(dialog, id)), text, "text of control " + std::to_string(id));
  CheckPlaced(dialog, id, u, template_cx, template_cy, "\"" + text + "\"");
}

namespace {
struct Search {
  DWORD pid;
  const std::string* title;
  HWND except, found;
};
BOOL CALLBACK Match(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Skipping `except` lets a second dialog with the same title be found while the first is still
  // open.
  if (pid != s->pid || w == s->except || !IsWindowVisible(w)) return TRUE;
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  // GetWindowText reads a caption without a message: it works while the
  // other program is busy (a dialog shown during a long task).
  char text[256] = {};
  GetWindowTextA(w, text, sizeof text);
  // #32770 is the system class of standard dialogs and message boxes; titles must match exactly
  // and are cut to 255 characters.
  if (std::string(cls) != "#32770" || text != *s->title) return TRUE;
  s->found = w;
  return FALSE;
}
}  // namespace

HWND FindOtherDialog(DWORD pid, const std::string& title, HWND except, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    Search s{pid, &title, except, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
    // The search runs at least once, even with ms 0; unsigned subtraction keeps the elapsed time
    // right across the wrap of GetTickCount.
    if (s.found || GetTickCount() - start > ms) return s.found;
    Sleep(20);
  }
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Focus belongs to a thread's input state, so the window's own thread is asked; nullptr when
  // that thread has no focus or the call fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace guitest
