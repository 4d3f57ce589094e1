#include "saveutil.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "cgtext.h"
#include "wholefile.h"

namespace chaffguard {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kAttempts = 10;
// The name changes every 4 ms; this bounds the wait for a free one.
constexpr int kMaxNameTries = 2000;
}  // namespace

std::string UniqueName(const LocalDateTime& t) {
  uint64_t product = static_cast<uint64_t>(t.year % 100) * static_cast<uint64_t>(t.month) *
                     static_cast<uint64_t>(t.day) * static_cast<uint64_t>(t.hour) *
                     static_cast<uint64_t>(t.minute) * static_cast<uint64_t>(t.second);
  uint64_t bits = ((product & 0xFFFFFFFFu) << 8) | static_cast<uint64_t>((t.ms / 4) & 0xFF);
  std::string name(8, ' ');
  for (int i = 7; i >= 0; --i) {
    name[static_cast<size_t>(i)] = kAlphabet[bits & 31];
    bits >>= 5;
  }
  return name;
}

std::string StoreCorrectionRequest(const std::string& dir, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string data;
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string path;
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      path = JoinPath(dir, UniqueName(Now()) + ".CNM");
      if (!std::filesystem::exists(path, ec)) break;
    }
    const NewFile written = WriteNewFile(path, data);
    if (written == NewFile::kWritten) return path;
    if (written == NewFile::kFailed) std::filesystem::remove(path, ec);  // no partial request stays behind
  }
  return std::string();
}

}  // namespace chaffguard
