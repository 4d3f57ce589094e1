// No fallback image decoder outside Windows: see fallback_decoder.h.
#include "platform/fallback_decoder.h"

namespace chaffguard::image {

std::unique_ptr<const ImageDecoder> MakeFallbackDecoder() { return nullptr; }

}  // namespace chaffguard::image
