// Loading shared libraries with dlopen(): see shared_library.h.
#include <dlfcn.h>

#include <system_error>

#include "common/shared_library.h"

namespace common {
namespace {

// dlerror is read right after the failed dlopen; when it gives no reason, the message names the
// library.
void* Open(const std::string& name, std::string* error) {
  void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr && error != nullptr) {
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : name + ": unknown error";
  }
  return lib;
}

}  // namespace

void* LoadLibraryFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // Making the path absolute keeps dlopen from searching for it; a failure leaves nothing loaded
  // and sets error.
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) {
    if (error != nullptr) *error = path.string() + ": " + ec.message();
    return nullptr;
  }
  return Open(full.string(), error);
}

// The bare name is passed as given, so the dynamic loader finds it in its own folders.
void* LoadSystemLibrary(const std::filesystem::path& name, std::string* error) {
  return Open(name.string(), error);
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void UnloadLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace common
