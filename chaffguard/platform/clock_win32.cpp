// Local-time conversion with localtime_s: see clock.h.
#include "platform/clock.h"

namespace chaffguard {

void ToLocalCalendar(std::time_t t, std::tm* out) { localtime_s(out, &t); }

}  // namespace chaffguard
