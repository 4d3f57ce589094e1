// The clocks on Windows.
#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace foldmend {

ClockFields LocalClock() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_s(&tm, &t);
  return {tm.tm_year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::uint32_t TickCount() { return GetTickCount(); }

}  // namespace foldmend
