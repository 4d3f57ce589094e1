// Local-time conversion with localtime_r: see clock.h.
#include "platform/clock.h"

namespace chaffguard {

void ToLocalCalendar(std::time_t t, std::tm* out) { localtime_r(&t, out); }

}  // namespace chaffguard
