// libFuzzer target: the mbox reader. Property: the messages read from any
// input, written back as an mbox (a "From " line before each, ">From "
// quoting, a separator line after each that ends in a line end), read back
// the same; none is blank; there are no more messages than "From " lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "train/readers.h"

using chaffguard::train::SplitMbox;

namespace {

bool IsFromLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '>') ++i;
  return line.substr(i).starts_with("From ");
}

std::string Quoted(const std::string& m) {
  std::string out;
  for (std::size_t at = 0; at < m.size();) {
    std::size_t lf = m.find('\n', at);
    lf = lf == std::string::npos ? m.size() : lf + 1;
    if (IsFromLine(std::string_view(m).substr(at, lf - at))) out += '>';
    out.append(m, at, lf - at);
    at = lf;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& messages) {
  std::string out;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    out += "From fuzz@example.org Thu Jan  1 00:00:00 1970\n";
    out += Quoted(messages[i]);
    if (!messages[i].empty() && messages[i].back() == '\n') out += "\n";  // the separator line
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> messages = SplitMbox(input);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::string& m = messages[i];
    FUZZ_CHECK(m.find_first_not_of(" \t\r\n") != std::string::npos);
    // Every message but the last ends where a line ends.
    if (i + 1 < messages.size()) FUZZ_CHECK(m.back() == '\n');
  }
  // No more messages than "From " lines starting a line of the input.
  std::size_t from_lines = input.starts_with("From ") ? 1 : 0;
  for (std::size_t at = input.find("\nFrom "); at != std::string_view::npos;
       at = input.find("\nFrom ", at + 1))
    ++from_lines;
  FUZZ_CHECK(messages.size() <= from_lines);
  FUZZ_CHECK(SplitMbox(Joined(messages)) == messages);
  return 0;
}
