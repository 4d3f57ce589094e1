#include <windows.h>

#include <io.h>

#include "platform/terminal.h"

namespace chaffguard::train {

namespace {
std::atomic<bool>* g_flag = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  // TRUE: handled, the process goes on to its next commit; a second event
  // is left to the default handler, which ends the process.
  return g_flag->exchange(true) ? FALSE : TRUE;
}
}  // namespace

bool IsTerminal(std::FILE* file) { return _isatty(_fileno(file)) != 0; }

void CatchStopRequests(std::atomic<bool>* flag) {
  g_flag = flag;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace chaffguard::train
