// CGP_zipnames: the tokenizer plug-in library over zipnames.h (the exports of
// cgp_plugin.h). Written as an example for plug-in writers too: it keeps no
// state, copies into the buffers only what fits, and never throws across the
// library's boundary.
#include <algorithm>
#include <cstring>
#include <string>

#include "cgp_plugin.h"
#include "zipnames.h"

namespace {

std::int32_t Put(const std::string& text, char* buffer, std::int32_t size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size));
  std::memcpy(buffer, text.data(), n);
  return static_cast<std::int32_t>(n);
}

}  // namespace

CGP_EXPORT std::int32_t CGP_CALL CGP_Info(char* buffer, std::int32_t size) {
  return Put("CGP_zipnames: tokens from the names of the files in ZIP attachments", buffer, size);
}

CGP_EXPORT std::int32_t CGP_CALL CGP_Handled(const char* mime_type, const char* extension) {
  if (mime_type == nullptr || extension == nullptr) return 0;
  return chaffguard::zipnames::ZipHandles(mime_type, extension) ? 1 : 0;
}

CGP_EXPORT std::int32_t CGP_CALL CGP_Tokenize(const char* data, std::int32_t count, char* buffer,
                                              std::int32_t size) {
  if (data == nullptr || count < 0 || buffer == nullptr || size <= 0) return 0;
  try {
    const auto items =
        chaffguard::zipnames::ZipNameItems(std::string_view(data, static_cast<std::size_t>(count)));
    return Put(chaffguard::zipnames::FormatAnswer(items, static_cast<std::size_t>(size)), buffer,
               size);
  } catch (...) {  // out of memory: no tokens
    return 0;
  }
}
