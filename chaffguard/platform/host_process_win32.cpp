// The stand-in host's process and plug-in loading on Windows: see host_process.h.
#include <windows.h>
#include <process.h>

#include <filesystem>

#include "platform/host_process.h"

namespace cg_host {

std::string ExecutableFolder() {
  // One slot beyond MAX_PATH stays zero, so the name is terminated whatever is copied.
  char path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means the name was cut short, so a cut path is never used and "." is
  // given instead.
  if (n == 0 || n >= MAX_PATH) return ".";
  return std::filesystem::path(path).parent_path().string();
}

std::string PluginFileName() { return "chaffguard.dll"; }

long ProcessId() { return static_cast<long>(_getpid()); }

PluginModule::~PluginModule() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool PluginModule::Load(const std::string& path) {
  handle_ = LoadLibraryA(path.c_str());
  return handle_ != nullptr;
}

void* PluginModule::Symbol(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// Only the thread's last error code as a decimal number: GetLastError() 5 gives "error 5".
std::string PluginModule::Error() { return "error " + std::to_string(GetLastError()); }

}  // namespace cg_host
