// What chaffguard-train needs of the console (terminal_posix.cpp,
// terminal_win32.cpp).
//
//   IsTerminal(file)        the stream is a terminal / console
//   CatchStopRequests(flag) Ctrl-C (SIGINT, SIGTERM; on Windows the console's
//                           Ctrl-C, Ctrl-Break and close events) sets `flag`
//                           instead of ending the process; a second request
//                           ends it at once (nothing is half-counted either way)
#pragma once

#include <atomic>
#include <cstdio>

namespace chaffguard::train {

bool IsTerminal(std::FILE* file);
void CatchStopRequests(std::atomic<bool>* flag);

}  // namespace chaffguard::train
