// The system's clocks.
//
//   LocalClock()  the local date and time, as the message header parser
//                 dates messages without a Date header (clock.cpp, through
//                 the common library's local calendar; all fields 0 when the
//                 system cannot convert the time)
//   TickCount()   milliseconds from a fixed point (wraps), the seed of the
//                 program's pseudo-random generator (clock_win32.cpp,
//                 clock_posix.cpp)
#pragma once

#include <cstdint>

namespace foldmend {

// The local clock as (year - 1900, month 1-12, day, hour, minute, second).
struct ClockFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
ClockFields LocalClock();
std::uint32_t TickCount();

}  // namespace foldmend
