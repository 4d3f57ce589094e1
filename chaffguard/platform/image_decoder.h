// What the image tokens need from an image library, and what every decoder
// (the run-time loaded image library, the system's fallback decoder, the
// tests' fakes) gives.
//
//   ImageFacts    the library's format name, bits per pixel, width, height
//   ImageDecoder  Analyse(data, file_name): the format and size of the image
//                 in a byte buffer, the type taken from the data's signature,
//                 else from the file name; nothing when the type is unknown
//                 or the image does not load.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chaffguard::image {

struct ImageFacts {
  std::string format;  // the library's format name
  unsigned bits_per_pixel = 0;
  unsigned width = 0;
  unsigned height = 0;
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual std::optional<ImageFacts> Analyse(std::string_view data,
                                            const std::string& file_name) const = 0;
};

}  // namespace chaffguard::image
