// What the stand-in host (chaffguard-host) needs of the operating system:
// where it runs from, the plug-in library's file name there, its process
// number, and loading the plug-in (host_process_win32.cpp, host_process_posix.cpp).
//
//   ExecutableFolder()  the folder of the running program; "." when it cannot
//                       be found
//   PluginFileName()    "chaffguard.dll" on Windows, "libchaffguard.so" elsewhere
//   ProcessId()         the number of the running process
//   PluginModule        one loaded library: Load(path) by the path as given
//                       (8-bit, the ANSI code page on Windows; resolved at
//                       once), Symbol(name) an export or nullptr, Error() the
//                       reason of the last failure; unloaded with the object
#pragma once

#include <string>

namespace cg_host {

std::string ExecutableFolder();
std::string PluginFileName();
long ProcessId();

class PluginModule {
 public:
  PluginModule() = default;
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;
  bool Load(const std::string& path);
  void* Symbol(const char* name);
  std::string Error();

 private:
  void* handle_ = nullptr;
};

}  // namespace cg_host
