// ZIP central directory reader: see zip_central.h.
#include "zip_central.h"

#include <optional>

namespace chaffguard::zipnames {
namespace {

// Little-endian reads at `at`; the callers check that the bytes are there.
std::uint64_t Le(std::string_view b, std::size_t at, int bytes) {
  // Bytes are folded from the highest index down, so the byte at `at` lands in the low bits; bytes
  // 0x50 0x4b 0x05 0x06 with bytes = 4 give 0x06054b50.
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(Le(b, at, 2));
}
std::uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(Le(b, at, 4));
}
std::uint64_t Le64(std::string_view b, std::size_t at) { return Le(b, at, 8); }

// True when [at, at + size) lies inside the first `limit` bytes.
bool Fits(std::uint64_t at, std::uint64_t size, std::uint64_t limit) {
  // `at <= limit` is checked first so that `limit - at` cannot wrap, and `at + size` is never
  // formed; at = 10, size = 5, limit = 15 fits, size = 6 does not.
  return at <= limit && size <= limit - at;
}

// Where the central directory lies and how many entries it claims; filled from the end record,
// then overwritten from the ZIP64 end record when one is read.
struct DirectoryPlace {
  std::uint64_t offset = 0, size = 0, entries = 0;
  std::uint64_t end = 0;  // where the end records start
  bool several_disks = false;
};

std::optional<std::size_t> FindEndRecord(std::string_view b) {
  if (b.size() < kEndOfDirectorySize) return std::nullopt;
  const std::size_t last = b.size() - kEndOfDirectorySize;
  // The window covers a trailing comment of up to kMaxZipComment bytes; for a 100-byte buffer,
  // last = 78 and first = 0.
  const std::size_t first = last > kMaxZipComment ? last - kMaxZipComment : 0;
  // Scans from `last` down to `first` inclusive; `at-- > first` compares before decrementing, so
  // the unsigned index never wraps below zero.
  for (std::size_t at = last + 1; at-- > first;) {
    if (Le32(b, at) != kEndOfDirectorySignature) continue;
    const std::uint16_t comment = Le16(b, at + 20);
    // A signature counts only if the comment length stored 20 bytes in fits the buffer, so a match
    // whose stated comment overruns the end is passed over in favour of an earlier one.
    if (Fits(at + kEndOfDirectorySize, comment, b.size())) return at;
  }
  return std::nullopt;
}

// Fills `place` from the ZIP64 end record the locator before `end` names.
bool ReadZip64End(std::string_view b, std::uint64_t end, DirectoryPlace& place) {
  if (end < kZip64LocatorSize) return false;
  const std::uint64_t locator = end - kZip64LocatorSize;
  if (Le32(b, locator) != kZip64LocatorSignature) return false;
  const std::uint64_t record = Le64(b, locator + 8);
  // A nonzero disk number or a disk count above one marks the archive as multi-disk without
  // stopping the read; the caller refuses it afterwards.
  if (Le32(b, locator + 4) != 0 || Le32(b, locator + 16) > 1) place.several_disks = true;
  // The ZIP64 end record must lie wholly before its locator.
  if (!Fits(record, kZip64EndSize, locator) || Le32(b, record) != kZip64EndSignature) return false;
  if (Le32(b, record + 16) != 0 || Le32(b, record + 20) != 0) place.several_disks = true;
  place.entries = Le64(b, record + 32);
  place.size = Le64(b, record + 40);
  place.offset = Le64(b, record + 48);
  place.end = record;
  return true;
}

}  // namespace

ZipDirectory ReadZipDirectory(std::string_view b) {
  ZipDirectory dir;
  const auto end = FindEndRecord(b);
  if (!end) return dir;
  dir.found = true;
  DirectoryPlace place;
  place.end = *end;
  // Nonzero disk numbers in the end record mean the archive spans several disks.
  place.several_disks = Le16(b, *end + 4) != 0 || Le16(b, *end + 6) != 0;
  place.entries = Le16(b, *end + 10);
  place.size = Le32(b, *end + 12);
  place.offset = Le32(b, *end + 16);
  // A field at its 16- or 32-bit maximum means the real values are in the ZIP64 end record;
  // without a readable one the archive is damaged.
  if (place.entries == 0xFFFF || place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF) {
    dir.zip64 = ReadZip64End(b, *end, place);
    if (!dir.zip64) {
      dir.damaged = true;
      return dir;
    }
  }
  // The directory must fit before place.end, which is the ZIP64 end record when one was read, and
  // this also keeps the fallback subtraction below from wrapping.
  if (place.several_disks || !Fits(0, place.size, place.end)) {
    dir.damaged = true;
    return dir;
  }
  // Where the directory is: at its offset, else right before the end records.
  std::uint64_t start = place.offset;
  // An empty directory needs no signature; otherwise an entry signature must be found at `at`.
  const auto starts_there = [&](std::uint64_t at) {
    return Fits(at, place.size, place.end) &&
           (place.size == 0 || (Fits(at, 4, place.end) && Le32(b, at) == kDirectoryEntrySignature));
  };
  if (!starts_there(start)) {
    // Fallback for archives with bytes in front and unadjusted offsets; with place.end = 1000 and
    // place.size = 200, the directory is tried at 800.
    start = place.end - place.size;
    if (!starts_there(start)) {
      dir.damaged = true;
      return dir;
    }
  }
  const std::uint64_t stop = start + place.size;
  std::uint64_t at = start;
  // Stops at the claimed count; breaking out on damage keeps the entries already read.
  while (dir.entries.size() < place.entries) {
    if (dir.entries.size() == kMaxZipEntries) {
      dir.truncated = true;
      break;
    }
    // Each entry must end before `stop`, the end of the directory, not merely before the end of
    // the buffer.
    if (!Fits(at, kDirectoryEntrySize, stop) || Le32(b, at) != kDirectoryEntrySignature) {
      dir.damaged = true;
      break;
    }
    const std::uint64_t name_length = Le16(b, at + 28);
    // Name, extra-field and comment lengths follow the 46-byte fixed part; three 16-bit values
    // cannot overflow the 64-bit sum.
    const std::uint64_t rest = name_length + Le16(b, at + 30) + Le16(b, at + 32);
    if (!Fits(at + kDirectoryEntrySize, rest, stop)) {
      dir.damaged = true;
      break;
    }
    ZipEntry e;
    e.flags = Le16(b, at + 8);
    e.name.assign(b.substr(at + kDirectoryEntrySize, name_length));
    dir.entries.push_back(std::move(e));
    at += kDirectoryEntrySize + rest;
  }
  return dir;
}

}  // namespace chaffguard::zipnames
