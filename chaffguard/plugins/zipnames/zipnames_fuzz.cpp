// libFuzzer target: arbitrary bytes as a ZIP attachment through the
// CGP_zipnames reading and answer formatting. The first byte picks the size
// of the answer buffer (the host's 8192 bytes, or a small one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zip_central.h"
#include "zipnames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t buffer = data[0] < 128 ? 8192 : data[0] - 120;
  const std::string_view archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto dir = chaffguard::zipnames::ReadZipDirectory(archive);
  std::size_t name_bytes = 0;
  for (const auto& e : dir.entries) name_bytes += e.name.size();
  if (name_bytes > archive.size() || dir.entries.size() > chaffguard::zipnames::kMaxZipEntries)
    std::abort();
  const auto items = chaffguard::zipnames::ZipNameItems(archive);
  if (items.empty()) std::abort();
  if (chaffguard::zipnames::FormatAnswer(items, buffer).size() > buffer) std::abort();
  return 0;
}
