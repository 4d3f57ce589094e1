// Tokens from ZIP file names: see zipnames.h.
#include "zipnames.h"

#include <algorithm>
#include <unordered_set>

#include "common/text_case.h"
#include "zip_central.h"

namespace chaffguard::zipnames {
namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The file's own name: after the last folder separator, lower case, control
// characters as "?".
std::string BaseName(const std::string& stored) {
  const auto slash = stored.find_last_of("/\\");
  std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
  for (char& c : name) c = IsControl(c) ? '?' : common::AsciiLowerChar(c);
  return name;
}

// Keeps each item once, in first-seen order: the set rejects duplicates and the vector keeps the
// order; Take moves the list out, so it is meant to be called once.
class Items {
 public:
  void Add(std::string item) {
    if (seen_.insert(item).second) list_.push_back(std::move(item));
  }
  std::vector<std::string> Take() { return std::move(list_); }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> list_;
};

void AddNameItems(const std::string& name, Items& items) {
  const auto dot = name.rfind('.');
  // No dot, or a dot only at position 0 as in ".profile", gives an empty extension, which is
  // reported as "zipext:-"; for "invoice.pdf.exe", ext is "exe".
  const std::string ext =
      dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
  // An extension longer than kMaxExtension yields no zipext item at all.
  if (ext.size() <= kMaxExtension) items.Add("zipext:" + (ext.empty() ? std::string("-") : ext));
  if (!ext.empty() && dot > 1) {
    const auto before = name.rfind('.', dot - 1);
    // For "invoice.pdf.exe", dot = 11 and before = 7, so two = "pdf.exe"; a name starting with the
    // earlier dot gives no zipext2 item.
    if (before != std::string::npos && before > 0) {
      const std::string two = name.substr(before + 1);
      // dot - before > 1 rejects an empty middle part such as "a..exe".
      if (two.size() <= 2 * kMaxExtension + 1 && dot - before > 1) items.Add("zipext2:" + two);
    }
  }
  // Cut to kMaxNameItem bytes, which can split a multi-byte UTF-8 character.
  items.Add("zipname:" + name.substr(0, kMaxNameItem));
}

bool NeedsQuotes(const std::string& item) {
  return item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
           // Space and every control byte lie at or below ' ', so one comparison covers them all.
           return c == ',' || c == '"' || static_cast<unsigned char>(c) <= ' ';
         });
}

}  // namespace

bool ZipHandles(std::string_view mime_type, std::string_view extension) {
  return mime_type == "APPLICATION/ZIP" || mime_type == "APPLICATION/X-ZIP" ||
         mime_type == "APPLICATION/X-ZIP-COMPRESSED" || common::SameTextAscii(extension, ".zip");
}

std::vector<std::string> ZipNameItems(std::string_view archive) {
  const ZipDirectory dir = ReadZipDirectory(archive);
  Items items;
  // With no end record, only "zipunreadable" is returned, with no file count.
  if (!dir.found) {
    items.Add("zipunreadable");
    return items.Take();
  }
  std::size_t files = 0;
  bool encrypted = false;
  for (const ZipEntry& e : dir.entries) {
    // Checked before the folder test, so an encrypted folder entry also counts.
    encrypted = encrypted || (e.flags & kFlagEncrypted) != 0;
    if (e.name.empty() || e.name.back() == '/' || e.name.back() == '\\') continue;  // a folder
    ++files;
    AddNameItems(BaseName(e.name), items);
  }
  items.Add("zipfiles:" +
            (files >= kManyFiles ? std::to_string(kManyFiles) + "+" : std::to_string(files)));
  if (encrypted) items.Add("zipencrypted");
  if (dir.zip64) items.Add("zip64");
  if (dir.damaged) items.Add("zipdamaged");
  return items.Take();
}

std::string FormatAnswer(const std::vector<std::string>& items, std::size_t size) {
  std::string out;
  for (const std::string& item : items) {
    std::string text;
    if (NeedsQuotes(item)) {
      text = "\"";
      for (char c : item) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += "\"";
    } else {
      text = item;
    }
    // The separating space is counted only for items after the first.
    const std::size_t needed = (out.empty() ? 0 : 1) + text.size();
    // out.size() never exceeds size, so the subtraction cannot wrap; the first item that does not
    // fit ends the answer, and later items are not tried.
    if (needed > size - out.size()) break;
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

}  // namespace chaffguard::zipnames
