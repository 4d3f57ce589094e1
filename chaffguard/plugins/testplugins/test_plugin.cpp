// Tokenizer plug-ins for the tests, one library per kind (CGP_TEST_KIND):
//   1 CGP_t_none       handles nothing
//   2 CGP_t_twin_a     handles parts whose extension is ".dat"; answers
//   3 CGP_t_twin_b       "<a|b>-<byte count>-<FNV-1a of the bytes in hex>"
//   4 CGP_t_noexport   has no CGP_Tokenize
//   5 CGP_t_echo       handles "TEXT/X-ECHO"; answers the bytes it gets
//   6 CGP_t_oversized  handles "TEXT/X-OVERSIZED": fills the whole buffer
//                      with "ov " and no terminator, answers 2^30; extension
//                      ".neg": writes "neg" and answers -5. Its description
//                      fills the whole info buffer and reports 2^30 too.
// Every kind records what it was asked, for the tests to read:
//   CGP_TestTokenizeCalls()  how often CGP_Tokenize ran
//   CGP_TestAsked()          "<type>|<extension>;" per CGP_Handled call
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cgp_plugin.h"

namespace {

int g_tokenize_calls = 0;
std::string g_asked;

std::int32_t Put(const std::string& text, char* buffer, std::int32_t size) {
  const auto n =
      static_cast<std::int32_t>(text.size() < static_cast<std::size_t>(size) ? text.size() : size);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  return n;
}

[[maybe_unused]] std::string Fnv1a(const char* data, std::int32_t count) {
  std::uint32_t h = 2166136261u;
  for (std::int32_t i = 0; i < count; ++i)
    h = (h ^ static_cast<unsigned char>(data[i])) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
  return hex;
}

}  // namespace

CGP_EXPORT int CGP_TestTokenizeCalls() { return g_tokenize_calls; }
CGP_EXPORT const char* CGP_TestAsked() { return g_asked.c_str(); }

CGP_EXPORT std::int32_t CGP_CALL CGP_Info(char* buffer, std::int32_t size) {
#if CGP_TEST_KIND == 6
  std::memset(buffer, 'd', static_cast<std::size_t>(size));
  return 1 << 30;
#else
  return Put("test plug-in " + std::to_string(CGP_TEST_KIND), buffer, size);
#endif
}

CGP_EXPORT std::int32_t CGP_CALL CGP_Handled(const char* mime_type, const char* extension) {
  g_asked += std::string(mime_type) + "|" + extension + ";";
  const std::string type = mime_type, ext = extension;
  (void)type;
  (void)ext;
#if CGP_TEST_KIND == 2 || CGP_TEST_KIND == 3
  return ext == ".dat" ? 1 : 0;
#elif CGP_TEST_KIND == 5
  return type == "TEXT/X-ECHO" ? 7 : 0;
#elif CGP_TEST_KIND == 6
  return type == "TEXT/X-OVERSIZED" ? 1 : 0;
#else
  return 0;
#endif
}

#if CGP_TEST_KIND != 4
CGP_EXPORT std::int32_t CGP_CALL CGP_Tokenize(const char* data, std::int32_t count, char* buffer,
                                              std::int32_t size) {
  ++g_tokenize_calls;
#if CGP_TEST_KIND == 2 || CGP_TEST_KIND == 3
  const char* name = CGP_TEST_KIND == 2 ? "a" : "b";
  return Put(std::string(name) + "-" + std::to_string(count) + "-" + Fnv1a(data, count), buffer,
             size);
#elif CGP_TEST_KIND == 5
  return Put(std::string(data, static_cast<std::size_t>(count)), buffer, size);
#elif CGP_TEST_KIND == 6
  (void)data;
  (void)count;
  if (g_asked.ends_with("|.neg;")) {
    Put("neg", buffer, size);
    return -5;
  }
  for (std::int32_t i = 0; i < size; ++i) buffer[i] = "ov "[i % 3];
  return 1 << 30;
#else
  (void)data;
  (void)count;
  (void)buffer;
  (void)size;
  return 0;
#endif
}
#endif
