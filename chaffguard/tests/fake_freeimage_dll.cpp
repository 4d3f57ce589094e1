// A stand-in image library for the Windows tests, built as FreeImage.dll in a
// folder of its own (not beside the tests, whose plug-in must find none). It
// knows one format, 7 "FAKEIMG", whose data starts with "FAKEIMG" followed by
// three bytes: bits per pixel, width, height, read through the caller's I/O
// callbacks as the real library reads. Bitmaps are counted so a test can see
// that each is released. Like the real library, the 32-bit build uses the
// stdcall convention and exports the decorated names ("_FreeImage_GetBPP@4",
// listed in fake_freeimage_dll_x86.def).
#include <cstdint>
#include <cstring>

#ifdef _WIN64
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#define FAKE_CALL
#else
#define FAKE_EXPORT extern "C"
#define FAKE_CALL __stdcall
#endif

namespace {
// The library's FreeImageIO.
struct Io {
  unsigned(FAKE_CALL* read)(void* buffer, unsigned size, unsigned count, void* handle);
  unsigned(FAKE_CALL* write)(void* buffer, unsigned size, unsigned count, void* handle);
  int(FAKE_CALL* seek)(void* handle, long offset, int origin);
  long(FAKE_CALL* tell)(void* handle);
};
struct Bitmap {
  unsigned bpp, width, height;
};
int g_open = 0;

// Reads `n` bytes at the handle's position; false when fewer are there.
bool ReadAll(Io* io, void* handle, unsigned char* out, unsigned n) {
  return io->read(out, 1, n, handle) == n;
}
}  // namespace

FAKE_EXPORT int FAKE_CALL FreeImage_GetFileTypeFromHandle(Io* io, void* handle, int) {
  const long start = io->tell(handle);
  unsigned char signature[7] = {};
  const bool known = ReadAll(io, handle, signature, 7) && std::memcmp(signature, "FAKEIMG", 7) == 0;
  io->seek(handle, start, 0);
  return known ? 7 : -1;
}
FAKE_EXPORT int FAKE_CALL FreeImage_GetFIFFromFilename(const char*) { return -1; }
FAKE_EXPORT const char* FAKE_CALL FreeImage_GetFormatFromFIF(int format) {
  return format == 7 ? "FAKEIMG" : nullptr;
}
FAKE_EXPORT void* FAKE_CALL FreeImage_LoadFromHandle(int format, Io* io, void* handle, int) {
  unsigned char header[10] = {};
  if (format != 7 || !ReadAll(io, handle, header, 10)) return nullptr;
  ++g_open;
  return new Bitmap{header[7], header[8], header[9]};
}
FAKE_EXPORT unsigned FAKE_CALL FreeImage_GetBPP(void* b) { return static_cast<Bitmap*>(b)->bpp; }
FAKE_EXPORT unsigned FAKE_CALL FreeImage_GetWidth(void* b) {
  return static_cast<Bitmap*>(b)->width;
}
FAKE_EXPORT unsigned FAKE_CALL FreeImage_GetHeight(void* b) {
  return static_cast<Bitmap*>(b)->height;
}
FAKE_EXPORT void FAKE_CALL FreeImage_Unload(void* b) {
  --g_open;
  delete static_cast<Bitmap*>(b);
}
// Not part of the library: bitmaps not yet released.
FAKE_EXPORT int FakeImageOpenObjects() { return g_open; }
