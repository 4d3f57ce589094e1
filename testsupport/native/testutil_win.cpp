// SetEnv on Windows: the C run time's copy of the environment and the
// process's own (which child processes inherit) change together.
#include <windows.h>

#include <cstdlib>

#include "ansi_text.h"
#include "common/text_encoding.h"
#include "testutil.h"

namespace testutil {

void SetEnv(const char* name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value->c_str() : "");
}

std::string AnsiText(const std::wstring& wide) {
  return common::WideToAnsi(wide.c_str());  // up to the first NUL
}

}  // namespace testutil
