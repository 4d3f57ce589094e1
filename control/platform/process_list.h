// process_list.h - what the process snapshot needs of the system: the running
// processes and the path of one of them. Implemented for Win32 by
// WinProcessList (process_list_win32.cpp); tests use fakes.
//
//   IProcessList::Enumerate()  every running process with its executable base
//                    name (main module's base name when the process can be
//                    opened, else the name the system snapshot reports) and
//                    id, in the system's order, the idle process included.
//   IProcessList::ProcessPath(pid, &path)  kCannotOpen when the process cannot
//                    be opened for query and read; kCannotQuery when its
//                    image name cannot be read.
// Names and paths are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace control {

struct ProcessEntry {
  std::string name;
  std::uint32_t pid;
};

class IProcessList {
 public:
  enum class PathResult { kOk, kCannotOpen, kCannotQuery };
  virtual ~IProcessList() = default;
  virtual std::vector<ProcessEntry> Enumerate() = 0;
  virtual PathResult ProcessPath(std::uint32_t pid, std::string* path) = 0;
};

}  // namespace control
