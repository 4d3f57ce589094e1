// netstat.h - the IPv4 TCP port table with owning process ids (tNetstatTable),
// over the system's table (platform/tcp_table_source.h).
//
// tNetstatTable:
//   UpdateTable()     rebuilds the table: up to ten tries while the answer is
//                     122; ports converted to host order. Returns the last
//                     answer; answers other than 0 and 232 are logged as
//                     "Problem loading NetStat TCP table: Returned %d" (tag
//                     "NetStatTable", ltError) and leave no table. Without the
//                     library the table stays in its rebuilding state for good.
//                     A short image (fewer bytes than its count claims) keeps
//                     only the whole rows it holds.
//   isPortInUsePID(p) owner of the first row with local port p; -1 if none.
//   GetPorts4PID(pid) local ports of the rows of pid, table order, ", ".
//   isPortInUse(p)    name of the owner of the first row with port p from the
//                     snapshot, or _("unknown program"); "" if none.
//   GetPortCount4PID(pid)  rows owned by pid.
// While rebuilding, lookups answer -1, "", "" and 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tcp_table_source.h"

namespace control {

class tProcesses;

struct TcpRow {
  std::uint32_t state, local_addr, local_port, remote_addr, remote_port, pid;
};

class tNetstatTable {
 public:
  tNetstatTable(ITcpTableSource& source, const tProcesses& processes);

  std::uint32_t UpdateTable();
  long long isPortInUsePID(std::uint32_t port);
  std::string GetPorts4PID(std::uint32_t pid);
  std::string isPortInUse(std::uint32_t port);
  int GetPortCount4PID(std::uint32_t pid);

  const std::vector<TcpRow>& Rows() const { return rows_; }
  bool Updating() const { return updating_ != 0; }

 private:
  ITcpTableSource& source_;
  const tProcesses& processes_;
  bool loaded_;
  std::vector<TcpRow> rows_;
  int updating_table_ = 0;
  int updating_ = 0;
  int readers_[4] = {0, 0, 0, 0};
};

}  // namespace control
