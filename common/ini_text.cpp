/*
 * Parses INI text into lines that keep their own ending bytes, and edits values in place.
 * Untouched lines are written back byte for byte unless every_line_end is set. The unnamed helpers
 * apply the IniRules choices: which bytes are blanks, what makes a header, how a key line splits
 * into key and value offsets, and how long a line ending is. FindSections turns a section name
 * into ranges of line indexes, and FindKeys finds key lines within a range. Get, Replace, Set and
 * Delete build on those two and change lines_ directly.
 */
#include "common/ini_text.h"

#include "common/text_case.h"

namespace common {

namespace {

using Rules = IniRules;

bool IsBlank(const Rules& rules, char c) {
  // The byte is tested unsigned, so bytes 0x80 and up are never blanks.
  if (rules.blanks == Rules::Blanks::kControlsAndSpace) return static_cast<unsigned char>(c) <= ' ';
  return c == ' ' || c == '\t';
}

std::string_view TrimStart(const Rules& rules, std::string_view s) {
  while (!s.empty() && IsBlank(rules, s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(const Rules& rules, std::string_view s) {
  s = TrimStart(rules, s);
  while (!s.empty() && IsBlank(rules, s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlankLine(const Rules& rules, std::string_view body) { return Trim(rules, body).empty(); }

// What a line is as a section header.
struct Header {
  bool is_header = false;
  bool has_name = false;
  std::string_view name;
};

// With kBracketFirst, '[' must be the first byte, and a line without ']' is still a header that
// matches no name. With kBracketedName the trimmed line needs both brackets: "[]" names "", "[a"
// is no header, and " [ Main ] x" names "Main".
Header HeaderOf(const Rules& rules, std::string_view body) {
  Header h;
  if (rules.headers == Rules::Headers::kBracketFirst) {
    if (body.empty() || body.front() != '[') return h;
    h.is_header = true;
    const std::size_t close = body.find(']');
    if (close != std::string_view::npos) {
      h.has_name = true;
      h.name = body.substr(1, close - 1);
    }
    return h;
  }
  const std::string_view t = Trim(rules, body);
  if (t.size() < 2 || t.front() != '[') return h;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return h;
  h.is_header = h.has_name = true;
  h.name = Trim(rules, t.substr(1, close - 1));
  return h;
}

bool IsHeader(const Rules& rules, std::string_view body) { return HeaderOf(rules, body).is_header; }

// A key line: its key, the offset of its '=' and the value's bytes.
struct KeyLine {
  std::string_view key;
  std::size_t eq = 0;
  std::size_t value_begin = 0;
  std::size_t value_end = 0;
};

// Example with the defaults: "a = b  " gives key "a", eq 2, value_begin 4 and value_end 5, so the
// value is "b".
std::optional<KeyLine> KeyLineOf(const Rules& rules, std::string_view body) {
  const std::string_view t = TrimStart(rules, body);
  // '[' is among the default comment leads, so a header is not read as a key line even when it
  // holds '='.
  if (t.empty() || rules.comment_leads.find(t.front()) != std::string_view::npos)
    return std::nullopt;
  // The '=' is found in the untrimmed body, so eq and the value offsets index the stored line.
  const std::size_t eq = body.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  KeyLine k;
  k.eq = eq;
  k.key =
      rules.keys == Rules::Keys::kWholeName ? Trim(rules, body.substr(0, eq)) : body.substr(0, eq);
  if (k.key.empty() && !rules.empty_key) return std::nullopt;
  k.value_begin = eq + 1;
  while (k.value_begin < body.size() && IsBlank(rules, body[k.value_begin])) ++k.value_begin;
  k.value_end = body.size();
  if (rules.trim_value_end) {
    while (k.value_end > k.value_begin && IsBlank(rules, body[k.value_end - 1])) --k.value_end;
  }
  return k;
}

// With kLineStartsWithName the line's first bytes must equal key, ignoring ASCII case and without
// skipping blanks, so key "ab" also matches "abc=1".
bool KeyMatches(const Rules& rules, const KeyLine& k, std::string_view body, std::string_view key) {
  if (rules.keys == Rules::Keys::kLineStartsWithName)
    return body.size() >= key.size() && SameTextAscii(body.substr(0, key.size()), key);
  return SameTextAscii(k.key, key);
}

std::string_view ValueOf(const KeyLine& k, std::string_view body) {
  return body.substr(k.value_begin, k.value_end - k.value_begin);
}

// The length of the line ending at `at` (at < text.size()), 0 when none
// starts there.
std::size_t EolLength(const Rules& rules, std::string_view text, std::size_t at) {
  // Example: on "\r\r\n" kAlsoCrCrLf gives 3. kCrLfCrOrLf gives 1 for the first CR and then 2 for
  // "\r\n", leaving an empty line between them.
  const std::size_t n = text.size();
  switch (rules.line_ends) {
    case Rules::LineEnds::kCrLfCrOrLf:
      if (text[at] == '\n') return 1;
      if (text[at] != '\r') return 0;
      return at + 1 < n && text[at + 1] == '\n' ? 2 : 1;
    case Rules::LineEnds::kAlsoCrCrLf:
      if (text[at] == '\n') return 1;
      if (text[at] != '\r') return 0;
      if (at + 1 < n && text[at + 1] == '\n') return 2;
      if (at + 2 < n && text[at + 1] == '\r' && text[at + 2] == '\n') return 3;
      return 1;
    case Rules::LineEnds::kLfAfterCrs:
      break;  // see the constructor
  }
  return 0;
}

}  // namespace

// With kLfAfterCrs, "a\r\r\nb" gives body "a" with ending "\r\r\n", then "b" with no ending.
IniText::IniText(std::string_view bytes, const IniRules& rules) : rules_(rules) {
  if (rules_.line_ends == IniRules::LineEnds::kLfAfterCrs) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t lf = bytes.find('\n', pos);
      const std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
      std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
      while (end > pos && bytes[end - 1] == '\r') --end;
      lines_.push_back(Line{std::string(bytes.substr(pos, end - pos)),
                            std::string(bytes.substr(end, next - end))});
      pos = next;
    }
    return;
  }
  std::size_t pos = 0;
  std::size_t i = 0;
  // Bytes that end no line are stepped over; a line is cut only where EolLength finds an ending.
  while (i < bytes.size()) {
    const std::size_t eol = EolLength(rules_, bytes, i);
    if (eol == 0) {
      ++i;
      continue;
    }
    lines_.push_back(
        Line{std::string(bytes.substr(pos, i - pos)), std::string(bytes.substr(i, eol))});
    i += eol;
    pos = i;
  }
  // A last line with no ending keeps an empty eol, so Text reproduces a text that does not end in
  // a line break; an empty text gives no lines.
  if (pos < bytes.size()) lines_.push_back(Line{std::string(bytes.substr(pos)), std::string()});
}

// Each range excludes its header and stops at the next header of any name; names are compared
// without regard to ASCII case.
std::vector<IniText::Range> IniText::FindSections(std::string_view section) const {
  std::vector<Range> found;
  // The unnamed section: lines before the first header.
  if (section.empty()) {
    std::size_t end = 0;
    while (end < lines_.size() && !IsHeader(rules_, lines_[end].body)) ++end;
    found.push_back(Range{0, end});
    return found;
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Header h = HeaderOf(rules_, lines_[i].body);
    if (!h.has_name || !SameTextAscii(h.name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !IsHeader(rules_, lines_[end].body)) ++end;
    found.push_back(Range{i + 1, end});
    if (!rules_.every_match) break;
  }
  return found;
}

std::vector<std::size_t> IniText::FindKeys(const Range& r, std::string_view key, bool every) const {
  std::vector<std::size_t> found;
  for (std::size_t i = r.first; i < r.end; ++i) {
    const std::string& body = lines_[i].body;
    auto k = KeyLineOf(rules_, body);
    if (!k || !KeyMatches(rules_, *k, body, key)) continue;
    found.push_back(i);
    if (!every) break;
  }
  return found;
}

// Returns at the first key found, so with every_match a later section is only searched when
// earlier ones lack the key.
std::optional<std::string> IniText::Get(std::string_view section, std::string_view key) const {
  for (const Range& r : FindSections(section)) {
    for (std::size_t i : FindKeys(r, key, false)) {
      const std::string& body = lines_[i].body;
      // The dereference holds because FindKeys only returns lines that KeyLineOf accepted.
      return std::string(ValueOf(*KeyLineOf(rules_, body), body));
    }
  }
  return std::nullopt;
}

bool IniText::Has(std::string_view section, std::string_view key) const {
  return Get(section, key).has_value();
}

std::string IniText::KeyLine(std::string_view key, std::string_view value) const {
  std::string line = std::string(key) + "=" + std::string(value);
  if (rules_.cut_at_line_break) {
    const std::size_t brk = line.find_first_of("\r\n");
    if (brk != std::string::npos) line.resize(brk);
  }
  return line;
}

bool IniText::Replace(std::string_view section, std::string_view key, std::string_view value) {
  bool any = false;
  for (const Range& r : FindSections(section)) {
    for (std::size_t i : FindKeys(r, key, rules_.every_match)) {
      any = true;
      std::string& body = lines_[i].body;
      if (rules_.rewrite == IniRules::Rewrite::kWholeLine) {
        body = KeyLine(key, value);
        continue;
      }
      const auto k = KeyLineOf(rules_, body);
      // A line that already holds the value is left untouched, keeping its bytes.
      if (ValueOf(*k, body) == value) continue;
      // Example: "a = old" set to "new" gives "a =new" with kAfterEquals and "a = new" with
      // kAfterValueBlanks; blanks after the old value are dropped either way.
      const std::size_t keep =
          rules_.rewrite == IniRules::Rewrite::kAfterEquals ? k->eq + 1 : k->value_begin;
      std::string line = body.substr(0, keep) + std::string(value);
      if (rules_.cut_at_line_break) {
        const std::size_t brk = line.find_first_of("\r\n");
        if (brk != std::string::npos) line.resize(brk);
      }
      body = std::move(line);
    }
    if (any && !rules_.every_match) break;
  }
  return any;
}

// New lines reuse the first ending found in the text.
std::string IniText::NewEol() const {
  for (const Line& l : lines_) {
    if (!l.eol.empty()) return l.eol;
  }
  return "\r\n";
}

// A new key goes after the section's last non-blank line, so trailing blank lines stay before the
// next header. Only the first section of the name gets it.
void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (Replace(section, key, value)) return;
  const std::string eol = NewEol();
  const std::vector<Range> sections = FindSections(section);
  if (!sections.empty()) {
    const Range& r = sections.front();
    std::size_t at = r.end;
    while (at > r.first && IsBlankLine(rules_, lines_[at - 1].body)) --at;
    // A line without an ending before the insert point gets one, so the new line does not join it.
    if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{KeyLine(key, value), eol});
    return;
  }
  // For the same reason, the last line gets an ending before a new header is appended.
  if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = eol;
  if (rules_.blank_line_before_new_section && !lines_.empty() &&
      !IsBlankLine(rules_, lines_.back().body))
    lines_.push_back(Line{std::string(), eol});
  lines_.push_back(Line{"[" + std::string(section) + "]", eol});
  lines_.push_back(Line{KeyLine(key, value), eol});
}

// Only the first matching line is removed, even with every_match.
bool IniText::Delete(std::string_view section, std::string_view key) {
  for (const Range& r : FindSections(section)) {
    for (std::size_t i : FindKeys(r, key, false)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::string IniText::Text() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.body;
    // every_line_end also replaces the empty ending of a last line.
    out += rules_.every_line_end.empty() ? std::string_view(l.eol) : rules_.every_line_end;
  }
  return out;
}

std::vector<std::string> IniText::Lines() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const Line& l : lines_) out.push_back(l.body);
  return out;
}

}  // namespace common
