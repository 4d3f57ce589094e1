// The directory separator on POSIX systems: see path_sep.h.
#include "platform/path_sep.h"

namespace chaffguard {

const char kPathSep = '/';

}  // namespace chaffguard
