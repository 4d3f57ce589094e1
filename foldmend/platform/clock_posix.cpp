// The clocks on POSIX systems.
#include <chrono>

#include "platform/clock.h"

namespace foldmend {

std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace foldmend
