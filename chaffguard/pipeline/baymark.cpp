// Marking a message after its verdict: see baymark.h.
#include "pipeline/baymark.h"

#include "text/cgtext.h"

namespace chaffguard {

void InsertTopLine(std::vector<std::string>& lines, const std::string& name,
                   const std::string& text) {
  lines.insert(lines.begin(), name + ": " + text);
}

void TagSubject(std::vector<std::string>& lines, const std::string& tag) {
  if (tag.empty()) return;
  const std::string bracketed = "[" + tag + "]";
  for (auto& l : lines) {
    // The first empty line ends the header, so body lines are never tagged.
    if (l.empty()) break;
    // A line already carrying the bracketed tag is skipped, so the tag is never doubled.
    if (!StartsWithNoCase(l, "SUBJECT") || l.find(bracketed) != std::string::npos) continue;
    const auto colon = l.find(':');
    if (colon == std::string::npos) continue;
    // "Subject: hi" with tag SPAM becomes "Subject: [SPAM] hi", because the text after the colon
    // keeps its own leading space.
    l = l.substr(0, colon) + ": " + bracketed + l.substr(colon + 1);
  }
}

void RemoveReadReceipts(std::vector<std::string>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].empty()) {
    const std::string& l = lines[i];
    if (StartsWithNoCase(l, "X-CONFIRM-READING-TO") || StartsWithNoCase(l, "X-VTRQC") ||
        StartsWithNoCase(l, "RETURN-RECEIPT-TO")) {
      // Continuation lines begin with a tab or space and are erased with their header line.
      std::size_t end = i + 1;
      while (end < lines.size() && !lines[end].empty() &&
             (lines[end][0] == '\t' || lines[end][0] == ' '))
        ++end;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
      // i moves on only when nothing was erased, since an erase shifts the next line into slot i.
      ++i;
    }
  }
}

}  // namespace chaffguard
