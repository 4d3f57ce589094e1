// The directory separator on Windows: see path_sep.h.
#include "platform/path_sep.h"

namespace chaffguard {

const char kPathSep = '\\';

}  // namespace chaffguard
