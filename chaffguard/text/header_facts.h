// The header facts read right after loading a message, used by the DAEMON
// call (pipeline/) and by the correction requests (bayes/).
//
//   ReadHeaderFacts(lines, block_tag)  From-header address, Sender-header
//       address, Return-Path address and "blocked by header" (a raw header line,
//       lower-cased, starting with a non-empty entry of the BlockTag list)
//   HasVirusMarker(lines, virus_tag)   a header line (lower-cased) holding the
//       lower-cased tag at a position after its first character
#pragma once

#include <string>
#include <vector>

namespace chaffguard {

struct HeaderFacts {
  std::string from_address;
  std::string sender_address;
  std::string return_path;
  bool blocked = false;
};

HeaderFacts ReadHeaderFacts(const std::vector<std::string>& lines, const std::string& block_tag);
bool HasVirusMarker(const std::vector<std::string>& lines, const std::string& virus_tag);

}  // namespace chaffguard
