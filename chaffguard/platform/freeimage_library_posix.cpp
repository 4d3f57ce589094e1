// The image library for systems with dlopen(): see freeimage_library.h.
#include <optional>

#include "common/shared_library.h"
#include "platform/freeimage_library.h"

namespace chaffguard::image {
namespace {

// Binds the loaded `lib` (named `origin`) or releases it.
bool BindLoaded(void* lib, const std::string& origin, FreeImageFunctions& out) {
  if (lib == nullptr) return false;
  FreeImageFunctions f;
  f.origin = origin;
  if (!BindFreeImage([lib](const char* name) { return common::LibrarySymbol(lib, name); }, f)) {
    common::UnloadLibrary(lib);
    return false;
  }
  out = f;
  return true;  // stays loaded for the life of the process
}

}  // namespace

bool LoadFreeImageFrom(const std::string& path, FreeImageFunctions& out) {
  return BindLoaded(common::LoadLibraryFile(path), path, out);
}

const FreeImageFunctions* SystemFreeImage() {
#ifdef CG_NO_IMAGE_LIBRARY
  return nullptr;  // a build for a system without the library
#else
  // Loaded by the first call; the language makes that first call's
  // initialisation exclusive.
  static const std::optional<FreeImageFunctions> kFunctions =
      []() -> std::optional<FreeImageFunctions> {
    FreeImageFunctions f;
    for (const char* name : {"libfreeimage.so.3", "libfreeimage.so"})
      if (BindLoaded(common::LoadSystemLibrary(name), name, f)) return f;
    return std::nullopt;
  }();
  return kFunctions ? &*kFunctions : nullptr;
#endif
}

}  // namespace chaffguard::image
