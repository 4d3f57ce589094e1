/*
 * Reads the first From, Sender and Return-Path addresses, lower-cased, from a message's header
 * block (the lines before the first empty line), with folded headers joined by UnfoldHeader. It
 * also marks the message blocked when a raw header line starts with a BlockTag entry.
 * HasVirusMarker searches the same header block for a tag found after the first character of a
 * line.
 */
#include "text/header_facts.h"

#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {
std::string AddressAfterColon(const std::string& line) {
  size_t colon = line.find(':');
  std::string plain = PlainAddress(Trim(line.substr(colon + 1)));
  size_t sp = plain.find(' ');
  if (sp != std::string::npos) plain.resize(sp);
  return Lower(plain);
}
}  // namespace

HeaderFacts ReadHeaderFacts(const std::vector<std::string>& lines, const std::string& block_tag) {
  HeaderFacts f;
  bool have_from = false, have_sender = false, have_rp = false;
  // UnfoldHeader advances i past the header and its continuations, so the loop header does not.
  for (size_t i = 0; i < lines.size() && !lines[i].empty();) {
    const std::string line = UnfoldHeader(lines, i);
    const std::string low = Lower(line);
    if (!have_from && low.rfind("from:", 0) == 0) {
      f.from_address = AddressAfterColon(line);
      have_from = true;
    } else if (!have_sender && low.rfind("sender:", 0) == 0) {
      f.sender_address = AddressAfterColon(line);
      have_sender = true;
    } else if (!have_rp && low.rfind("return-path:", 0) == 0) {
      // The angle brackets are cut here before PlainAddress, so "<>" yields an empty return path.
      std::string v = line.substr(line.find(':') + 1);
      size_t lt = v.find('<');
      if (lt != std::string::npos) {
        v = v.substr(lt + 1);
        size_t gt = v.find('>');
        if (gt != std::string::npos) v.resize(gt);
      }
      f.return_path = Lower(PlainAddress(Trim(v)));
      have_rp = true;
    }
  }
  std::vector<std::string> tags;
  // E.g. "x-bulk, x-spam" gives the tags "x-bulk" and "x-spam"; SplitCommaText can return empty
  // entries (",,"), which are dropped.
  for (auto& t : SplitCommaText(block_tag))
    if (!t.empty()) tags.push_back(Lower(t));  // an empty entry would block everything
  // Unlike the address scan, this tests raw lines, continuation lines included, and a prefix match
  // means "x-bulk" also matches "x-bulky: 1"; the scan stops at the first match.
  for (size_t i = 0; i < lines.size() && !lines[i].empty() && !f.blocked; ++i) {
    const std::string low = Lower(lines[i]);
    for (const auto& t : tags)
      if (low.rfind(t, 0) == 0) {
        f.blocked = true;
        break;
      }
  }
  return f;
}

bool HasVirusMarker(const std::vector<std::string>& lines, const std::string& virus_tag) {
  if (virus_tag.empty()) return false;
  const std::string tag = Lower(virus_tag);
  for (size_t i = 0; i < lines.size() && !lines[i].empty(); ++i) {
    size_t pos = Lower(lines[i]).find(tag);
    // pos > 0: with tag "virus", "X-Virus: found" (pos 2) counts but "Virus: found" (pos 0) does
    // not.
    if (pos != std::string::npos && pos > 0) return true;
  }
  return false;
}

}  // namespace chaffguard
