// Test helpers for dialogs laid out in dialog units, shown by another
// program: where a control sits, compared with its template rectangle, and
// the program's other top-level dialogs.
//
//   Units{x, y, cx, cy}       a template rectangle in dialog units
//   CheckPlaced(dialog, id, units, template_cx, template_cy, what)
//       the control's rectangle in the dialog's client pixels against the
//       units scaled by the dialog's client size over its template size
//       (within 2 pixels of rounding); one check line
//   CheckControl(dialog, id, text, units, ...)  the same plus its text
//   FindOtherDialog(pid, title, except, ms)  a visible dialog of process pid
//       with that title other than `except`, or nullptr after ms
//   FocusOf(window)           the focused window of window's thread
#pragma once

#include <windows.h>

#include <string>

namespace guitest {

struct Units {
  int x, y, cx, cy;
};

void CheckPlaced(HWND dialog, int id, Units units, int template_cx, int template_cy,
                 const std::string& what);
void CheckControl(HWND dialog, int id, const std::string& text, Units units, int template_cx,
                  int template_cy);
HWND FindOtherDialog(DWORD pid, const std::string& title, HWND except, DWORD ms);
HWND FocusOf(HWND window);

}  // namespace guitest
