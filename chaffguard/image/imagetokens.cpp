// Image attribute tokens: see imagetokens.h.
#include "image/imagetokens.h"

#include "platform/fallback_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace chaffguard::image {
namespace {

// The part of a file name the library looks at for the type: its extension
// (or the whole name when it has no dot); empty when that is too long.
std::string TypeName(const std::string& file_name) {
  // The last dot splits the name: "a.tar.gif" gives "image.gif", and "README" gives
  // "image.README". "a." or an extension over kMaxImageExtension bytes gives "".
  const auto dot = file_name.rfind('.');
  const std::string ext = dot == std::string::npos ? file_name : file_name.substr(dot + 1);
  if (ext.empty() || ext.size() > kMaxImageExtension) return {};
  return "image." + ext;
}

// The I/O callbacks of ByteSourceIO(); `handle` is a ByteSource*.
unsigned CG_FREEIMAGE_CALL ReadBytes(void* buffer, unsigned size, unsigned count, void* handle) {
  auto& source = *static_cast<ByteSource*>(handle);
  // The product is taken in 64 bits, so size * count cannot wrap. A zero request returns before
  // the division by size below.
  const std::uint64_t wanted = std::uint64_t{size} * count;
  if (wanted == 0) return 0;
  // After a seek past the end, nothing is left and every read is all zeros.
  const std::size_t left =
      source.position < source.data.size() ? source.data.size() - source.position : 0;
  const std::size_t copied = wanted < left ? static_cast<std::size_t>(wanted) : left;
  auto* out = static_cast<unsigned char*>(buffer);
  if (copied > 0) std::memcpy(out, source.data.data() + source.position, copied);
  // Worked example: with 10 bytes left and size 4, count 3, 10 bytes are copied, 2 are zeroed and
  // the answer is 10 / 4 = 2 items. The position advances by only the 10 copied.
  std::memset(out + copied, 0, static_cast<std::size_t>(wanted - copied));
  source.position += copied;
  return static_cast<unsigned>(copied / size);
}

unsigned CG_FREEIMAGE_CALL WriteNothing(void*, unsigned, unsigned, void*) { return 0; }

int CG_FREEIMAGE_CALL SeekBytes(void* handle, long offset, int origin) {
  auto& source = *static_cast<ByteSource*>(handle);
  std::size_t base = 0;
  if (origin == SEEK_CUR)
    base = source.position;
  else if (origin == SEEK_END)
    base = source.data.size();
  else if (origin != SEEK_SET)
    return -1;
  // The position stays within 0..LONG_MAX, so that tell() can answer it.
  constexpr long kLimit = std::numeric_limits<long>::max();
  if (base > static_cast<std::size_t>(kLimit)) return -1;
  const long start = static_cast<long>(base);
  // Bounds written so that start + offset cannot overflow. From position 5, SEEK_CUR with -6 is
  // refused and the position stays 5.
  if (offset < -start || offset > kLimit - start) return -1;
  source.position = static_cast<std::size_t>(start + offset);
  return 0;
}

long CG_FREEIMAGE_CALL TellBytes(void* handle) {
  // The seek rule and Analyse's size limit keep the position within long.
  return static_cast<long>(static_cast<ByteSource*>(handle)->position);
}

}  // namespace

// A fresh table on each call; the library gets its source only through the handle argument.
FreeImageIO ByteSourceIO() {
  FreeImageIO io;
  io.read = ReadBytes;
  io.write = WriteNothing;
  io.seek = SeekBytes;
  io.tell = TellBytes;
  return io;
}

std::optional<ImageFacts> FreeImageDecoder::Analyse(std::string_view data,
                                                    const std::string& file_name) const {
  if (data.empty() ||
      data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  FreeImageIO io = ByteSourceIO();
  ByteSource source{data, 0};
  // The content decides first; the file name is consulted only when the bytes are not recognised.
  int format = f_.type_from_handle(&io, &source, 0);
  if (format == kUnknownFormat) {
    const std::string name = TypeName(file_name);
    if (!name.empty()) format = f_.type_from_file_name(name.c_str());
  }
  if (format == kUnknownFormat) return std::nullopt;
  // Header-only loading is asked for only when the library offers that query and the format
  // supports it; otherwise the image is loaded whole.
  const int flags =
      f_.supports_no_pixels != nullptr && f_.supports_no_pixels(format) ? kLoadNoPixels : 0;
  void* bitmap = f_.load_from_handle(format, &io, &source, flags);
  if (bitmap == nullptr) return std::nullopt;
  ImageFacts facts;
  const char* name = f_.format_name(format);
  // A null name gives an empty format, so the token is just "it*".
  facts.format = name != nullptr ? name : "";
  facts.bits_per_pixel = f_.bits_per_pixel(bitmap);
  facts.width = f_.width(bitmap);
  facts.height = f_.height(bitmap);
  // The facts are copied out before the bitmap is freed.
  f_.unload(bitmap);
  return facts;
}

const ImageDecoder* SystemImageDecoder() {
  // Made once; the library functions it uses live as long as the process.
  static const std::unique_ptr<const ImageDecoder> kDecoder =
      []() -> std::unique_ptr<const ImageDecoder> {
    const FreeImageFunctions* f = SystemFreeImage();
    if (f == nullptr) return MakeFallbackDecoder();
    return std::make_unique<FreeImageDecoder>(*f);
  }();
  return kDecoder.get();
}

void AddImageTokens(const ImageFacts& facts, mime::TmwQuickAndDirtyHashStrings& tokens) {
  // Worked example: a 24-bit 640 x 480 image gives "ib*24", "iw*640" and "ih*480", plus "it*"
  // followed by its format name.
  tokens.AddOccurrence("it*" + facts.format, true);
  tokens.AddOccurrence("ib*" + std::to_string(facts.bits_per_pixel), true);
  tokens.AddOccurrence("iw*" + std::to_string(facts.width), true);
  tokens.AddOccurrence("ih*" + std::to_string(facts.height), true);
}

void AddImageTokensOf(const ImageDecoder* decoder, const std::string& data,
                      const std::string& file_name, mime::TmwQuickAndDirtyHashStrings& tokens) {
  // Without a decoder or with empty data, Analyse is never called and no tokens are added.
  if (decoder == nullptr || data.empty()) return;
  if (const auto facts = decoder->Analyse(data, file_name)) AddImageTokens(*facts, tokens);
}

void SystemImageTokens(const std::string& data, const std::string& file_name,
                       mime::TmwQuickAndDirtyHashStrings& tokens) {
  AddImageTokensOf(SystemImageDecoder(), data, file_name, tokens);
}

}  // namespace chaffguard::image
