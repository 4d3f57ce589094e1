/*
 * Byte-level text helpers: trimming of every byte <= ' ', an ASCII case-insensitive prefix test, a
 * comma-list splitter with quoted items, the address inside angle brackets, a whole-number parser
 * with hex forms and a fallback, and fixed-point formatting with a "." separator. The functions
 * share no state; Trim builds on TrimView, PlainAddress on Trim, and ParseInt trims its input
 * before parsing.
 */
#include "text/cgtext.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace chaffguard {

namespace {
// The cast keeps bytes >= 0x80 from counting as blank, which they would as negative signed chars.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

// The length test makes a prefix longer than the text false before any comparison.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() &&
         common::SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// Example: `a, "b,""c" d` gives "a", `b,"c` and "d": spaces separate items just as commas do, and
// ",,x" gives two empty items and then "x", since an unquoted item may be empty.
std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  size_t p = 0;
  const size_t n = text.size();
  // A NUL ends the text, as it would for a C string.
  auto at = [&](size_t i) -> char { return i < n ? text[i] : '\0'; };
  auto blank = [&](size_t i) {
    char c = at(i);
    return c != '\0' && IsBlank(c);
  };
  while (blank(p)) ++p;
  while (at(p) != '\0') {
    std::string item;
    if (at(p) == '"') {
      ++p;
      while (at(p) != '\0') {
        if (at(p) == '"') {
          if (at(p + 1) == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += at(p++);
      }
      // Characters after the closing quote up to the next separator are dropped.
      while (at(p) != '\0' && !IsBlank(at(p)) && at(p) != ',') ++p;
    } else {
      size_t b = p;
      while (at(p) != '\0' && !IsBlank(at(p)) && at(p) != ',') ++p;
      item.assign(text.substr(b, p - b));
    }
    items.push_back(std::move(item));
    while (blank(p)) ++p;
    if (at(p) == ',') {
      do ++p;
      while (blank(p));
    }
  }
  return items;
}

std::string PlainAddress(std::string_view text) {
  size_t lt = text.find('<');
  if (lt == std::string_view::npos) return Trim(text);
  std::string_view rest = text.substr(lt + 1);
  size_t gt = rest.find('>');
  if (gt != std::string_view::npos) rest = rest.substr(0, gt);
  return Trim(rest);
}

// E.g. "-$1F" gives -31 and " 42 " gives 42; "0x" alone, "12a" and "$" all give `fallback`; "$"
// counts only after an optional sign.
long long ParseInt(std::string_view text, long long fallback) {
  std::string t = Trim(text);
  if (t.empty()) return fallback;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '-' || t[i] == '+') {
    neg = t[i] == '-';
    ++i;
  }
  int base = 10;
  // The "0x" form needs at least two characters from here, so a lone "0" is read as decimal 0.
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return fallback;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return fallback;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Stopping at 2^62 keeps the cast to long long and the negation below in range.
    if (v > (uint64_t{1} << 62)) return fallback;  // far beyond any setting
  }
  long long r = static_cast<long long>(v);
  return neg ? -r : r;
}

std::string FormatFixed(long double value, int digits) {
  char buf[64];
  // The value is narrowed to double for printing, so long double precision beyond double is lost.
  std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(value));
  std::string text = buf;
  // The C run-time is shared with the host, whose locale may set another
  // decimal separator: it is put back to "." (the digits stay as printed).
  const char* point = std::localeconv()->decimal_point;
  if (point && *point && std::strcmp(point, ".") != 0) {
    // "%f" prints at most one decimal separator, so replacing the first occurrence is enough.
    const size_t at = text.find(point);
    if (at != std::string::npos) text.replace(at, std::strlen(point), ".");
  }
  return text;
}

}  // namespace chaffguard
