// Test helper: the main window of another program, whatever its class.
#pragma once

#include <windows.h>

#include <string>

namespace guitest {

// A visible top-level window of process `pid` whose title is `title` (any
// non-empty title when `title` is empty), or nullptr when none appeared
// within `ms`.
HWND WaitForTopLevel(DWORD pid, const std::string& title, DWORD ms);

}  // namespace guitest
