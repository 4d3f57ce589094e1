// SetEnv on Windows: the C run time's copy of the environment and the
// process's own (which child processes inherit) change together.
#include <cstdlib>

#include "testutil.h"

namespace testutil {

void SetEnv(const char* name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value->c_str() : "");
}

}  // namespace testutil
