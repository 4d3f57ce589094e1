// The stand-in host's process and plug-in loading on POSIX systems: see host_process.h.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host_process.h"

namespace cg_host {

// The error_code overload does not throw, and a /proc/self/exe link that cannot be read gives ".".
std::string ExecutableFolder() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

std::string PluginFileName() { return "libchaffguard.so"; }

long ProcessId() { return static_cast<long>(getpid()); }

PluginModule::~PluginModule() {
  if (handle_) dlclose(handle_);
}

bool PluginModule::Load(const std::string& path) {
  // RTLD_NOW resolves every symbol now, so a missing dependency fails this Load rather than a
  // later call. RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* PluginModule::Symbol(const char* name) { return dlsym(handle_, name); }

std::string PluginModule::Error() {
  // dlerror() reports and clears the last loader error, and gives nullptr when there has been none
  // since the previous call.
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace cg_host
