/*
 * Converts the current system time to local calendar fields, shifting tm's zero-based month to
 * 1-12.
 */
#include "platform/clock.h"

#include <ctime>

#include "common/local_time.h"

namespace foldmend {

ClockFields LocalClock() {
  std::tm tm{};
  common::ToLocalCalendar(std::time(nullptr), &tm);
  return {tm.tm_year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace foldmend
