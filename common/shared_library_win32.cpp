// Loading shared libraries on Windows: see shared_library.h.
#include <windows.h>

#include "common/shared_library.h"
#include "common/text_encoding.h"

namespace common {
namespace {

// The system's message for `code`, without the line break it ends with.
std::string SystemMessage(DWORD code) {
  // FormatMessageW with FORMAT_MESSAGE_ALLOCATE_BUFFER stores the address of a buffer it allocates
  // into `text`, which is why `&text` is cast to the buffer type; LocalFree below releases that
  // buffer.
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // `n` counts the wide characters without the terminating null. When the lookup fails, `n` is 0
  // and the message stays empty, so only the "error <code>" part is returned.
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a line break, so trailing CR, LF and spaces are cut.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  // The number is always given, with ": " and the message added only when there is one, for
  // example "error 126: " followed by the text.
  std::string out = "error " + std::to_string(code);
  if (!message.empty()) out += ": " + WideToUtf8(message);
  return out;
}

void* Load(const std::wstring& name, DWORD flags, std::string* error) {
  HMODULE lib = LoadLibraryExW(name.c_str(), nullptr, flags);
  // GetLastError is read right after the failed LoadLibraryExW, before any other call can change
  // it; a null `error` means the caller asked for no text.
  if (lib == nullptr && error != nullptr)
    *error = WideToUtf8(name) + ": " + SystemMessage(GetLastError());
  return reinterpret_cast<void*>(lib);
}

}  // namespace

void* LoadLibraryFile(const std::filesystem::path& path, std::string* error) {
  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR takes full paths only.
  const std::wstring& given = path.native();
  // The first call, with no buffer, returns the size needed including the terminating null, or 0
  // on failure.
  const DWORD n = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  // The second call returns the length without the null. A result of 0 or of at least `n` is
  // reported as a failure with the system's reason.
  const DWORD len = n == 0 ? 0 : GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
  if (len == 0 || len >= n) {
    if (error != nullptr) *error = WideToUtf8(given) + ": " + SystemMessage(GetLastError());
    return nullptr;
  }
  full.resize(len);
  // The file itself is named by its full path. Its dependencies are looked for only in its own
  // folder and in System32.
  return Load(full, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32, error);
}

void* LoadSystemLibrary(const std::filesystem::path& name, std::string* error) {
  // Only System32 is searched, so a bare name such as "version.dll" is never taken from the
  // current folder.
  return Load(name.native(), LOAD_LIBRARY_SEARCH_SYSTEM32, error);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void UnloadLibrary(void* library) {
  // Null is ignored, so the result of a failed load may be passed here.
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace common
