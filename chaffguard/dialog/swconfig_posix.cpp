/*
 * Shows no dialog on this platform; ShowConfigDialog always returns false.
 */
#include "dialog/configure.h"

namespace chaffguard {

bool ShowConfigDialog(const std::string&, swconfig::ConfigForm&, const SaveFn&) { return false; }

}  // namespace chaffguard
