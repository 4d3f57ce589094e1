// The local clock on Windows.
#include <ctime>

#include "header_parser.h"

namespace foldmend {

ClockFields local_clock() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_s(&tm, &t);
  return {tm.tm_year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace foldmend
