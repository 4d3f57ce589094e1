// SetEnv on Windows: the C run time's copy of the environment and the
// process's own (which child processes inherit) change together.
#include <windows.h>

#include <cstdlib>

#include "ansi_text.h"
#include "testutil.h"

namespace testutil {

void SetEnv(const char* name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value->c_str() : "");
}

std::string AnsiText(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace testutil
