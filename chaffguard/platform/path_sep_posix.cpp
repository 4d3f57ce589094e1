// The directory separator on POSIX systems: see path_sep.h.
#include "path_sep.h"

namespace chaffguard {

const char kPathSep = '/';

}  // namespace chaffguard
