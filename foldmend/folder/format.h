// Folder files: the master file (".VTM": a 128-byte folder header, then the
// messages back to back, each followed by one Ctrl+Z) and the index file
// (".VTI": an array of 118-byte IMESSAGE records, no header). Little-endian.
//
// Folder header fields written here: 56 u16 count of messages without flag
// 0x80; 58 u16 deleted count; 60 s32 deleted bytes; 80 u16, 82 u16 counters.
// Every other header byte is opaque and copied unchanged.
//
// IMESSAGE: 0 u32 flags | 4 u32 offset | 8 u16 sequence | 10 char[14] ID |
// 24 char[30] from | 54 char[36] subject | 90 char[16] date text |
// 106 s16 zone minutes | 108 s8 client value A | 109 u8 client value B |
// 110 s32 date key | 114 u32 length.
//
// Example: "Mon, 7 Mar 2011 09:05:00 +0100" gives the date text "7 Mar 11 9:05",
// zone minutes -60 and the date key 11349125.
//
// Also here: names derived from a master name, and the stated date's texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace foldmend {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kRecordSize = 118;
constexpr std::size_t kIdField = 14;
constexpr unsigned char kCtrlZ = 0x1A;

// Bits of an IMESSAGE flags word. Those set by the header parser name what
// sets them; the rest come only from a message's X-VTFLAGS header.
constexpr std::uint32_t kFlagFile = 0x00000001;            // X-FILE
constexpr std::uint32_t kFlagUuencoded = 0x00000002;       // X-VTUUE or a uuencode body
constexpr std::uint32_t kFlagEncrypted = 0x00000004;       // X-VTENC
constexpr std::uint32_t kFlagExpired = 0x00000010;         // EXPIRY-DATE in the past
constexpr std::uint32_t kFlagUnread = 0x00000080;          // counted at header offset 56 when clear
constexpr std::uint32_t kFlagAlternative = 0x00000100;     // multipart/alternative
constexpr std::uint32_t kFlagHtml = 0x00000200;            // text/html
constexpr std::uint32_t kFlagCirculate = 0x00000400;       // X-VT-CIRCULATE-TO
constexpr std::uint32_t kFlagForwarded = 0x00000800;       // message/rfc822
constexpr std::uint32_t kFlagConfirmReading = 0x00002000;  // a reading confirmation is asked for
constexpr std::uint32_t kFlagRtf = 0x00010000;             // text/rtf or an RTF body
constexpr std::uint32_t kFlagCopyToSelf = 0x00020000;      // X-CS: the from field holds To
constexpr std::uint32_t kFlagDeleted = 0x00040000;         // compaction drops the message
constexpr std::uint32_t kFlagMime = 0x00080000;            // MIME-VERSION
constexpr std::uint32_t kFlagPriority = 0x00400000;        // urgent; repair clears it
constexpr std::uint32_t kFlagBinHex = 0x00800000;          // X-BINHEX or a BinHex body
constexpr std::uint32_t kFlagInternet = 0x02000000;        // an address with "@", or trace headers
constexpr std::uint32_t kFlagKeepId = 0x04000000;          // fix IDs renames the other message
constexpr std::uint32_t kFlagEnclosure = 0x08000000;       // X-ENCLOSURE-INFO or an encoded body
constexpr std::uint32_t kFlagMultipart = 0x20000000;       // multipart/*
constexpr std::uint32_t kFlagEnriched = 0x40000000;        // text/enriched

// Field offsets of the folder header.
constexpr std::size_t kHeaderUnreadCount = 56;   // u16
constexpr std::size_t kHeaderDeletedCount = 58;  // u16
constexpr std::size_t kHeaderDeletedBytes = 60;  // s32
constexpr std::size_t kHeaderCounterA = 80;      // u16
constexpr std::size_t kHeaderCounterB = 82;      // u16

// Field offsets of an IMESSAGE record.
constexpr std::size_t kRecFlags = 0;      // u32
constexpr std::size_t kRecOffset = 4;     // u32
constexpr std::size_t kRecSequence = 8;   // u16
constexpr std::size_t kRecId = 10;        // char[14]
constexpr std::size_t kRecFrom = 24;      // char[30]
constexpr std::size_t kRecSubject = 54;   // char[36]
constexpr std::size_t kRecDateText = 90;  // char[16]
constexpr std::size_t kRecZone = 106;     // s16
constexpr std::size_t kRecClientA = 108;  // s8
constexpr std::size_t kRecClientB = 109;  // u8
constexpr std::size_t kRecDateKey = 110;  // s32
constexpr std::size_t kRecLength = 114;   // u32

inline std::uint16_t Get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct FolderHeader {
  std::array<unsigned char, kHeaderSize> b{};
  void SetUnreadCount(std::uint16_t n) { Put16(&b[kHeaderUnreadCount], n); }
  void ClearDeleted() {
    Put16(&b[kHeaderDeletedCount], 0);
    Put32(&b[kHeaderDeletedBytes], 0);
  }
  void ClearCounters() {
    Put16(&b[kHeaderCounterA], 0);
    Put16(&b[kHeaderCounterB], 0);
  }
};

struct Record {
  std::array<unsigned char, kRecordSize> b{};
  std::uint32_t Flags() const { return Get32(&b[kRecFlags]); }
  void SetFlags(std::uint32_t v) { Put32(&b[kRecFlags], v); }
  std::uint32_t Offset() const { return Get32(&b[kRecOffset]); }
  void SetOffset(std::uint32_t v) { Put32(&b[kRecOffset], v); }
  std::uint16_t Sequence() const { return Get16(&b[kRecSequence]); }
  void SetSequence(std::uint32_t v) { Put16(&b[kRecSequence], v); }
  // The ID text: bytes up to the first NUL, at most the 14 bytes of the field.
  std::string Id() const;
  void SetId(const std::string& id);  // at most 13 characters, zero-padded
  std::uint32_t Length() const { return Get32(&b[kRecLength]); }
  void SetLength(std::uint32_t v) { Put32(&b[kRecLength], v); }
};

// The date as stated in a message (Date or Sent header).
struct StatedDate {
  int year = 0;  // minus 1900
  int month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
  int zone = 0;  // units of 30 minutes to add to reach UTC
};

// "%d %s %d %d:%02d"; empty when year or month is 0.
std::string DateText(const StatedDate& d);
std::int16_t ZoneMinutes(const StatedDate& d);  // zone x 30, or 1 for 0
std::int32_t DateKey(const StatedDate& d);
extern const char* const kMonthNames[12];

// Names. The file-name part follows the last colon, backslash or slash.
bool IsSeparator(char c);
std::string DirPart(const std::string& path);  // up to and including the last separator
std::string NamePart(const std::string& path);
bool HasExtension(const std::string& path);  // a full stop in the name part
std::string ReplaceExtension(const std::string& path, const std::string& ext);
std::string WithMasterExtension(const std::string& path);  // ".VTM" appended when none
inline std::string IndexName(const std::string& m) { return ReplaceExtension(m, ".VTI"); }
inline std::string UidMapName(const std::string& m) { return ReplaceExtension(m, ".VNM"); }
inline std::string BackupName(const std::string& m) { return m + ".old"; }
// Where a compaction keeps an old folder file while the new one takes its
// name; a repair restores a master from here (or from the backup) when the
// master itself is missing.
inline std::string AsideName(const std::string& f) { return f + ".cmp"; }
// Directory and name joined with the system's separator unless the directory
// is empty or ends in a separator or a drive's colon (the common library's
// path rules).
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace foldmend
