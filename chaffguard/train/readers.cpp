#include "train/readers.h"

#include <algorithm>

#include "common/text_case.h"

namespace chaffguard::train {

namespace {
constexpr std::string_view kFromLine = "From ";
constexpr std::size_t kBinaryScanBytes = 64 * 1024;

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         common::SameTextAscii(s.substr(s.size() - suffix.size()), suffix);
}

// The line starting at `at`: [at, end of line) and where the next one starts.
struct Line {
  std::string_view text;  // without its line end
  std::size_t next;
};

Line LineAt(std::string_view bytes, std::size_t at) {
  const std::size_t lf = bytes.find('\n', at);
  const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
  std::string_view text = bytes.substr(at, end - at);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return Line{text, lf == std::string_view::npos ? bytes.size() : lf + 1};
}

bool IsQuotedFrom(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '>') ++i;
  return i > 0 && line.substr(i).starts_with(kFromLine);
}

// One mbox message from its raw lines [begin, end): the separating empty
// line before the next "From " line dropped, ">From " unquoted once.
std::string MboxMessage(std::string_view bytes, std::size_t begin, std::size_t end,
                        bool separated) {
  std::string_view raw = bytes.substr(begin, end - begin);
  if (separated) {
    // The last line end of the message and then the empty separator line.
    if (raw.ends_with("\r\n\r\n"))
      raw.remove_suffix(2);
    else if (raw.ends_with("\n\n"))
      raw.remove_suffix(1);
  }
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    const Line l = LineAt(raw, at);
    if (IsQuotedFrom(l.text)) ++at;  // drop one '>'
    out.append(raw.substr(at, l.next - at));
    at = l.next;
  }
  return out;
}

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// "Name: value" with a name of letters, digits, "-" and "_" (every header
// name mail carries; a JSON or program text line does not pass).
bool IsHeaderLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
  });
}
}  // namespace

FileKind KindOfFile(std::string_view name, std::string_view bytes) {
  if (EndsWithNoCase(name, ".vtm")) return FileKind::kFolder;
  if (bytes.starts_with(kFromLine)) return FileKind::kMbox;
  return FileKind::kMessage;
}

std::vector<MboxSpan> MboxSpans(std::string_view bytes) {
  std::vector<std::size_t> starts;  // where each "From " line begins
  for (std::size_t at = 0; at < bytes.size();) {
    const Line l = LineAt(bytes, at);
    if (l.text.starts_with(kFromLine)) starts.push_back(at);
    at = l.next;
  }
  std::vector<MboxSpan> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const bool more = i + 1 < starts.size();
    // Every message, the last too, is followed by the separator line.
    out.push_back(
        MboxSpan{LineAt(bytes, starts[i]).next, more ? starts[i + 1] : bytes.size(), true});
  }
  return out;
}

std::string MboxText(std::string_view bytes, const MboxSpan& span) {
  return MboxMessage(bytes, span.begin, span.end, span.separated);
}

std::vector<std::string> SplitMbox(std::string_view bytes) {
  std::vector<std::string> out;
  for (const MboxSpan& span : MboxSpans(bytes)) {
    std::string m = MboxText(bytes, span);
    if (!IsBlank(m)) out.push_back(std::move(m));
  }
  return out;
}

std::string CheckMessage(std::string_view bytes) {
  if (IsBlank(bytes)) return "empty";
  if (bytes.size() > kMaxMessageBytes)
    return "larger than " + std::to_string(kMaxMessageBytes / (1024 * 1024)) + " MiB";
  const std::string_view head = bytes.substr(0, std::min(bytes.size(), kBinaryScanBytes));
  std::size_t control = 0;
  for (char c : head) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0) return "binary (holds NUL bytes)";
    if (u < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\x1b') ++control;
  }
  if (control * 10 > head.size()) return "binary (not text)";
  if (!IsHeaderLine(LineAt(bytes, 0).text)) return "does not start with a header line";
  return {};
}

}  // namespace chaffguard::train
