// The clocks on Windows.
#include <windows.h>

#include "platform/clock.h"

namespace foldmend {

std::uint32_t TickCount() { return GetTickCount(); }

}  // namespace foldmend
