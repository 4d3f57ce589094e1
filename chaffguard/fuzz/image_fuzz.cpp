// libFuzzer target over the image tokens of a binary attachment, through the
// system image library (loaded at run time; the target stops at once when it
// is missing, so that a run never passes without reaching it).
//
// The attachment's file name (used for the type when the signature is not
// known) is taken from a small table by the input's size.
//
// Checks: the tokens of an attachment are none or exactly four: "it*" + the
// format name, "ib*", "iw*" and "ih*" + decimal numbers, equal to the
// decoder's facts; analysing the same bytes twice gives the same facts, the
// stack below the target's frame (where the library's loaders will have
// theirs) filled first with zeros, then with the input's last byte, so that
// memory the library reads without having filled it shows at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "image/imagetokens.h"
#include "mime/mwQuickAndDirtyHashStrings.h"
#include "platform/freeimage_library.h"

using namespace chaffguard;

namespace {

// Fills a stretch of the stack below the caller's frame with `value`.
__attribute__((noinline)) void FillStackBelow(unsigned char value) {
  volatile unsigned char stack[64 * 1024];
  for (std::size_t i = 0; i < sizeof stack; ++i) stack[i] = value;
}

const char* const kNames[] = {"",      "picture.ico", "scan.tga", "photo.JPG", "noextension",
                              "a.pcx", "b.ppm",       "c.xbm"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const image::ImageDecoder* decoder = [] {
    if (image::SystemFreeImage() == nullptr) {
      std::fprintf(stderr, "the image library is not installed\n");
      std::abort();
    }
    return image::SystemImageDecoder();
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string name = kNames[size % (sizeof kNames / sizeof kNames[0])];

  FillStackBelow(0);
  const auto facts = decoder->Analyse(bytes, name);
  FillStackBelow(size > 0 ? data[size - 1] : 0);
  const auto again = decoder->Analyse(bytes, name);
  FUZZ_CHECK(facts.has_value() == again.has_value());
  mime::TmwQuickAndDirtyHashStrings tokens;
  image::AddImageTokensOf(decoder, bytes, name, tokens);
  if (!facts) {
    FUZZ_CHECK(tokens.Count() == 0);
    return 0;
  }
  FUZZ_CHECK(facts->format == again->format && facts->bits_per_pixel == again->bits_per_pixel &&
             facts->width == again->width && facts->height == again->height);
  FUZZ_CHECK(tokens.Count() == 4);
  FUZZ_CHECK(tokens.IndexOf("it*" + facts->format) >= 0);
  FUZZ_CHECK(tokens.IndexOf("ib*" + std::to_string(facts->bits_per_pixel)) >= 0);
  FUZZ_CHECK(tokens.IndexOf("iw*" + std::to_string(facts->width)) >= 0);
  FUZZ_CHECK(tokens.IndexOf("ih*" + std::to_string(facts->height)) >= 0);
  for (int i = 0; i < tokens.Count(); ++i) {
    const std::string& key = tokens[i].key;
    FUZZ_CHECK(key.size() >= 3 && key[2] == '*');
    if (key.rfind("it*", 0) == 0) continue;
    FUZZ_CHECK(key.size() > 3);
    for (std::size_t j = 3; j < key.size(); ++j) FUZZ_CHECK(key[j] >= '0' && key[j] <= '9');
  }
  return 0;
}
