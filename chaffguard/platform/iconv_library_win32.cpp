// SystemIconv() for Windows: an iconv DLL beside this module, else one in the
// system folder. The current folder and PATH are never searched, so a DLL of
// that name planted in the mail server's working folder is not loaded.
#include <string>

#include "common/shared_library.h"
#include "platform/iconv_library.h"
#include "platform/module_directory_win32.h"

namespace chaffguard::mime {
namespace {

constexpr const wchar_t* kDllNames[] = {L"libiconv-2.dll", L"libiconv.dll", L"iconv.dll"};

template <typename F>
bool Bind(void* lib, const char* name, F& target) {
  void* proc = common::LibrarySymbol(lib, name);
  if (proc == nullptr) return false;
  target = reinterpret_cast<F>(proc);
  return true;
}

bool TryLoad(void* lib, const std::wstring& name, IconvFunctions& f) {
  if (lib == nullptr) return false;
  if (Bind(lib, "libiconv_open", f.open) && Bind(lib, "libiconv", f.convert) &&
      Bind(lib, "libiconv_close", f.close)) {
    Bind(lib, "libiconvctl", f.control);
    f.origin.clear();
    for (wchar_t c : name) f.origin.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return true;  // stays loaded for the life of the process
  }
  common::UnloadLibrary(lib);
  f = IconvFunctions{};
  return false;
}

}  // namespace

IconvFunctions LoadIconvLibrary() {
  IconvFunctions f;
  const std::wstring dir = OwnModuleDirectory();
  if (!dir.empty()) {
    for (const wchar_t* name : kDllNames) {
      const std::wstring path = dir + name;
      // A full path: the DLL's own dependencies come from its folder or the
      // system folder only.
      if (TryLoad(common::LoadLibraryFile(path), path, f)) return f;
    }
  }
  for (const wchar_t* name : kDllNames) {
    if (TryLoad(common::LoadSystemLibrary(name), name, f)) return f;  // the system folder only
  }
  return IconvFunctions{};
}

}  // namespace chaffguard::mime
