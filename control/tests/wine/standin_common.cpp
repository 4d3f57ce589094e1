#include "standin_common.h"

#include <tlhelp32.h>
#include <shellapi.h>

#include <string_view>

#include "common/text_encoding.h"

namespace standin {

std::wstring ExePath() {
  wchar_t buf[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  return buf;
}

// Cuts at the last backslash, so "C:\a\b.exe" gives "C:\a"; a path with no backslash comes back
// whole.
std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

namespace {

// OPEN_ALWAYS creates the file if needed and FILE_APPEND_DATA puts every write at its end; an open
// failure is ignored.
void Append(const std::wstring& file, const std::string& text) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
}

// Filled by RunService before the dispatcher starts, because ServiceMain receives no ports of its
// own.
std::vector<int> g_ports;
SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop = nullptr;

void Report(DWORD state) {
  SERVICE_STATUS st{};
  st.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  st.dwCurrentState = state;
  // Only the running state accepts stop; pending and stopped states accept no controls.
  st.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  st.dwWaitHint = 3000;
  SetServiceStatus(g_status_handle, &st);
}

// Reports stop pending and wakes ServiceMain, which sends the final SERVICE_STOPPED; other
// controls change nothing.
DWORD WINAPI Handler(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    Report(SERVICE_STOP_PENDING);
    SetEvent(g_stop);
  }
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, LPWSTR* argv) {
  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // An own-process service's table entry has an empty name, so the real name is taken from
  // argv[0].
  g_status_handle =
      RegisterServiceCtrlHandlerExW(argv && argv[0] ? argv[0] : L"", Handler, nullptr);
  if (!g_status_handle) return;
  Report(SERVICE_START_PENDING);
  std::vector<SOCKET> sockets = Listen(g_ports);
  // If any port fails, the service goes straight to stopped without ever reporting running.
  if (sockets.empty()) {
    Report(SERVICE_STOPPED);
    return;
  }
  Report(SERVICE_RUNNING);
  WaitForSingleObject(g_stop, INFINITE);
  for (SOCKET s : sockets) closesocket(s);
  Report(SERVICE_STOPPED);
}

}  // namespace

std::wstring Quote(const std::wstring& s) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : s) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    out += ch;
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::vector<std::wstring> Arguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  LocalFree(argv);
  std::string text;
  for (const auto& a : args) text += common::WideToUtf8(a) + "\n";
  // Written even when there are no arguments, so every run adds at least the "--" line.
  Append(Folder(ExePath()) + L"\\standin-args.txt", text + "--\n");
  return args;
}

bool Install(const std::wstring& name, const std::wstring& display, const std::wstring& command) {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!scm) return false;
  SC_HANDLE svc =
      CreateServiceW(scm, name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                     command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  if (svc) CloseServiceHandle(svc);
  CloseServiceHandle(scm);
  // False when the manager cannot be opened or creation fails, for example on a name already in
  // use.
  return svc != nullptr;
}

bool Remove(const std::wstring& name) {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!scm) return false;
  SC_HANDLE svc = OpenServiceW(scm, name.c_str(), DELETE);
  bool ok = svc && DeleteService(svc);
  if (svc) CloseServiceHandle(svc);
  CloseServiceHandle(scm);
  return ok;
}

int IniPort(const std::wstring& root, const wchar_t* key, int fallback) {
  const std::wstring ini = root + L"\\ostrel-control.ini";
  // The fallback is returned when the file or key is missing.
  return static_cast<int>(
      GetPrivateProfileIntW(L"ServicePorts", key, static_cast<UINT>(fallback), ini.c_str()));
}

namespace {

// The connection from 127.0.0.2:port to the listener on 127.0.0.1:port
// (standin_common.h); INVALID_SOCKET when it cannot be made.
SOCKET OwnerRow(int port) {
  SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (c == INVALID_SOCKET) return c;
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  from.sin_port = to.sin_port = htons(static_cast<u_short>(port));
  from.sin_addr.s_addr = htonl(0x7f000002);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(c, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(c, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 || send(c, "+", 1, 0) != 1) {
    closesocket(c);
    return INVALID_SOCKET;
  }
  return c;
}

}  // namespace

std::vector<SOCKET> Listen(const std::vector<int>& ports, bool owner_rows) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  std::vector<SOCKET> out;
  for (int port : ports) {
    // Ports of 0 or less open nothing, so missing Corvane keys (fallback 0) are skipped.
    if (port <= 0) continue;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(s, 4) != 0) {
      // One failure closes every listener opened so far and returns none.
      for (SOCKET o : out) closesocket(o);
      return {};
    }
    out.push_back(s);
  }
  // The marker file must exist and be non-empty; owner connections that fail are left out without
  // failing the call.
  if (owner_rows && !Load(L"standin-owner-rows.txt").empty()) {
    for (int port : ports) {
      if (port <= 0) continue;
      if (SOCKET c = OwnerRow(port); c != INVALID_SOCKET) out.push_back(c);
    }
  }
  return out;
}

bool RunService(const std::vector<int>& ports) {
  g_ports = ports;
  wchar_t empty[] = L"";
  SERVICE_TABLE_ENTRYW table[] = {{empty, ServiceMain}, {nullptr, nullptr}};
  // Blocks until the service has stopped.
  return StartServiceCtrlDispatcherW(table) != FALSE;
}

void WaitForSiblings() {
  const std::wstring me = ExePath();
  const DWORD self = GetCurrentProcessId();
  // At most 100 rounds of 100 ms, about ten seconds, after which it returns anyway.
  for (int round = 0; round < 100; ++round) {
    bool other = false;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
      if (e.th32ProcessID == self) continue;
      HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID);
      if (!p) continue;
      wchar_t path[MAX_PATH * 4] = {};
      DWORD size = MAX_PATH * 4;
      if (QueryFullProcessImageNameW(p, 0, path, &size) &&
          CompareStringOrdinal(path, -1, me.c_str(), -1, TRUE) == CSTR_EQUAL) {
        other = true;
      }
      CloseHandle(p);
    }
    CloseHandle(snap);
    if (!other) return;
    Sleep(100);
  }
}

void Save(const wchar_t* name, const std::wstring& text) {
  const std::wstring file = Folder(ExePath()) + L"\\" + name;
  // Deleting first makes the file hold only the new text rather than appending to the old.
  DeleteFileW(file.c_str());
  Append(file, common::WideToUtf8(text));
}

std::wstring Load(const wchar_t* name) {
  const std::wstring file = Folder(ExePath()) + L"\\" + name;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return L"";
  char buf[4096];
  DWORD got = 0;
  // A single read of at most 4096 bytes; anything longer is cut off.
  ReadFile(h, buf, sizeof buf, &got, nullptr);
  CloseHandle(h);
  return common::Utf8ToWide(std::string_view(buf, got));
}

}  // namespace standin
