/*
 * Installs one handler for SIGINT and SIGTERM. The first signal only sets the shared flag; a
 * second restores the default action and raises the signal again, which ends the process.
 */
#include <signal.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace chaffguard::train {

namespace {
std::atomic<bool>* g_flag = nullptr;

extern "C" void OnStopRequest(int sig) {
  if (g_flag->exchange(true)) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
}
}  // namespace

bool IsTerminal(std::FILE* file) { return isatty(fileno(file)) != 0; }

void CatchStopRequests(std::atomic<bool>* flag) {
  g_flag = flag;
  struct sigaction sa {};
  sa.sa_handler = OnStopRequest;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace chaffguard::train
