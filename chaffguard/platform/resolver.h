// Host name resolution with the system resolver (resolver_win32.cpp,
// resolver_posix.cpp), for the address ACL's DynamicHost names (addracl.h).
//
//   LookupIPv4(name, &value)  the system resolver's first IPv4 address in host
//                     byte order; false when there is none
#pragma once

#include <cstdint>
#include <string>

namespace chaffguard {

bool LookupIPv4(const std::string& host_name, uint32_t* value);

}  // namespace chaffguard
