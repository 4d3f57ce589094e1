// ostrel_gui_probe.dll: loaded by a window test into the program under test
// (menus can be read only inside the process that owns them), it describes
// a menu into a ProbeBlock lent in that process. Called through
// CreateRemoteThread; returns the number of items written.
#include <string>

#include "gui_menu_probe.h"

namespace {

DWORD Describe(HMENU menu, int depth, std::wstring& out) {
  DWORD items = 0;
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    mi.dwTypeData = text;
    mi.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi)) continue;
    const bool separator = (mi.fType & MFT_SEPARATOR) != 0;
    out += std::to_wstring(depth) + L"\t" + (separator ? L"1" : L"0") + L"\t" +
           ((mi.fState & MFS_DISABLED) ? L"0" : L"1") + L"\t" + std::to_wstring(mi.wID) + L"\t" +
           (separator ? L"-" : text) + L"\n";
    ++items;
    if (mi.hSubMenu) items += Describe(mi.hSubMenu, depth + 1, out);
  }
  return items;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI OstrelProbeMenu(void* parameter) {
  auto* block = static_cast<guitest::ProbeBlock*>(parameter);
  std::wstring out;
  const DWORD items = Describe(block->menu, 0, out);
  if (out.size() >= guitest::kProbeTextChars) out.resize(guitest::kProbeTextChars - 1);
  out.copy(block->text, out.size());
  block->text[out.size()] = L'\0';
  block->used = static_cast<DWORD>(out.size());
  return items;
}
