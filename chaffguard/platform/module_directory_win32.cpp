/*
 * Finds the folder, with a trailing backslash, of the module holding this code or of the
 * executable. The module holding this code is located by the address of one of its own functions.
 * Both cases go through one helper that reads the module's path and grows its buffer until the
 * name fits.
 */
#include "platform/module_directory_win32.h"

#include <windows.h>

namespace chaffguard::mime {

namespace {

// The folder of `module` (nullptr: the executable) with a trailing backslash.
std::wstring DirectoryOf(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result below the buffer size is the whole name. A result equal to it means the name was
    // cut, so the buffer doubles from 260 up to a last try at 33280; after that the result is
    // empty.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

std::wstring OwnModuleDirectory() {
  HMODULE self = nullptr;
  // UNCHANGED_REFCOUNT looks the handle up without taking a reference, so there is nothing to
  // free.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OwnModuleDirectory), &self)) {
    return {};
  }
  return DirectoryOf(self);
}

std::wstring ProgramDirectory() { return DirectoryOf(nullptr); }

}  // namespace chaffguard::mime
