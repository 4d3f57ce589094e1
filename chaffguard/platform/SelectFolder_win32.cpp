#include "platform/SelectFolder.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace chaffguard {
namespace {

int CALLBACK Preselect(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0)
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

}  // namespace

std::string SelectFolder(void* owner, const std::string& title, const std::string& initial) {
  // The new dialog style needs COM on this thread; a thread that already has
  // it in another mode keeps that mode.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string start = initial;
  while (start.size() > 3 && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  BROWSEINFOA info{};
  info.hwndOwner = static_cast<HWND>(owner);
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = Preselect;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  std::string chosen;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info)) {
    char path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(list, path)) chosen = path;
    CoTaskMemFree(list);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace chaffguard
