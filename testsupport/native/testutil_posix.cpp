// SetEnv on POSIX systems.
#include <cstdlib>

#include "testutil.h"

namespace testutil {

void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace testutil
