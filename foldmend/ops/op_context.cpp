/*
 * Formats OpContext messages into a bounded buffer and hands the text to EmitText.
 */
#include "ops/op_context.h"

#include <cstdio>

namespace foldmend {

std::string FormatLine(const char* fmt, va_list ap) {
  char buf[kMaxLine + 1];
  // The buffer holds kMaxLine characters plus the NUL, so longer text is cut.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  return buf;
}

void OpContext::Emit(int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = FormatLine(fmt, ap);
  va_end(ap);
  EmitText(level, text);
}

}  // namespace foldmend
