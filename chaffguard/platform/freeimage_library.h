// The image library (FreeImage), loaded at run time.
//
// Purpose: gives the image token code the ten library functions it needs
// without linking against the library, so the plug-in loads and classifies
// whether or not the library is there; without it there are no image tokens.
// Images are read through the library's I/O callbacks (FreeImageIO) over the
// caller's own handle, not through the library's memory streams.
//
//   SystemFreeImage()      loads the library on its first call, once per
//                          process (thread-safe); later calls return the same
//                          result. The library stays loaded until the process
//                          (or the plug-in) is unloaded. nullptr: not found.
//     Windows: "FreeImage.dll" in the directory of the module holding this
//              code (the plug-in beside its DLL), nowhere else; its own
//              imports from that folder or the system folder only
//              (common::LoadLibraryFile).
//     Other systems: "libfreeimage.so.3", else "libfreeimage.so", on the
//              library search path.
//   LoadFreeImageFrom(path, out) loads the library file `path` and fills
//                          `out`; false (and the library released) when the
//                          file is missing or lacks a required function. Not
//                          cached: a loaded library stays loaded.
//   BindFreeImage(lookup, out)  fills `out` through `lookup(name)` (the
//                          platform's symbol lookup); false when a required
//                          function is missing. Names are tried plain, then in
//                          the stdcall-decorated form of 32-bit Windows builds
//                          of the library ("_FreeImage_GetBPP@4").
//
// FreeImage_FIFSupportsNoPixels is optional (older libraries lack it).
// Diagnostics: none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#if defined(_WIN32) && !defined(_WIN64)
#define CG_FREEIMAGE_CALL __stdcall
#else
#define CG_FREEIMAGE_CALL
#endif

namespace chaffguard::image {

// The library's format number for "unknown type".
inline constexpr int kUnknownFormat = -1;
// Load flag: read the header only (width, height, bits per pixel).
inline constexpr int kLoadNoPixels = 0x8000;

// The library's I/O callbacks (its FreeImageIO): the library reads an image
// through them from an opaque handle. Read and write answer whole items done,
// as fread() does; seek answers 0, or nonzero when refused.
struct FreeImageIO {
  unsigned(CG_FREEIMAGE_CALL* read)(void* buffer, unsigned size, unsigned count,
                                    void* handle) = nullptr;
  unsigned(CG_FREEIMAGE_CALL* write)(void* buffer, unsigned size, unsigned count,
                                     void* handle) = nullptr;
  int(CG_FREEIMAGE_CALL* seek)(void* handle, long offset, int origin) = nullptr;
  long(CG_FREEIMAGE_CALL* tell)(void* handle) = nullptr;
};

struct FreeImageFunctions {
  // Format number from the signature at the handle's position (size 0: as
  // much as needed); the position is left where it was.
  int(CG_FREEIMAGE_CALL* type_from_handle)(FreeImageIO* io, void* handle, int size) = nullptr;
  // Format number from a file name's extension.
  int(CG_FREEIMAGE_CALL* type_from_file_name)(const char* name) = nullptr;
  // The format's name ("PNG", "JPEG", ...), or null.
  const char*(CG_FREEIMAGE_CALL* format_name)(int format) = nullptr;
  int(CG_FREEIMAGE_CALL* supports_no_pixels)(int format) = nullptr;  // may be null
  // The image at the handle's position, or null.
  void*(CG_FREEIMAGE_CALL* load_from_handle)(int format, FreeImageIO* io, void* handle,
                                             int flags) = nullptr;
  unsigned(CG_FREEIMAGE_CALL* bits_per_pixel)(void* bitmap) = nullptr;
  unsigned(CG_FREEIMAGE_CALL* width)(void* bitmap) = nullptr;
  unsigned(CG_FREEIMAGE_CALL* height)(void* bitmap) = nullptr;
  void(CG_FREEIMAGE_CALL* unload)(void* bitmap) = nullptr;
  // Where the functions came from (the library's path), for messages.
  std::string origin;
};

const FreeImageFunctions* SystemFreeImage();
bool LoadFreeImageFrom(const std::string& path, FreeImageFunctions& out);
bool BindFreeImage(const std::function<void*(const char* name)>& lookup, FreeImageFunctions& out);

}  // namespace chaffguard::image
