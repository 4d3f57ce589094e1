#include "ops/op_context.h"

#include <cstdio>

namespace foldmend {

std::string format_line(const char* fmt, va_list ap) {
  char buf[kMaxLine + 1];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  return buf;
}

void OpContext::emit(int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = format_line(fmt, ap);
  va_end(ap);
  emit_text(level, text);
}

}  // namespace foldmend
