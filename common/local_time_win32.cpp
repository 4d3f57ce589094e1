// Local time with localtime_s: see local_time.h.
#include "common/local_time.h"

namespace common {

bool ToLocalCalendar(std::time_t t, std::tm* out) {
  std::tm converted{};
  if (localtime_s(&converted, &t) != 0) return false;
  *out = converted;
  return true;
}

}  // namespace common
