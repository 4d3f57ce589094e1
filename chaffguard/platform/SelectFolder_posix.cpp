/*
 * Folder selection without a dialog: every call answers an empty path.
 */
#include "platform/SelectFolder.h"

namespace chaffguard {

std::string SelectFolder(void*, const std::string&, const std::string&) { return std::string(); }

}  // namespace chaffguard
