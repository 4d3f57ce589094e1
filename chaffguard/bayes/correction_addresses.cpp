// Subject tag removal and address collection of a correction request: see
// corrections.h.
#include <algorithm>
#include <string_view>

#include "bayes/corrections.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {
// The names are lower case with their colons, because they are compared against the start of the
// lowercased, unfolded header.
const char* const kAddressHeaders[] = {
    "return-path:", "from:", "sender:", "resent-from:", "reply-to:"};

// Any other character, such as '<', '>', ',' or a space, ends a run, so an address in angle
// brackets comes out alone.
bool IsAddressChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&*+-./\\^_~@").find(static_cast<char>(c)) != std::string_view::npos;
}

// A run qualifies with exactly one "@" and a domain holding "." but no "..".
bool IsAddressRun(std::string_view run) {
  const size_t at = run.find('@');
  if (at == std::string_view::npos || run.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = run.substr(at + 1);
  return domain.find('.') != std::string_view::npos && domain.find("..") == std::string_view::npos;
}

void CollectRuns(std::string_view line, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < line.size()) {
    if (!IsAddressChar(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && IsAddressChar(static_cast<unsigned char>(line[j]))) ++j;
    const std::string_view run = line.substr(i, j - i);
    // Runs are lowercased, so addresses differing only in case come out equal.
    if (IsAddressRun(run)) out.push_back(Lower(run));
    i = j;
  }
}
}  // namespace

void RemoveSubjectTag(std::vector<std::string>& lines, const std::string& tag) {
  // An empty tag would become "[]" and strip literal brackets, so nothing is done.
  if (tag.empty()) return;
  const std::string bracketed = "[" + tag + "]";
  for (auto& line : lines) {
    // Only header lines are looked at. Only the first occurrence on each Subject line is removed,
    // and continuation lines of a folded Subject are not checked.
    if (line.empty()) break;
    if (!StartsWithNoCase(line, "SUBJECT")) continue;
    const size_t p = line.find(bracketed);
    if (p != std::string::npos) line.erase(p, bracketed.size());
  }
}

std::vector<std::string> CollectCorrectionAddresses(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty()) {
    const std::string header = Lower(UnfoldHeader(lines, i));
    for (const char* name : kAddressHeaders) {
      // rfind at position 0 is a prefix test. The break stops at the first matching name, so each
      // header adds at most one entry, possibly an empty one.
      if (header.rfind(name, 0) != 0) continue;
      out.push_back(PlainAddress(header.substr(header.find(':') + 1)));
      break;
    }
  }
  // lines.size() - 1 would wrap around for an empty vector.
  if (lines.empty()) return out;
  // The scan starts where the header loop stopped, at the blank line, and runs to
  // kAddressScanLastLine inclusive. If the headers end past that line, nothing is scanned.
  const size_t last = std::min(kAddressScanLastLine, lines.size() - 1);
  for (size_t j = i; j <= last; ++j) CollectRuns(lines[j], out);
  return out;
}

}  // namespace chaffguard
