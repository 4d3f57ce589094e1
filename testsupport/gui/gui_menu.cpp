#include "gui_menu.h"

#include "gui_controls.h"
#include "gui_files.h"
#include "gui_menu_probe.h"
#include "gui_text.h"

#include <psapi.h>

#include <algorithm>
#include <memory>

namespace guitest {

namespace {

void Key(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 0);
  PostMessageW(window, WM_KEYUP, key, 0xC0000000);
}

}  // namespace

HWND WaitForPopupMenu(DWORD pid, DWORD ms) { return WaitForWindow(pid, "#32768", "", ms); }

HMENU MenuOf(HWND menu_window) {
  return reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
}

namespace {

bool RunRemote(HANDLE process, LPTHREAD_START_ROUTINE start, void* parameter) {
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, parameter, 0, nullptr);
  if (!thread) return false;
  const bool done = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return done;
}

// The probe's base address in `process`, loading it there first if needed.
HMODULE RemoteProbe(HANDLE process, const std::wstring& dll) {
  auto find = [&]() -> HMODULE {
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &needed)) return nullptr;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
      wchar_t name[MAX_PATH * 2] = {};
      GetModuleFileNameExW(process, modules[i], name, MAX_PATH * 2);
      const std::wstring n = name;
      if (lstrcmpiW(n.substr(n.find_last_of(L"\\/") + 1).c_str(), kProbeDll) == 0)
        return modules[i];
    }
    return nullptr;
  };
  if (HMODULE m = find()) return m;
  const SIZE_T bytes = (dll.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return nullptr;
  auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  if (WriteProcessMemory(process, remote, dll.c_str(), bytes, nullptr))
    RunRemote(process, load, remote);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return find();
}

std::vector<MenuItem> Parse(const std::wstring& text) {
  std::vector<MenuItem> top;
  std::vector<std::vector<MenuItem>*> levels{&top};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::wstring> f;
    std::size_t a = 0;
    for (int k = 0; k < 4; ++k) {
      const std::size_t t = line.find(L'\t', a);
      if (t == std::wstring::npos) break;
      f.push_back(line.substr(a, t - a));
      a = t + 1;
    }
    if (f.size() != 4) continue;
    const std::size_t depth = static_cast<std::size_t>(std::stoi(f[0]));
    if (depth >= levels.size()) continue;
    levels.resize(depth + 1);
    MenuItem item;
    item.caption = Utf8(line.substr(a));
    item.enabled = f[2] == L"1";
    item.id = static_cast<UINT>(std::stoul(f[3]));
    levels[depth]->push_back(std::move(item));
    levels.push_back(&levels[depth]->back().children);
  }
  return top;
}

}  // namespace

std::vector<MenuItem> ReadMenu(HWND menu_window) {
  HMENU menu = MenuOf(menu_window);
  DWORD pid = 0;
  GetWindowThreadProcessId(menu_window, &pid);
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (!menu || !process) return {};
  std::vector<MenuItem> items;
  const std::wstring dll = ProgramFolderW() + L"\\" + kProbeDll;
  HMODULE local = LoadLibraryW(dll.c_str());
  HMODULE remote = RemoteProbe(process, dll);
  FARPROC entry = local ? GetProcAddress(local, kProbeExport) : nullptr;
  void* block = VirtualAllocEx(process, nullptr, sizeof(ProbeBlock), MEM_COMMIT | MEM_RESERVE,
                               PAGE_READWRITE);
  if (remote && entry && block) {
    const auto offset = reinterpret_cast<const char*>(entry) - reinterpret_cast<const char*>(local);
    auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(reinterpret_cast<char*>(remote) + offset));
    auto probe = std::make_unique<ProbeBlock>();
    probe->menu = menu;
    if (WriteProcessMemory(process, block, probe.get(), sizeof(ProbeBlock), nullptr) &&
        RunRemote(process, start, block) &&
        ReadProcessMemory(process, block, probe.get(), sizeof(ProbeBlock), nullptr)) {
      items = Parse(std::wstring(probe->text, std::min<DWORD>(probe->used, kProbeTextChars)));
    }
  }
  if (block) VirtualFreeEx(process, block, 0, MEM_RELEASE);
  CloseHandle(process);
  return items;
}

void ChooseMenuItem(HWND menu_window, int index) {
  for (int i = 0; i <= index; ++i) Key(menu_window, VK_DOWN);
  Key(menu_window, VK_RETURN);
}

void CloseMenu(HWND menu_window) { Key(menu_window, VK_ESCAPE); }

void SendTrayCallback(HWND window, UINT callback, UINT mouse_message) {
  PostMessageW(window, callback, 1, static_cast<LPARAM>(mouse_message));
}

std::vector<std::string> MenuLines(const std::vector<MenuItem>& items, int depth) {
  std::vector<std::string> lines;
  for (const MenuItem& item : items) {
    lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.caption);
    for (const std::string& l : MenuLines(item.children, depth + 1)) lines.push_back(l);
  }
  return lines;
}

}  // namespace guitest
