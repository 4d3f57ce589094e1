// processes.h - the process snapshot (tProcesses) over a process list
// (platform/process_list.h).
//
//   tProcesses::UpdateList()       replaces ProcessList2 with a new picture.
//   tProcesses::GetProcessName(pid) first name listed for pid, or "".
//   tProcesses::GetProcessPath(pid) full path (blanks, controls and NULs
//                    trimmed at both ends), or "Unable to open process" /
//                    "Unable to get info". Asks the system every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_list.h"

namespace control {

class tProcesses {
 public:
  explicit tProcesses(IProcessList& source) : source_(source) {}
  void UpdateList();
  std::string GetProcessName(std::uint32_t pid) const;
  std::string GetProcessPath(std::uint32_t pid) const;

  std::vector<ProcessEntry> ProcessList2;

 private:
  IProcessList& source_;
};

}  // namespace control
