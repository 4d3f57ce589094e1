#include <windows.h>

#include "platform/platform_win32.h"
#include "platform/text_win32.h"

namespace control::win {

void WinMessageBox::ShowError(const std::string& text) {
  MessageBoxW(nullptr, Wide(text).c_str(), L"ostrel-control", MB_OK | MB_ICONERROR);
}

}  // namespace control::win
