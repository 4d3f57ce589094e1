// The image library for Windows: FreeImage.dll beside the plug-in's module
// (see freeimage_library.h).
#include <optional>
#include <string>

#include "common/shared_library.h"
#include "common/text_encoding.h"
#include "platform/freeimage_library.h"
#include "platform/module_directory_win32.h"

namespace chaffguard::image {
namespace {

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

bool LoadFromWide(const std::wstring& path, FreeImageFunctions& out) {
  // Its own dependencies come from its folder or the system folder only.
  void* lib = common::LoadLibraryFile(path);
  if (lib == nullptr) return false;
  FreeImageFunctions f;
  f.origin = Narrow(path);
  const bool ok =
      BindFreeImage([lib](const char* name) { return common::LibrarySymbol(lib, name); }, f);
  if (!ok) {
    common::UnloadLibrary(lib);
    return false;
  }
  out = f;
  return true;  // stays loaded for the life of the process
}

}  // namespace

bool LoadFreeImageFrom(const std::string& path, FreeImageFunctions& out) {
  return LoadFromWide(common::AnsiToWide(path), out);
}

const FreeImageFunctions* SystemFreeImage() {
  // Loaded by the first call; the language makes that first call's
  // initialisation exclusive.
  static const std::optional<FreeImageFunctions> kFunctions =
      []() -> std::optional<FreeImageFunctions> {
    FreeImageFunctions f;
    const std::wstring dir = mime::OwnModuleDirectory();
    if (!dir.empty() && LoadFromWide(dir + L"FreeImage.dll", f)) return f;
    return std::nullopt;
  }();
  return kFunctions ? &*kFunctions : nullptr;
}

}  // namespace chaffguard::image
