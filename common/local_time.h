// local_time.h - the system's thread-safe conversion of a moment to the local
// calendar (localtime_s on Windows, local_time_win32.cpp; localtime_r
// elsewhere, local_time_posix.cpp).
//   ToLocalCalendar(t, &tm)  `tm` set to the local date and time of `t`
//                            (tm_year counts from 1900, tm_mon from 0); false,
//                            with `tm` left as it was, when the system cannot
//                            convert `t`
#pragma once

#include <ctime>

namespace common {

bool ToLocalCalendar(std::time_t t, std::tm* out);

}  // namespace common
