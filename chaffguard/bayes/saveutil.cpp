/*
 * Builds eight-character file names from the local time and stores correction requests under them.
 * UniqueNameValue packs the time into a 40-bit value and EncodeUniqueName spells that value five
 * bits per character. StoreCorrectionRequest tries names upward from the current time's value
 * until WriteNewFile creates a file or the loop's limits run out.
 */
#include "bayes/saveutil.h"

#include <cstdint>
#include <filesystem>

#include "platform/wholefile.h"
#include "text/cgtext.h"

namespace chaffguard {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kNameChars = 8;
constexpr int kBitsPerChar = 5;
constexpr uint64_t kNameSpace = uint64_t{1} << (kNameChars * kBitsPerChar);
constexpr int kAttempts = 10;
// Names found taken before the store gives up: far more than a mailbox holds.
constexpr uint64_t kMaxTakenNames = uint64_t{1} << 20;
}  // namespace

uint64_t UniqueNameValue(const LocalDateTime& t) {
  const uint64_t product = static_cast<uint64_t>(t.year % 100) * static_cast<uint64_t>(t.month) *
                           static_cast<uint64_t>(t.day) * static_cast<uint64_t>(t.hour) *
                           static_cast<uint64_t>(t.minute) * static_cast<uint64_t>(t.second);
  // The product's low 32 bits fill bits 8 to 39, and ms div 4 (0 to 249 for 0 to 999 ms) fills
  // bits 0 to 7, so every value stays below kNameSpace.
  return ((product & 0xFFFFFFFFu) << 8) | static_cast<uint64_t>((t.ms / 4) & 0xFF);
}

std::string EncodeUniqueName(uint64_t value) {
  std::string name(kNameChars, ' ');
  for (int i = kNameChars - 1; i >= 0; --i) {
    name[static_cast<size_t>(i)] = kAlphabet[value & 31];
    value >>= kBitsPerChar;
  }
  return name;
}

std::string UniqueName(const LocalDateTime& t) { return EncodeUniqueName(UniqueNameValue(t)); }

std::string StoreCorrectionRequest(const std::string& dir, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string data;
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  uint64_t value = UniqueNameValue(Now());
  uint64_t taken = 0;
  // Failed writes and taken names are counted apart: only failures use up the ten attempts, while
  // names already taken are skipped up to kMaxTakenNames.
  for (int attempt = 0; attempt < kAttempts && taken < kMaxTakenNames;) {
    const std::string path = JoinPath(dir, EncodeUniqueName(value) + ".CNM");
    const NewFile written = WriteNewFile(path, data);
    if (written == NewFile::kWritten) return path;
    if (written == NewFile::kFailed) {
      ++attempt;
    } else {
      ++taken;
    }
    value = (value + 1) % kNameSpace;  // the next name of the same space
  }
  return std::string();
}

}  // namespace chaffguard
