// BindFreeImage(): the library's functions by name (see freeimage_library.h).
#include <string>

#include "platform/freeimage_library.h"

namespace chaffguard::image {
namespace {

// Looks `name` up plain, then as "_" + name + "@" + argument bytes.
template <typename F>
bool Bind(const std::function<void*(const char*)>& lookup, const char* name, int argument_bytes,
          F& target) {
  // The plain name is tried first. Then "FreeImage_GetBPP" with 4 argument bytes becomes
  // "_FreeImage_GetBPP@4", the 32-bit stdcall export form.
  void* p = lookup(name);
  if (p == nullptr) {
    const std::string decorated = "_" + std::string(name) + "@" + std::to_string(argument_bytes);
    p = lookup(decorated.c_str());
  }
  if (p == nullptr) return false;
  // The cast gives the untyped symbol the function-pointer type of the target field.
  target = reinterpret_cast<F>(p);
  return true;
}

}  // namespace

bool BindFreeImage(const std::function<void*(const char* name)>& lookup, FreeImageFunctions& out) {
  FreeImageFunctions f;
  // && stops at the first missing required function, and `out` is then left untouched.
  const bool ok = Bind(lookup, "FreeImage_GetFileTypeFromHandle", 12, f.type_from_handle) &&
                  Bind(lookup, "FreeImage_GetFIFFromFilename", 4, f.type_from_file_name) &&
                  Bind(lookup, "FreeImage_GetFormatFromFIF", 4, f.format_name) &&
                  Bind(lookup, "FreeImage_LoadFromHandle", 16, f.load_from_handle) &&
                  Bind(lookup, "FreeImage_GetBPP", 4, f.bits_per_pixel) &&
                  Bind(lookup, "FreeImage_GetWidth", 4, f.width) &&
                  Bind(lookup, "FreeImage_GetHeight", 4, f.height) &&
                  Bind(lookup, "FreeImage_Unload", 4, f.unload);
  if (!ok) return false;
  // This function is optional: a failed lookup is ignored and supports_no_pixels stays null.
  Bind(lookup, "FreeImage_FIFSupportsNoPixels", 4, f.supports_no_pixels);
  // f started empty, so the caller's origin is copied in; `out` is replaced only after every
  // required function was found.
  f.origin = out.origin;
  out = f;
  return true;
}

}  // namespace chaffguard::image
