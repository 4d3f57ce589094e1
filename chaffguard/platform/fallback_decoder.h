// The image decoder used when the image library (freeimage_library.h) is
// missing: on Windows the Windows Imaging Component, which every Windows
// has (fallback_decoder_win32.cpp); none on other systems.
//
//   MakeFallbackDecoder()  the decoder, or nullptr where there is none
//
// The WIC decoder gives the facts FreeImage gives for PNG, JPEG, GIF, BMP and
// TIFF images: the format names "PNG", "JPEG", "GIF", "BMP", "TIFF"; bits
// per pixel of the first frame's pixel format, for GIF that of
// its palette (1 up to 2 colours, 4 up to 16, else 8) as FreeImage counts
// them; width and height. Only the headers are read, never the pixels. The
// type is taken from the data's signature only (no file name fallback:
// these formats all have one); other formats WIC knows (icons among them)
// give no facts.
#pragma once

#include <memory>

#include "platform/image_decoder.h"

namespace chaffguard::image {

std::unique_ptr<const ImageDecoder> MakeFallbackDecoder();

}  // namespace chaffguard::image
