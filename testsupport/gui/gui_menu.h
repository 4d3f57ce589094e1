// Test helpers for pop-up menus of another process: wait for the open menu
// window (class "#32768"), read its items (MN_GETHMENU and a probe; captions,
// separators, sub-menus, enabled state), choose an item with the keyboard or
// close the menu, and send a tray icon's callback message to its window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace guitest {

struct MenuItem {
  std::string caption;  // "-" for a separator
  UINT id = 0;
  bool enabled = true;
  std::vector<MenuItem> children;  // a sub-menu's items
};

// The visible menu window of process `pid`, or nullptr after `ms`.
HWND WaitForPopupMenu(DWORD pid, DWORD ms);
HMENU MenuOf(HWND menu_window);
// The items of the open menu. Menus can be read only inside the process
// that owns them: the probe ostrel_gui_probe.dll (beside the test program,
// see ostrel_gui_probe_beside in testsupport/CMakeLists.txt) is loaded into
// that process and describes the menu into memory lent there. Empty when
// the menu cannot be read.
std::vector<MenuItem> ReadMenu(HWND menu_window);
// Selects the visible item at `index` (separators count) with the arrow keys
// and presses Enter.
void ChooseMenuItem(HWND menu_window, int index);
void CloseMenu(HWND menu_window);
// Posts `callback` with lParam = `mouse_message` (WM_RBUTTONUP,
// WM_LBUTTONDBLCLK, ...) as the shell does for a tray icon.
void SendTrayCallback(HWND window, UINT callback, UINT mouse_message);
// One line per item, sub-menu items indented by two blanks per level.
std::vector<std::string> MenuLines(const std::vector<MenuItem>& items, int depth = 0);

}  // namespace guitest
