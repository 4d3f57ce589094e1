#include "gui_window.h"

#include <vector>

#include "gui_text.h"

namespace guitest {
namespace {

struct Search {
  DWORD pid;
  const std::string* title;
  HWND found;
  bool utf8 = false;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::string(cls) != "#32770") return TRUE;
  if ((search->utf8 ? TextUtf8(window) : TextOf(window)) != *search->title) return TRUE;
  search->found = window;
  return FALSE;
}

BOOL CALLBACK CollectStatic(HWND window, LPARAM lparam) {
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0) {
    std::string text = TextOf(window);
    if (!text.empty()) reinterpret_cast<std::vector<std::string>*>(lparam)->push_back(text);
  }
  return TRUE;
}

// The dialog of `pid` titled `title` (compared in UTF-8 or in the ANSI code
// page), waiting at most `ms`.
HWND FindDialog(DWORD pid, const std::string& title, DWORD ms, bool utf8) {
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    Search search{pid, &title, nullptr, utf8};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(50);
  } while (GetTickCount64() < until);
  return nullptr;
}

}  // namespace

Program::~Program() {
  if (info_.hProcess != nullptr) {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  if (output_ != nullptr) CloseHandle(output_);
}

bool Program::Start(const std::string& path, const std::string& arguments) {
  std::string command = "\"" + path + "\"";
  if (!arguments.empty()) command += " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  return CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info_) != FALSE;
}

bool Program::StartCapturingOutput(const std::string& path, const std::string& arguments) {
  // Only the writing end is inherited; a pipe rather than a file, since a
  // process that inherits the output may keep its end open after the program.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE write_end = nullptr;
  if (!CreatePipe(&output_, &write_end, &inherit, 1 << 16)) return false;
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  std::string command = "\"" + path + "\"";
  if (!arguments.empty()) command += " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  const bool started = CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &info_) != FALSE;
  CloseHandle(write_end);  // the program holds its own copy
  return started;
}

std::string Program::Output() {
  DWORD waiting = 0;
  while (output_ != nullptr && PeekNamedPipe(output_, nullptr, 0, nullptr, &waiting, nullptr) &&
         waiting > 0) {
    std::string chunk(waiting, '\0');
    DWORD got = 0;
    if (!ReadFile(output_, chunk.data(), waiting, &got, nullptr) || got == 0) break;
    captured_.append(chunk.data(), got);
  }
  return captured_;
}

long Program::WaitForExit(DWORD ms) {
  if (info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<long>(code);
}

HWND WaitForDialog(DWORD pid, const std::string& title, DWORD ms) {
  return FindDialog(pid, title, ms, false);
}

HWND WaitForDialogUtf8(DWORD pid, const std::string& title, DWORD ms) {
  return FindDialog(pid, title, ms, true);
}

std::string TextUtf8(HWND window) {
  wchar_t text[1024] = {};
  const LRESULT length = SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return Utf8(std::wstring(text, static_cast<std::size_t>(length < 0 ? 0 : length)));
}

std::string TextOf(HWND window) {
  // WM_GETTEXT goes through the message queue of the other process.
  char text[1024] = {};
  const LRESULT length =
      SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return std::string(text, static_cast<std::size_t>(length < 0 ? 0 : length));
}

std::vector<std::string> StaticTexts(HWND dialog) {
  std::vector<std::string> texts;
  EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

void SetText(HWND window, const std::string& text) {
  SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace guitest
