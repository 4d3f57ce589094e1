// The names in a ZIP archive's central directory, read from a byte buffer
// with every offset and length checked against it; nothing outside the
// central directory and its end records is read (no local headers, no data).
//
//   ReadZipDirectory(archive)  the listing: `found` false when no end of
//                              central directory record is found (not a ZIP
//                              archive, or cut before its end)
//
// The end record is searched backwards over the last 22 + 65535 bytes (its
// size plus the longest comment); the last one whose comment fits the buffer
// is taken. ZIP64 archives (a count, size or offset of the end record at its
// maximum) are read through the ZIP64 end record its locator points to.
// Archives spread over several disks are refused (`damaged`). A central
// directory that is not at the offset it names but right before the end
// records (an archive with a program in front, offsets not adjusted) is read
// from there. Reading stops at the first entry that does not fit or lacks its
// signature (`damaged`), after kMaxZipEntries entries (`truncated`), or at the
// count the end record gives (fewer entries than that: `damaged`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chaffguard::zipnames {

inline constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;  // "PK\5\6"
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;        // "PK\6\6"
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;    // "PK\6\7"
inline constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;  // "PK\1\2"
inline constexpr std::size_t kEndOfDirectorySize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kDirectoryEntrySize = 46;
inline constexpr std::size_t kMaxZipComment = 65535;
inline constexpr std::size_t kMaxZipEntries = 65535;
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;

struct ZipEntry {
  std::string name;  // as stored (code page 437 or UTF-8)
  std::uint16_t flags = 0;
};

struct ZipDirectory {
  bool found = false;      // an end of central directory record was found
  bool zip64 = false;      // read through the ZIP64 end record
  bool damaged = false;    // something did not fit or was missing
  bool truncated = false;  // more than kMaxZipEntries entries
  std::vector<ZipEntry> entries;
};

ZipDirectory ReadZipDirectory(std::string_view archive);

}  // namespace chaffguard::zipnames
