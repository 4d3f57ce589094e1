// Test helpers for a main window of another process: find it by class or
// title and process, find its controls by id, read their position, enabled
// state and user data, click without waiting (for buttons whose handler
// opens a modal menu or box), sample a pixel of the screen.
#pragma once

#include <windows.h>

#include <string>

namespace guitest {

// The visible top-level window of process `pid` whose class is `cls` (when
// not empty) and whose title is `title` (when not empty), or nullptr when
// none appeared within `ms`. `visible` false also finds hidden windows.
HWND WaitForWindow(DWORD pid, const std::string& cls, const std::string& title, DWORD ms,
                   bool visible = true);

HWND ControlById(HWND parent, int id);
// The control's rectangle in its parent's client coordinates.
RECT ClientRectInParent(HWND control);
bool IsEnabled(HWND control);
LONG_PTR UserData(HWND window);
// Posts BM_CLICK: the click runs in the other program while this one goes on.
void ClickAsync(HWND button);
// The colour of the screen pixel at the centre of `control` (0x00BBGGRR),
// or the one `dx`, `dy` pixels off it; CLR_INVALID when it cannot be read.
COLORREF PixelAtCentre(HWND control, int dx = 0, int dy = 0);
// Waits until `done` holds, checking every 50 ms, at most `ms`.
template <typename F>
bool WaitUntil(F done, DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= until) return false;
    Sleep(50);
  }
}

}  // namespace guitest
