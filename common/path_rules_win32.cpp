// The directory separator on Windows: see path_rules.h.
#include "common/path_rules.h"

namespace common {

const char kPathSeparator = '\\';

}  // namespace common
