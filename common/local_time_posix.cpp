// Local time with localtime_r: see local_time.h.
#include "common/local_time.h"

namespace common {

bool ToLocalCalendar(std::time_t t, std::tm* out) {
  std::tm converted{};
  if (localtime_r(&t, &converted) == nullptr) return false;
  *out = converted;
  return true;
}

}  // namespace common
