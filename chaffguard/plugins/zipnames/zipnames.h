// CGP_zipnames: tokens from the names of the files inside a ZIP archive (an
// attachment), read from the archive's central directory only
// (zip_central.h). Archives that carry programs, double extensions
// ("invoice.pdf.exe") or passwords are classic signs of spam and malware.
//
//   ZipHandles(type, extension)  "APPLICATION/ZIP", "APPLICATION/X-ZIP",
//                          "APPLICATION/X-ZIP-COMPRESSED" or the extension
//                          ".zip" in any case
//   ZipNameItems(archive)  the distinct items, in the order first met:
//       "zipext:<ext>"     extension of each file, lower case ("-": none)
//       "zipext2:<a.b>"    the last two extensions of a name that has two
//       "zipname:<name>"   each file's name without its folders, lower case
//       "zipfiles:<n>"     the number of files (folders left out), "20+"
//                          from 20 on
//       "zipencrypted"     some file is encrypted
//       "zip64"            a ZIP64 archive
//       "zipdamaged"       the directory is damaged (the items read before
//                          the damage stay)
//       "zipunreadable"    no central directory found
//   Names are cut to kMaxNameItem bytes, extensions to kMaxExtension (longer
//   ones are left out); control characters become "?".
//   FormatAnswer(items, size)  the items as the host splits them: separated
//                          by spaces, an item holding a space, comma, quote
//                          or control character in double quotes (a quote
//                          doubled); only whole items, at most `size` bytes
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chaffguard::zipnames {

inline constexpr std::size_t kMaxNameItem = 64;
inline constexpr std::size_t kMaxExtension = 16;
inline constexpr std::size_t kManyFiles = 20;

bool ZipHandles(std::string_view mime_type, std::string_view extension);
std::vector<std::string> ZipNameItems(std::string_view archive);
std::string FormatAnswer(const std::vector<std::string>& items, std::size_t size);

}  // namespace chaffguard::zipnames
