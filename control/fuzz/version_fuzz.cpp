// libFuzzer target over the panel's read-me version parser: any bytes as the
// first line of readme_en.txt, and as the whole file.
//
// Checks: the version is "???" or a lower-case run without blanks or control
// bytes found in the line after "version"/"portable" (plus " Portable" for
// the second form); reading the file gives the parse of its first line (up to
// the first CR or LF), with "???" replaced by the fallback version.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "panel/distribution.h"
#include "scratch_dir.h"

namespace {

const std::string& ReadmeFile() {
  static const std::string path =
      ostrel_fuzz::ScratchDir::Get("control-version-fuzz") + "/readme_en.txt";
  return path;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view first_line = input.substr(0, input.find_first_of("\r\n"));

  const std::string version = control::ParseDistributionVersion(first_line);
  if (version != control::kUnknownVersion) {
    std::string_view number = version;
    const std::string_view portable = " Portable";
    const bool is_portable = number.ends_with(portable);
    if (is_portable) number.remove_suffix(portable.size());
    FUZZ_CHECK(!number.empty());
    for (char c : number) {
      const auto u = static_cast<unsigned char>(c);
      FUZZ_CHECK(u > ' ' && u != 0x7f && !(c >= 'A' && c <= 'Z'));
    }
    const std::string lower = Lower(first_line);
    const std::string word = is_portable ? "portable" : "version";
    FUZZ_CHECK(lower.find(word) != std::string::npos);
    FUZZ_CHECK(lower.find(number) != std::string::npos);
  }

  if (first_line.size() < control::kReadmeLineLimit) {
    const std::string& path = ReadmeFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    const std::string read = control::ReadDistributionVersion(path);
    FUZZ_CHECK(read == (version == control::kUnknownVersion ? std::string(control::kFallbackVersion)
                                                            : version));
  }
  return 0;
}
