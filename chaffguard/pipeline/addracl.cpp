/*
 * Turns IPv4 text into a 32-bit value and tests addresses against comma-separated "a.b.c.d/n"
 * entries and resolved host names. ParseDottedQuad feeds EntryMatches, which AclMatches runs over
 * every LocalIP entry before it falls back to resolving each DynamicHost name through the caller's
 * resolve function. ResolveIPv4 formats a system lookup as the dotted text such a resolver
 * returns.
 */
#include "pipeline/addracl.h"

#include "platform/resolver.h"
#include "text/cgtext.h"

namespace chaffguard {

bool ParseDottedQuad(const std::string& text, uint32_t* value) {
  uint32_t v = 0;
  size_t p = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p >= text.size() || text[p] != '.') return false;
      ++p;
    }
    size_t b = p;
    unsigned n = 0;
    // Reading stops after four digits, so the check below rejects an overlong part such as "0001"
    // without letting n grow further.
    while (p < text.size() && p - b < 4 && text[p] >= '0' && text[p] <= '9')
      n = n * 10 + static_cast<unsigned>(text[p++] - '0');
    if (p == b || p - b > 3 || n > 255) return false;
    v = (v << 8) | n;
  }
  if (p != text.size()) return false;
  *value = v;
  return true;
}

bool EntryMatches(const std::string& entry, uint32_t address) {
  size_t slash = entry.find('/');
  if (slash == std::string::npos) return false;
  uint32_t net;
  if (!ParseDottedQuad(Trim(entry.substr(0, slash)), &net)) return false;
  long long n = ParseInt(entry.substr(slash + 1), 0);
  if (n <= 0) return false;
  if (n > 32) n = 32;
  // The /32 case is split out because shifting a 32-bit value by 32 is undefined; /24 gives
  // ~(0xFFFFFFFF >> 24) = 0xFFFFFF00.
  const uint32_t mask = n == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> n);
  return (net & mask) == (address & mask);
}

bool AclMatches(const std::string& address, const std::string& local_ip,
                const std::string& dynamic_host, const ResolveFn& resolve) {
  uint32_t a;
  if (!ParseDottedQuad(address, &a)) return false;
  for (const auto& e : SplitCommaText(local_ip))
    if (EntryMatches(e, a)) return true;
  if (dynamic_host.empty() || !resolve) return false;
  for (const auto& name : SplitCommaText(dynamic_host)) {
    if (name.empty()) continue;
    const std::string ip = resolve(name);
    // Each resolved address is tested as a single-host /32 entry.
    if (ip.empty() || ip == "0.0.0.0") continue;
    if (EntryMatches(ip + "/32", a)) return true;
  }
  return false;
}

std::string ResolveIPv4(const std::string& host_name) {
  uint32_t v = 0;
  if (!LookupIPv4(host_name, &v)) return "0.0.0.0";
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." +
         std::to_string((v >> 8) & 255) + "." + std::to_string(v & 255);
}

}  // namespace chaffguard
