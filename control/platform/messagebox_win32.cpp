/*
 * Shows UTF-8 error text, converted to UTF-16, in an ownerless Win32 box with one OK button.
 */
#include <windows.h>

#include "common/text_encoding.h"
#include "platform/platform_win32.h"

namespace control::win {

void WinMessageBox::ShowError(const std::string& text) {
  MessageBoxW(nullptr, common::Utf8ToWide(text).c_str(), L"ostrel-control", MB_OK | MB_ICONERROR);
}

}  // namespace control::win
