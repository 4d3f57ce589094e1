// Host name resolution with Windows Sockets, started once: see resolver.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/resolver.h"

namespace chaffguard {

bool LookupIPv4(const std::string& host_name, uint32_t* value) {
  // As a function-local static, WSAStartup runs once, on the first lookup. If it fails, every
  // lookup returns false.
  static const bool kStarted = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!kStarted) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host_name.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  bool found = false;
  for (addrinfo* p = res; p && !found; p = p->ai_next) {
    if (p->ai_family != AF_INET || !p->ai_addr) continue;
    *value = ntohl(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    found = true;
  }
  freeaddrinfo(res);
  return found;
}

}  // namespace chaffguard
