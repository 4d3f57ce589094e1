// The Windows entry point.
#include <windows.h>

#include "app/main.h"

static void kill_self() { TerminateProcess(GetCurrentProcess(), 137); }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return foldmend::run(cmd ? cmd : "", kill_self); }
