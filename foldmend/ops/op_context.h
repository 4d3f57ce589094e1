// What the folder operations need of the program around them, and all they
// see of it: the message output, names drawn from the program's generator,
// waiting, the quiet switch and the move's progress display. The command
// mode's Context (command/context.h) is the one the program gives them.
//
//   emit(level, fmt, ...)  formats into at most kMaxLine characters and hands
//                          the text to emit_text (a text that begins with
//                          "#" sets the status number there)
//   Draw8(counter)         eight characters from the ID alphabet, counting on
//                          the named counter: fix IDs has its own, repair IDs
//                          and temporary names share the other
//   wait_ms(ms)            waits (tests may make it instant)
//   is_quiet()             no progress display, fewer lines
//   move_progress()        the move's progress display, or nullptr
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace foldmend {

constexpr std::size_t kMaxLine = 1023;

// fmt formatted as by vsnprintf, cut to kMaxLine characters.
std::string FormatLine(const char* fmt, va_list ap);

enum class IdCounter { kFixIds, kOther };

class OpContext {
 public:
  virtual ~OpContext() = default;
#if defined(__GNUC__)
  __attribute__((format(printf, 3, 4)))
#endif
  void
  Emit(int level, const char* fmt, ...);
  virtual void EmitText(int level, const std::string& text) = 0;
  virtual std::string Draw8(IdCounter counter) = 0;
  virtual void WaitMs(unsigned ms) = 0;
  virtual bool IsQuiet() const = 0;
  virtual MoveProgress* ProgressOfMove() const = 0;

 protected:
  OpContext() = default;
  OpContext(const OpContext&) = default;
  OpContext& operator=(const OpContext&) = default;
};

}  // namespace foldmend
