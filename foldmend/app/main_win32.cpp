// The Windows entry point.
#include <windows.h>

#include "app/main.h"

// Ends the process at once, with no unwinding or flushing, as SIGKILL does.
static void KillSelf() { TerminateProcess(GetCurrentProcess(), 137); }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
  return foldmend::Run(cmd ? cmd : "", KillSelf);
}
