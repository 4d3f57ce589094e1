/*
 * Implements the message output, the numbered-status rule and the context's default sleep, clock
 * and ID drawing. Emit formats its text and hands it to EmitText, which truncates it, takes the
 * status from a leading '#' number and then passes it to the sink.
 */
#include "command/context.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace foldmend {

void Output::Emit(int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = FormatLine(fmt, ap);
  va_end(ap);
  EmitText(level, text);
}

int MessageNumber(const std::string& text) {
  // A '#' followed by no digits gives 0 through atoi, which still counts as numbered.
  return !text.empty() && text[0] == '#' ? std::atoi(text.c_str() + 1) : -1;
}

void Output::EmitText(int level, const std::string& text) {
  std::string t = text.substr(0, kMaxLine);
  if (int n = MessageNumber(t); n >= 0) status_ = n;
  if (sink_) sink_(level, t);
}

Context::Context() {
  sleep = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  now_seconds = [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
  };
}

std::string Context::Draw8(unsigned& counter) {
  std::string s(8, ' ');
  for (auto& c : s) {
    unsigned r = rng.Next();
    // The counter shifts each pick. For example, with r = 40 and counter 0, 40 mod 36 = 4 selects
    // 'E'; the next character then uses counter 1.
    c = kIdAlphabet[(r + counter) % 36];
    ++counter;
  }
  return s;
}

}  // namespace foldmend
