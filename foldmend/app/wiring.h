// The program's Platform for this system (app/wiring_win32.cpp: message
// boxes, the main window and the move's progress dialog; app/wiring_posix.cpp:
// standard error and standard output). The main window works on ctx.
#pragma once

#include "command/context.h"
#include "platform/platform.h"

namespace foldmend {

Platform MakePlatform(Context& ctx);

}  // namespace foldmend
