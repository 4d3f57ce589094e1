// Text encodings on systems whose narrow text is UTF-8: see text_encoding.h.
// A wide string holds one code point per wchar_t; the ANSI code page is
// UTF-8, so ANSI text and UTF-8 text are the same bytes.
#include "common/text_encoding.h"

namespace common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at the start of `text` and its length in bytes; 0 when the
// bytes there are not UTF-8 (overlong forms, surrogates and values above
// U+10FFFF included).
std::size_t DecodeOne(std::string_view text, char32_t* cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  std::size_t len = 0;
  char32_t value = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    len = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-8 to wide; with `strict` the empty string when any byte sequence is
// not UTF-8, else each such byte becomes U+FFFD.
std::wstring Decode(std::string_view utf8, bool strict) {
  std::wstring wide;
  wide.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    std::size_t len = DecodeOne(utf8, &cp);
    if (len == 0) {
      if (strict) return {};
      cp = kReplacement;
      len = 1;
    }
    wide += static_cast<wchar_t>(cp);
    utf8.remove_prefix(len);
  }
  return wide;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return Decode(utf8, false); }

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) {
    char32_t cp = static_cast<char32_t>(c);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    Encode(cp, out);
  }
  return out;
}

std::wstring AnsiToWide(std::string_view ansi) { return Decode(ansi, false); }
std::wstring AnsiToWideStrict(std::string_view ansi) { return Decode(ansi, true); }
std::string WideToAnsi(std::wstring_view wide) { return WideToUtf8(wide); }
std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }
std::string Utf8ToAnsi(std::string_view utf8) { return std::string(utf8); }

bool Utf8ToAnsiExact(std::string_view utf8, std::string* ansi) {
  ansi->assign(utf8);
  return true;
}

}  // namespace common
