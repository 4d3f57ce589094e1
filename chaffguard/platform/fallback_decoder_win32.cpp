// Image facts through the Windows Imaging Component: see fallback_decoder.h.
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <limits>

#include "platform/fallback_decoder.h"

namespace chaffguard::image {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Copying is deleted so that exactly one owner releases the interface.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  // Gives a COM call the slot to fill; the slot must still be empty, because an earlier pointer
  // would be overwritten without a Release.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on the calling thread for one analysis: initialised when it was not,
// and then uninitialised again; a thread already in a single-threaded
// apartment is used as it is.
class ComScope {
 public:
  // S_FALSE, answered when the thread already has a multithreaded apartment, counts as success and
  // is balanced by CoUninitialize in the destructor.
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE means the thread is already in a single-threaded apartment. COM is usable
  // there, but that initialisation must not be undone, so the destructor checks SUCCEEDED only.
  bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

// Any other container gives nullptr, and Analyse then answers no facts.
const char* FormatName(const GUID& container) {
  if (IsEqualGUID(container, GUID_ContainerFormatPng)) return "PNG";
  if (IsEqualGUID(container, GUID_ContainerFormatJpeg)) return "JPEG";
  if (IsEqualGUID(container, GUID_ContainerFormatGif)) return "GIF";
  if (IsEqualGUID(container, GUID_ContainerFormatBmp)) return "BMP";
  if (IsEqualGUID(container, GUID_ContainerFormatTiff)) return "TIFF";
  return nullptr;
}

// Asks WIC's component info for the pixel format's bit count; any failing step gives 0.
unsigned PixelFormatBits(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
  ComPtr<IWICComponentInfo> info;
  if (FAILED(factory->CreateComponentInfo(format, info.Out()))) return 0;
  ComPtr<IWICPixelFormatInfo> pixel;
  if (FAILED(info->QueryInterface(IID_IWICPixelFormatInfo, reinterpret_cast<void**>(pixel.Out()))))
    return 0;
  UINT bits = 0;
  return SUCCEEDED(pixel->GetBitsPerPixel(&bits)) ? bits : 0;
}

// FreeImage loads a GIF frame with as many bits as its palette needs.
unsigned GifPaletteBits(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
  ComPtr<IWICPalette> palette;
  UINT colours = 0;
  if (FAILED(factory->CreatePalette(palette.Out())) || FAILED(frame->CopyPalette(palette.Get())) ||
      FAILED(palette->GetColorCount(&colours)))
    return 8;
  // Two colours give 1 bit, 3 to 16 give 4 and more give 8; 8 is also the answer when the palette
  // cannot be read.
  return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
}

class WicDecoder final : public ImageDecoder {
 public:
  std::optional<ImageFacts> Analyse(std::string_view data,
                                    const std::string& file_name) const override {
    (void)file_name;  // the formats named in fallback_decoder.h all have a signature
    // The upper bound keeps the size within int32 range, so the DWORD cast below loses nothing.
    if (data.empty() ||
        data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    // Locals are destroyed in reverse order, so every ComPtr declared below is released before com
    // uninitialises COM.
    const ComScope com;
    if (!com.Usable()) return std::nullopt;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
      return std::nullopt;
    ComPtr<IWICStream> stream;
    // The stream only reads the bytes.
    auto* bytes = reinterpret_cast<BYTE*>(const_cast<char*>(data.data()));
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(bytes, static_cast<DWORD>(data.size()))))
      return std::nullopt;
    ComPtr<IWICBitmapDecoder> decoder;
    // The null vendor argument lets WIC choose a decoder from the data's signature; metadata
    // cached on demand means only the headers are parsed here.
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())))
      return std::nullopt;
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container))) return std::nullopt;
    const char* name = FormatName(container);
    if (name == nullptr) return std::nullopt;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    WICPixelFormatGUID pixels{};
    // Only frame 0 is examined, so a multi-frame GIF or TIFF reports its first frame.
    if (FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(frame->GetPixelFormat(&pixels)))
      return std::nullopt;
    ImageFacts facts;
    facts.format = name;
    // For GIF the palette's colour count decides the bits, not the frame's pixel format.
    facts.bits_per_pixel = IsEqualGUID(container, GUID_ContainerFormatGif)
                               ? GifPaletteBits(factory.Get(), frame.Get())
                               : PixelFormatBits(factory.Get(), pixels);
    facts.width = width;
    facts.height = height;
    return facts;
  }
};

}  // namespace

std::unique_ptr<const ImageDecoder> MakeFallbackDecoder() { return std::make_unique<WicDecoder>(); }

}  // namespace chaffguard::image
