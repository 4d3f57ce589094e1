// The iconv library, loaded once per process: see iconv_library.h. The
// search itself is the system's half (iconv_library_win32.cpp,
// iconv_library_posix.cpp).
#include "platform/iconv_library.h"

#include <mutex>

namespace chaffguard::mime {

const IconvFunctions* SystemIconv() {
  static std::mutex lock;
  static bool loaded = false;
  static IconvFunctions functions;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded) {
    functions = LoadIconvLibrary();
    loaded = true;
  }
  return functions.open != nullptr ? &functions : nullptr;
}

}  // namespace chaffguard::mime
