/*
 * Implements the launcher interface over Win32: process creation, the shell's open and run,
 * waiting on and terminating processes, a message pump, the administrator check, the Windows
 * version, system error texts and two desktop helpers. UTF-8 arguments are converted to UTF-16 for
 * the wide API calls. Process handles cross the interface as integers cast to and from HANDLE, and
 * a handle from NewProcess or ShellRun is released with Close.
 */
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "common/text_encoding.h"
#include "platform/platform_win32.h"

namespace control::win {

namespace {
HANDLE H(ProcHandle h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

bool WinLauncher::NewProcess(const std::string& command_line, int show, ProcHandle* process,
                             std::uint32_t* pid) {
  std::wstring cmd = common::Utf8ToWide(command_line);
  // CreateProcessW may write into the command line, so it gets this string's own writable,
  // terminated buffer rather than a constant.
  cmd.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // STARTF_FORCEONFEEDBACK shows the busy cursor while the process starts; STARTF_USESHOWWINDOW
  // makes wShowWindow apply.
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
  si.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi))
    return false;
  // Only the process handle is handed out, so the thread handle is closed at once.
  CloseHandle(pi.hThread);
  *process = reinterpret_cast<ProcHandle>(pi.hProcess);
  *pid = pi.dwProcessId;
  return true;
}

int WinLauncher::ShellOpen(const std::string& file, const std::string& params,
                           const std::string& dir, int show) {
  // Empty params or dir become nullptr. The wide temporaries live until the end of this statement,
  // which covers the call.
  HINSTANCE r = ShellExecuteW(static_cast<HWND>(owner_), L"open", common::Utf8ToWide(file).c_str(),
                              params.empty() ? nullptr : common::Utf8ToWide(params).c_str(),
                              dir.empty() ? nullptr : common::Utf8ToWide(dir).c_str(), show);
  // The HINSTANCE carries a status code; above kShellOpenFailureLimit (32) means success.
  return static_cast<int>(reinterpret_cast<INT_PTR>(r));
}

ILauncher::ShellResult WinLauncher::ShellRun(const std::string& verb, const std::string& file,
                                             const std::string& params, const std::string& dir,
                                             int show) {
  const std::wstring wverb = common::Utf8ToWide(verb), wfile = common::Utf8ToWide(file),
                     wparams = common::Utf8ToWide(params), wdir = common::Utf8ToWide(dir);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  // NOCLOSEPROCESS asks for hProcess; FLAG_NO_UI suppresses the shell's error dialogs, so a
  // failure surfaces only through GetLastError.
  sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  sei.hwnd = static_cast<HWND>(owner_);
  sei.lpVerb = verb.empty() ? nullptr : wverb.c_str();
  sei.lpFile = wfile.c_str();
  sei.lpParameters = params.empty() ? nullptr : wparams.c_str();
  sei.lpDirectory = dir.empty() ? nullptr : wdir.c_str();
  sei.nShow = show;
  ShellResult r;
  if (!ShellExecuteExW(&sei)) {
    r.error = GetLastError();
    return r;
  }
  r.ok = true;
  // hProcess can be null even on success, which callers must allow for.
  r.process = reinterpret_cast<ProcHandle>(sei.hProcess);
  return r;
}

ILauncher::WaitResult WinLauncher::Wait(ProcHandle process, std::uint32_t ms) {
  // A zero handle is answered with kFailed without calling the system.
  if (!process) return WaitResult::kFailed;
  DWORD w = WaitForSingleObject(H(process), ms);
  if (w == WAIT_OBJECT_0) return WaitResult::kEnded;
  if (w == WAIT_TIMEOUT) return WaitResult::kTimeout;
  // WAIT_FAILED and WAIT_ABANDONED both end here.
  return WaitResult::kFailed;
}

bool WinLauncher::ExitCode(ProcHandle process, std::uint32_t* code) {
  DWORD c = 0;
  if (!process || !GetExitCodeProcess(H(process), &c)) return false;
  *code = c;
  return true;
}

void WinLauncher::Close(ProcHandle process) {
  if (process) CloseHandle(H(process));
}

ProcHandle WinLauncher::OpenForTerminate(std::uint32_t pid) {
  return reinterpret_cast<ProcHandle>(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
}

bool WinLauncher::Terminate(ProcHandle process, std::uint32_t exit_code) {
  return TerminateProcess(H(process), exit_code) != FALSE;
}

void WinLauncher::ProcessMessages() {
  // An installed pump replaces the loop below entirely.
  if (pump_) {
    pump_(pump_context_);
    return;
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The WM_QUIT belongs to the outer message loop, so it is posted again for that loop to see,
    // and pumping stops here.
    if (msg.message == WM_QUIT) {  // the outer loop's, not the wait's
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool WinLauncher::IsAdmin() {
  // A set not_admin_ answers false without consulting any token.
  if (not_admin_) return false;
  HANDLE token = nullptr;
  // An impersonation token on this thread takes precedence; only ERROR_NO_TOKEN falls back to the
  // process token, and any other failure answers false.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return false;
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  bool answer = false;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                               0, 0, 0, 0, &admins)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    // The first query only reports the size needed. A buffer of 64-bit words keeps TOKEN_GROUPS
    // aligned; size/8+1 words cover size bytes, e.g. 100 bytes take 13 words, 104 bytes.
    if (size > 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
      std::vector<std::uint64_t> buffer(size / 8 + 1);
      auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
      if (GetTokenInformation(token, TokenGroups, groups, size, &size)) {
        for (DWORD i = 0; i < groups->GroupCount; ++i) {
          if (EqualSid(groups->Groups[i].Sid, admins)) {
            // A deny-only Administrators entry is present but grants nothing, so it counts as not
            // an administrator; no entry at all also gives false.
            answer = (groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0;
            break;
          }
        }
      }
    }
    FreeSid(admins);
  }
  CloseHandle(token);
  return answer;
}

std::uint32_t WinLauncher::WindowsMajor() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    auto fn = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    // RtlGetVersion returns 0 on success. Without ntdll, the export or success, the answer falls
    // back to 6.
    if (fn && fn(&v) == 0) return v.dwMajorVersion;
  }
  return 6;
}

std::string WinLauncher::SystemMessage(std::uint32_t code) {
  wchar_t* text = nullptr;
  // The system allocates the buffer, which is why it is released with LocalFree. n counts wide
  // characters without the terminator, and any trailing line break is kept. An unknown code gives
  // an empty string.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string out = n && text ? common::WideToUtf8(std::wstring(text, n)) : std::string();
  if (text) LocalFree(text);
  return out;
}

namespace {
struct TitleSearch {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TitleSearch*>(param);
  const int length = GetWindowTextLengthW(hwnd);
  // Comparing lengths first skips reading the text of windows that cannot match.
  if (length != static_cast<int>(search->title.size())) return TRUE;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The buffer has room for the terminator, and the string is cut to the count actually copied in
  // case the title shrank in between.
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  // Enumeration always continues and found is overwritten, so the last match in enumeration order
  // wins.
  if (text == search->title) search->found = hwnd;
  return TRUE;
}
}  // namespace

bool WinLauncher::ShowTopLevelWindow(const std::string& title, int show) {
  TitleSearch search{common::Utf8ToWide(title)};
  EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  // ShowWindow's result (the earlier visibility) is ignored; true means only that a window was
  // found.
  ShowWindow(search.found, show);
  return true;
}

bool WinLauncher::AskOkCancel(const std::string& title, const std::string& text) {
  // Only OK answers true; Cancel, and closing the box with Escape, give false.
  return MessageBoxW(nullptr, common::Utf8ToWide(text).c_str(), common::Utf8ToWide(title).c_str(),
                     MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

}  // namespace control::win
