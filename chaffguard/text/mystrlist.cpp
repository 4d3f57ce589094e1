/*
 * TMyStringList holds a message as lines: SetText splits raw bytes at each kind of line end, Text
 * joins the lines with CR LF, and LoadFromFile and SaveToFile wrap these with whole-file I/O that
 * throws on failure. A round trip therefore turns every line end into CR LF and ends an
 * unterminated last line. UnfoldHeader reads one header with its continuation lines from such a
 * list.
 */
#include "text/mystrlist.h"

#include <stdexcept>

#include "platform/wholefile.h"
#include "text/cgtext.h"

namespace chaffguard {

void TMyStringList::SetText(std::string_view text) {
  lines.clear();
  size_t start = 0, i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i];
    // E.g. "a\r\r\nb\nc" gives "a", "b", "c", but "a\r\rb" gives "a", "", "b": two CRs not
    // followed by LF are two line ends.
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r') {
        if (i + 1 < n && text[i + 1] == '\n')
          i += 2;
        else if (i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n')
          i += 3;
        else
          i += 1;
      } else {
        i += 1;
      }
      start = i;
    } else {
      ++i;
    }
  }
  // A trailing line end adds no empty line, so "a\r\n" and "a" both give one line.
  if (start < n) lines.emplace_back(text.substr(start));
}

std::string TMyStringList::Text() const {
  std::string out;
  size_t total = 0;
  // Each line takes 2 bytes more for its CR LF, so one reserve covers the whole result.
  for (const auto& l : lines) total += l.size() + 2;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TMyStringList::LoadFromFile(const std::string& path) {
  std::string data;
  switch (ReadWholeFile(path, data)) {
    case FileRead::kCannotOpen:
      throw std::runtime_error("Cannot open file \"" + path + "\"");
    case FileRead::kFailed:
      throw std::runtime_error("Cannot read file \"" + path + "\"");
    case FileRead::kOk:
      break;
  }
  SetText(data);
}

void TMyStringList::SaveToFile(const std::string& path) const {
  if (!OverwriteFile(path, Text())) throw std::runtime_error("Cannot write file \"" + path + "\"");
}

namespace {
// Besides a space or TAB, a line starting with '"', ':' or '=' also counts as a continuation; an
// empty line never does, which ends the header.
bool IsContinuation(const std::string& line) {
  if (line.empty()) return false;
  char c = line[0] == '\t' ? ' ' : line[0];
  return c == ' ' || c == '"' || c == ':' || c == '=';
}
}  // namespace

std::string UnfoldHeader(const std::vector<std::string>& lines, size_t& index) {
  std::string result = lines[index];
  ++index;
  // The last line of the list never counts as a continuation.
  while (index + 1 < lines.size() && IsContinuation(lines[index])) {
    std::string cont = lines[index];
    // E.g. "Subject: a", "\tb  ", "X: y" gives "Subject: a b" and leaves `index` on "X: y".
    for (char& c : cont)
      if (c == '\t') c = ' ';
    result += ' ';
    result += Trim(cont);
    ++index;
  }
  return TrimRight(result);
}

}  // namespace chaffguard
