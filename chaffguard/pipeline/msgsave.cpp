// Replacing a message file safely: see msgsave.h.
#include "pipeline/msgsave.h"

#include <stdexcept>

#include "platform/wholefile.h"

namespace chaffguard {

void ReplaceFileLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  if (!OverwriteFile(path, text)) throw std::runtime_error("Cannot write " + path);
}

}  // namespace chaffguard
