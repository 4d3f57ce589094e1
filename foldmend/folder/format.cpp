/*
 * Implements the record ID accessors, the three encodings of a stated date and the folder name
 * helpers, with path splitting and joining left to the common path rules.
 */
#include "folder/format.h"

#include <cstdio>

#include "common/path_rules.h"

namespace foldmend {

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Record::Id() const {
  std::size_t n = 0;
  while (n < kIdField && b[kRecId + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(&b[kRecId]), n);
}

void Record::SetId(const std::string& id) {
  std::memset(&b[kRecId], 0, kIdField);
  // At most 13 bytes are copied, so the last byte of the field stays NUL.
  std::memcpy(&b[kRecId], id.data(), id.size() < 13 ? id.size() : 13);
}

std::string DateText(const StatedDate& d) {
  if (d.year == 0 || d.month == 0) return {};
  if (d.month < 1 || d.month > 12) return {};
  char buf[64];
  // Year 111, month 3, day 7, 9:05 gives "7 Mar 11 9:05"; longer texts are cut to 15 characters.
  std::snprintf(buf, sizeof buf, "%d %s %d %d:%02d", d.day, kMonthNames[d.month - 1], d.year % 100,
                d.hour, d.minute);
  return std::string(buf).substr(0, 15);
}

std::int16_t ZoneMinutes(const StatedDate& d) {
  int z = d.zone * 30;
  // A zone of 0 is stored as 1; zone -2 gives -60.
  return static_cast<std::int16_t>(z == 0 ? 1 : z);
}

std::int32_t DateKey(const StatedDate& d) {
  // Minutes from 1990 with 31-day months and 372-day years (44640 = 31 x 1440, 535680 = 12 x
  // 44640). Year 111, month 3, day 7, 9:05, zone -2: 21 x 535680 + 2 x 44640 + 7 x 1440 + 545 - 60
  // = 11349125.
  long long k = static_cast<long long>(d.year - 90) * 535680 +
                static_cast<long long>(d.month - 1) * 44640 + static_cast<long long>(d.day) * 1440 +
                d.hour * 60 + d.minute + d.zone * 30;
  return static_cast<std::int32_t>(k);
}

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string DirPart(const std::string& p) { return common::DirectoryPart(p); }
std::string NamePart(const std::string& p) { return common::FileNamePart(p); }

static std::size_t NameStart(const std::string& p) { return p.size() - NamePart(p).size(); }

bool HasExtension(const std::string& p) { return p.find('.', NameStart(p)) != std::string::npos; }

std::string ReplaceExtension(const std::string& p, const std::string& ext) {
  std::size_t dot = p.rfind('.');
  // A full stop in the directory part does not count, so "a.b\F" gets ext appended.
  if (dot == std::string::npos || dot < NameStart(p)) return p + ext;
  return p.substr(0, dot) + ext;
}

std::string WithMasterExtension(const std::string& p) { return HasExtension(p) ? p : p + ".VTM"; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  return common::JoinPathAfterDrive(dir, name);
}

}  // namespace foldmend
