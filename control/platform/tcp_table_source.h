// tcp_table_source.h - the system's extended IPv4 TCP table (all rows, owner
// pid), which the port table (core/netstat.h) is built from. Implemented for
// Win32 by WinTcpTable (tcp_table_source_win32.cpp); tests use fakes.
//
//   Loaded()          whether the IP helper library and its function exist.
//   Fetch(buf, &size) fills buf (size bytes; buf may be null) with the table
//                     image: a 32-bit row count, then rows of six 32-bit
//                     fields (state, local address, local port, remote
//                     address, remote port, owner pid) in machine order, port
//                     fields in network order. Answers 0,
//                     kErrorInsufficientBuffer (122; size set to the size
//                     needed), kErrorNoData (232) or another error code.
#pragma once

#include <cstdint>

namespace control {

inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorNoData = 232;

class ITcpTableSource {
 public:
  virtual ~ITcpTableSource() = default;
  virtual bool Loaded() = 0;
  virtual std::uint32_t Fetch(std::uint8_t* buffer, std::uint32_t* size) = 0;
};

}  // namespace control
