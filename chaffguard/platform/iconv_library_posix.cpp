// SystemIconv() for systems with dlopen: libiconv when installed, else the C library.
#include <iconv.h>

#include "common/shared_library.h"
#include "platform/iconv_library.h"

namespace chaffguard::mime {
namespace {

// These wrappers fit the C library's iconv functions to the void* signatures of IconvFunctions.
// Because iconv_t passes through as void*, a failed open still gives (void*)-1.
void* LibcOpen(const char* to_code, const char* from_code) {
  return static_cast<void*>(iconv_open(to_code, from_code));
}

std::size_t LibcConvert(void* cd, char** in, std::size_t* in_left, char** out,
                        std::size_t* out_left) {
  return iconv(static_cast<iconv_t>(cd), in, in_left, out, out_left);
}

int LibcClose(void* cd) { return iconv_close(static_cast<iconv_t>(cd)); }

// Stores the export in `target` only when it is found, so a failed bind leaves the field as it
// was.
template <typename F>
bool Bind(void* lib, const char* name, F& target) {
  void* sym = common::LibrarySymbol(lib, name);
  if (sym == nullptr) return false;
  target = reinterpret_cast<F>(sym);
  return true;
}

}  // namespace

IconvFunctions LoadIconvLibrary() {
  // libiconv.so.2 is tried before libiconv.so. A library lacking any of the three required exports
  // is unloaded and the next name is tried.
  for (const char* name : {"libiconv.so.2", "libiconv.so"}) {
    void* lib = common::LoadSystemLibrary(name);
    if (lib == nullptr) continue;
    IconvFunctions f;
    if (Bind(lib, "libiconv_open", f.open) && Bind(lib, "libiconv", f.convert) &&
        Bind(lib, "libiconv_close", f.close)) {
      // Optional: a missing libiconvctl leaves control null.
      Bind(lib, "libiconvctl", f.control);
      f.origin = name;
      return f;  // stays loaded for the life of the process
    }
    common::UnloadLibrary(lib);
  }
  // The C library fallback has open set, so on these systems this function never reports that no
  // library was found.
  IconvFunctions f;
  f.open = &LibcOpen;
  f.convert = &LibcConvert;
  f.close = &LibcClose;
  f.origin = "C library";
  return f;
}

}  // namespace chaffguard::mime
