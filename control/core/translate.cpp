/*
 * Keeps one process-wide message catalogue and answers lookups from it. UseLanguage clears the
 * catalogue and reads the language's .mo file. It installs the result only when ParseMoCatalogue
 * accepts every entry; SetCatalogue installs a ready map directly. MoReader does the
 * bounds-checked reads and fixes the file's byte order once, from the magic number.
 */
#include "core/translate.h"

#include <cstdint>
#include <optional>

#include "platform/fileio.h"

namespace control {

namespace {

// A function-local static, built on first use, so every lookup shares one valid map.
std::map<std::string, std::string, std::less<>>& Active() {
  static std::map<std::string, std::string, std::less<>> catalogue;
  return catalogue;
}

// .mo layout: offset 0 magic 0x950412de (in the file's byte order), 4 revision,
// 8 number of strings N, 12 offset of the id table, 16 offset of the text
// table; each table has N entries of (length, offset), strings NUL-ended.
class MoReader {
 public:
  explicit MoReader(std::string_view b) : b_(b) {}
  // Must run before U32. The magic is read little-endian, and finding it byte-reversed means a
  // big-endian file whose words must be swapped.
  bool Init() {
    auto m = Raw(0);
    if (!m) return false;
    if (*m == 0x950412deu)
      swap_ = false;
    else if (*m == 0xde120495u)
      swap_ = true;
    else
      return false;
    return true;
  }
  std::optional<std::uint32_t> U32(std::size_t off) const {
    auto v = Raw(off);
    if (!v || !swap_) return v;
    std::uint32_t x = *v;
    return (x >> 24) | ((x >> 8) & 0xff00u) | ((x << 8) & 0xff0000u) | (x << 24);
  }
  std::optional<std::string_view> String(std::size_t table, std::uint32_t i) const {
    // Entry i sits at table + 8*i (length) and table + 8*i + 4 (offset); for i = 2 that is
    // table+16 and table+20.
    auto len = U32(table + std::size_t{i} * 8);
    auto off = U32(table + std::size_t{i} * 8 + 4);
    if (!len || !off) return std::nullopt;
    // Testing the offset first keeps size - offset from wrapping, so no length can reach past the
    // buffer.
    if (*off > b_.size() || *len > b_.size() - *off) return std::nullopt;
    return b_.substr(*off, *len);
  }

 private:
  std::optional<std::uint32_t> Raw(std::size_t off) const {
    if (off > b_.size() || b_.size() - off < 4) return std::nullopt;
    auto u = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(b_[off + k]));
    };
    return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
  }
  std::string_view b_;
  bool swap_ = false;
};

// Keeps only the text before the first NUL, so a plural entry keeps just its first form.
std::string_view FirstPart(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace

bool ParseMoCatalogue(std::string_view bytes,
                      std::map<std::string, std::string, std::less<>>& out) {
  MoReader r(bytes);
  if (!r.Init()) return false;
  auto n = r.U32(8), ids = r.U32(12), texts = r.U32(16);
  if (!n || !ids || !texts) return false;
  // Each entry needs eight bytes, so a larger count cannot fit and is rejected before the loop.
  if (*n > bytes.size() / 8) return false;
  std::map<std::string, std::string, std::less<>> result;
  for (std::uint32_t i = 0; i < *n; ++i) {
    auto id = r.String(*ids, i);
    auto text = r.String(*texts, i);
    // One bad entry fails the whole parse and out is left as it was; of duplicate ids, the first
    // wins.
    if (!id || !text) return false;
    std::string_view key = FirstPart(*id);
    if (key.empty()) continue;  // the catalogue header
    result.emplace(std::string(key), std::string(FirstPart(*text)));
  }
  out = std::move(result);
  return true;
}

void SetCatalogue(std::map<std::string, std::string, std::less<>> catalogue) {
  Active() = std::move(catalogue);
}

bool UseLanguage(const std::string& locale_dir, const std::string& lang) {
  // Cleared first, so any failure below leaves lookups returning the ids themselves.
  Active().clear();
  // A name containing a slash, backslash or dot is refused, so the name adds exactly one folder
  // level under locale_dir.
  if (lang.empty() || lang.find_first_of("/\\.") != std::string::npos) return false;
  std::string sep =
      (!locale_dir.empty() && (locale_dir.back() == '/' || locale_dir.back() == '\\')) ? "" : "/";
  std::string path = locale_dir + sep + lang + "/LC_MESSAGES/" + kTextDomain + ".mo";
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::string bytes;
  char buf[65536];
  std::size_t got;
  // The size is tested after each read, so reading stops once 64 MiB are held, at most one buffer
  // beyond that.
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (64u << 20))
    bytes.append(buf, got);
  std::fclose(f);
  std::map<std::string, std::string, std::less<>> cat;
  if (!ParseMoCatalogue(bytes, cat)) return false;
  Active() = std::move(cat);
  return true;
}

std::string _(std::string_view id) {
  const auto& cat = Active();
  if (!cat.empty()) {
    auto it = cat.find(id);
    // An empty translation counts as missing, and the id comes back.
    if (it != cat.end() && !it->second.empty()) return it->second;
  }
  return std::string(id);
}

}  // namespace control
