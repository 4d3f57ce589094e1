// A stand-in for the mail server's core process, for the window test: copied
// as corvane.exe (and under the names an unquoted service path would be tried
// as first), started by the Service Control Manager.
//
// Whatever runs it, it first writes "<its own path>.ran" with two lines: its
// own full path and the whole command line it was given. As a service it then
// reports running and ends when asked to stop (or after two minutes, so that
// a test that failed half-way leaves nothing running). Started by hand,
// outside the service manager, it exits with 1 after writing the file.
#include <windows.h>

#include <string>

namespace {

SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void Report(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  SetServiceStatus(g_status, &status);
}

DWORD WINAPI Control(DWORD code, DWORD, void*, void*) {
  if (code == SERVICE_CONTROL_STOP) {
    Report(SERVICE_STOP_PENDING);
    SetEvent(g_stop);
  }
  return NO_ERROR;
}

bool RecordStart() {
  char self[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return false;
  const std::string text = std::string(self, n) + "\r\n" + GetCommandLineA() + "\r\n";
  const std::string record = std::string(self, n) + ".ran";
  HANDLE file = CreateFileA(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size() && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

void WINAPI ServiceMain(DWORD argc, char** argv) {
  g_status = RegisterServiceCtrlHandlerExA(argc > 0 ? argv[0] : "", Control, nullptr);
  if (g_status == nullptr) return;
  g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (g_stop == nullptr) {
    Report(SERVICE_STOPPED);
    return;
  }
  // main wrote the record before the dispatcher started: a test that sees
  // the service running can read it.
  Report(SERVICE_RUNNING);
  WaitForSingleObject(g_stop, 120000);
  Report(SERVICE_STOPPED);
}

}  // namespace

int main() {
  const bool recorded = RecordStart();
  char empty[] = "";
  SERVICE_TABLE_ENTRYA table[] = {{empty, ServiceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherA(table)) return 1;
  return recorded ? 0 : 2;
}
