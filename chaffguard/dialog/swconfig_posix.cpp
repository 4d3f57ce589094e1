#include "configure.h"

namespace chaffguard {

bool ShowConfigDialog(const std::string&, swconfig::ConfigForm&) { return false; }

}  // namespace chaffguard
