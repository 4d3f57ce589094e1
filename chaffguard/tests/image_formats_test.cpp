// Image tokens of real PNG, JPEG, GIF, BMP and TIFF files of several pixel
// formats (chaffguard/image/testdata/make-fixtures): natively through the
// image library (FreeImage), on Windows without FreeImage.dll through the
// Windows Imaging Component; the same facts either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bayes/tokenizer_plugins.h"
#include "image/imagetokens.h"
#include "testutil.h"

namespace chaffguard {
namespace {

std::string ImageFixture(const std::string& name) {
  return testutil::ReadFile(
      (std::filesystem::path(TBayPlugins::HostDirectory()) / "image-fixtures" / name).string());
}

std::string Describe(const image::ImageFacts& f) {
  return f.format + " " + std::to_string(f.bits_per_pixel) + " " + std::to_string(f.width) + "x" +
         std::to_string(f.height);
}

TEST(ImageFormats, EachFormatGivesItsNameBitsPerPixelAndSize) {
  struct Case {
    const char* file;
    const char* facts;  // format, bits per pixel, width x height
  };
  const Case cases[] = {
      {"png-rgb.png", "PNG 24 7x5"},    {"png-gray.png", "PNG 8 4x3"},
      {"png-rgba.png", "PNG 32 5x2"},   {"png-palette.png", "PNG 8 6x6"},
      {"jpeg-rgb.jpg", "JPEG 24 9x4"},  {"jpeg-gray.jpg", "JPEG 8 6x6"},
      {"gif-2.gif", "GIF 1 3x2"},       {"gif-16.gif", "GIF 4 10x7"},
      {"gif-256.gif", "GIF 8 20x20"},   {"bmp-rgb.bmp", "BMP 24 8x3"},
      {"bmp-palette.bmp", "BMP 4 8x3"}, {"bmp-mono.bmp", "BMP 1 9x2"},
      {"tiff-rgb.tif", "TIFF 24 6x5"},  {"tiff-gray.tif", "TIFF 8 6x5"},
      {"tiff-mono.tif", "TIFF 1 11x3"},
  };
  const image::ImageDecoder* decoder = image::SystemImageDecoder();
#if defined(CG_NO_IMAGE_LIBRARY)
  // A build without an image library (32-bit Linux) analyses no image.
  EXPECT_EQ(decoder, nullptr);
  return;
#endif
  ASSERT_NE(decoder, nullptr);
  for (const auto& c : cases) {
    const std::string data = ImageFixture(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    // A misleading name: the type comes from the data.
    const auto facts = decoder->Analyse(data, "picture.txt");
    ASSERT_TRUE(facts) << c.file;
    EXPECT_EQ(Describe(*facts), c.facts) << c.file;
  }
}

}  // namespace
}  // namespace chaffguard
