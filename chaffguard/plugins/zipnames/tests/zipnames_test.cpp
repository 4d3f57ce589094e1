// CGP_zipnames: real archives made by Info-ZIP's zip (testdata/make-fixtures),
// the same archives damaged byte by byte, crafted directories, the answer's
// format, and the shipped library loaded as a tokenizer plug-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bayes/BayPre.h"
#include "text/mystrlist.h"
#include "bayes/tokenizer_plugins.h"
#include "mime/transfer_codecs.h"
#include "zip_central.h"
#include "zipnames.h"

namespace chaffguard::zipnames {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

fs::path BinDir() { return fs::path(TBayPlugins::HostDirectory()); }

// Reads the fixture's bytes whole; a missing file gives an empty string rather than an error, so
// callers check the size before trusting the result.
std::string Fixture(const std::string& name) {
  std::ifstream in(BinDir() / "zip-fixtures" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stores `v` little-endian over bytes already present at `at` and `at + 1`: 0x1234 puts 0x34 and
// then 0x12.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Grows the string first so that Put16 only overwrites the new tail.
void Append16(std::string& b, std::uint16_t v) {
  b.append(2, '\0');
  Put16(b, b.size() - 2, v);
}
void Append32(std::string& b, std::uint32_t v) {
  b.append(4, '\0');
  Put32(b, b.size() - 4, v);
}

// Writes the low 32 bits and then the high ones, which is the ZIP's little-endian 64-bit order.
void Append64(std::string& b, std::uint64_t v) {
  Append32(b, static_cast<std::uint32_t>(v));
  Append32(b, static_cast<std::uint32_t>(v >> 32));
}

// A central directory of `names` (no file data: the reader never looks at it)
// and its end records; ZIP64 ones for more than 65534 entries.
std::string CraftedZip(const V& names, std::uint16_t flags = 0) {
  // Each entry is a 46-byte fixed header followed by the name, so the name length sits 28 bytes
  // after the signature (4 signature + 4 versions + 2 flags + 18).
  std::string z;
  for (const auto& n : names) {
    Append32(z, kDirectoryEntrySignature);
    z.append(4, '\0');  // versions
    Append16(z, flags);
    z.append(18, '\0');  // method, time, date, crc, sizes
    Append16(z, static_cast<std::uint16_t>(n.size()));
    z.append(16, '\0');  // extra and comment lengths, disk, attributes, offset
    z += n;
  }
  // The directory starts at offset 0, so its size is also the offset where the end records begin.
  const auto size = static_cast<std::uint32_t>(z.size());
  // 0xFFFF does not fit as a plain count because the end record uses that value to send the reader
  // to the ZIP64 record.
  const bool zip64 = names.size() >= 0xFFFF;
  if (zip64) {
    const std::uint64_t record = z.size();
    Append32(z, kZip64EndSignature);
    // The record's size field leaves out its own signature and the size field itself, which are 4
    // + 8 bytes.
    Append64(z, kZip64EndSize - 12);
    z.append(12, '\0');  // versions, disks
    Append64(z, names.size());
    Append64(z, names.size());
    Append64(z, size);
    Append64(z, 0);
    // The locator holds the disk of the ZIP64 record (0), that record's offset and a total of one
    // disk.
    Append32(z, kZip64LocatorSignature);
    Append32(z, 0);
    Append64(z, record);
    Append32(z, 1);
  }
  const auto count = static_cast<std::uint16_t>(zip64 ? 0xFFFF : names.size());
  // The end record is laid out as signature, disk (+4), disk of the directory, entries on this
  // disk, total entries (+10), size (+12), offset (+16) and comment length (+20); the damage cases
  // patch fields by these offsets.
  Append32(z, kEndOfDirectorySignature);
  z.append(4, '\0');
  Append16(z, count);
  Append16(z, count);
  Append32(z, size);
  // 0xFFFFFFFF as the offset marks that the real value is in the ZIP64 record.
  Append32(z, zip64 ? 0xFFFFFFFF : 0);
  Append16(z, 0);
  return z;
}

// Per file: the extension, the double extension where one exists, then the lowercased name; the
// file count comes last.
const V kPlainItems = {"zipext:exe",        "zipext2:pdf.exe",    "zipname:invoice 2026.pdf.exe",
                       "zipext:txt",        "zipname:readme.txt", "zipext:jpg",
                       "zipname:photo.jpg", "zipfiles:3"};

// Takes `items` by value, so the shared lists stay unchanged.
V With(V items, const V& more) {
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

TEST(ZipNames, RealArchivesGiveTheNamesAndExtensionsOfTheirFiles) {
  struct Case {
    const char* file;
    V items;
  };
  const V readme = {"zipext:txt", "zipname:readme.txt", "zipfiles:1"};
  const Case cases[] = {
      {"plain.zip", kPlainItems},
      {"zip64.zip", With(kPlainItems, {"zip64"})},
      {"encrypted.zip", With(readme, {"zipencrypted"})},
      {"comment.zip", readme},   // a comment holding an end record signature
      {"sfx.zip", kPlainItems},  // a program in front, offsets not adjusted
  };
  for (const auto& c : cases) {
    const std::string archive = Fixture(c.file);
    // A missing fixture would read as empty and be reported as unreadable, which hides the real
    // cause; this stops the case first.
    ASSERT_GT(archive.size(), 100u) << c.file;
    EXPECT_EQ(ZipNameItems(archive), c.items) << c.file;
  }
}

// The offset of plain.zip's end record and of its directory's entries.
struct Layout {
  std::size_t end = 0;
  std::vector<std::size_t> entries;
};
// rfind takes the last end signature, and the loop collects every directory signature; this
// assumes file data never holds one, which the entry count assertion checks.
Layout LayoutOf(const std::string& z) {
  Layout l;
  l.end = z.rfind("PK\x05\x06");
  for (auto at = z.find("PK\x01\x02"); at != std::string::npos; at = z.find("PK\x01\x02", at + 1))
    l.entries.push_back(at);
  return l;
}

TEST(ZipNames, DamagedArchivesKeepWhatWasReadAndNameTheDamage) {
  const std::string plain = Fixture("plain.zip");
  const Layout l = LayoutOf(plain);
  ASSERT_EQ(l.entries.size(), 4u);
  const V first = {"zipext:exe", "zipext2:pdf.exe", "zipname:invoice 2026.pdf.exe"};
  struct Case {
    const char* what;
    std::string archive;
    V items;
  };
  // Each case patches a fresh copy of plain.zip.
  auto changed = [&](auto change) {
    std::string z = plain;
    change(z);
    return z;
  };
  const Case cases[] = {
      {"empty", "", {"zipunreadable"}},
      {"not an archive", std::string(5000, 'P'), {"zipunreadable"}},
      {"cut inside the end record", plain.substr(0, plain.size() - 1), {"zipunreadable"}},
      {"cut inside the directory", plain.substr(0, l.entries[2]), {"zipunreadable"}},
      {"comment longer than the rest",
       changed([&](std::string& z) { Put16(z, l.end + 20, 1); }),
       {"zipunreadable"}},
      {"more entries than there are", changed([&](std::string& z) { Put16(z, l.end + 10, 5); }),
       With(kPlainItems, {"zipdamaged"})},
      {"fewer entries than there are", changed([&](std::string& z) { Put16(z, l.end + 10, 1); }),
       With(first, {"zipfiles:1"})},
      {"directory larger than the archive",
       changed([&](std::string& z) { Put32(z, l.end + 12, 0x7FFFFFFF); }),
       {"zipfiles:0", "zipdamaged"}},
      {"directory offset past the end, size too small",
       changed([&](std::string& z) {
         // The offset points far past the archive while the size of 10 stays small enough to pass
         // a size check, so the offset alone must be refused.
         Put32(z, l.end + 16, 0x7FFFFFF0);
         Put32(z, l.end + 12, 10);
       }),
       {"zipfiles:0", "zipdamaged"}},
      {"directory offset wrong: found before the end record",
       changed([&](std::string& z) { Put32(z, l.end + 16, 3); }), kPlainItems},
      {"second name runs past the directory",
       changed([&](std::string& z) { Put16(z, l.entries[1] + 28, 60000); }),
       With(first, {"zipfiles:1", "zipdamaged"})},
      {"second entry's signature broken",
       changed([&](std::string& z) { z[l.entries[1] + 3] = 'X'; }),
       With(first, {"zipfiles:1", "zipdamaged"})},
      {"second disk",
       changed([&](std::string& z) { Put16(z, l.end + 4, 1); }),
       {"zipfiles:0", "zipdamaged"}},
      {"ZIP64 maximum without a locator",
       changed([&](std::string& z) { Put32(z, l.end + 16, 0xFFFFFFFF); }),
       {"zipfiles:0", "zipdamaged"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipNameItems(c.archive), c.items) << c.what;
}

TEST(ZipNames, DamagedZip64EndRecordsAreRefused) {
  const std::string z64 = Fixture("zip64.zip");
  // The locator's layout is signature, disk (+4), record offset (+8), total disks (+16); in the
  // record, +20 is the disk of the directory and +40 the directory size.
  const std::size_t locator = z64.rfind("PK\x06\x07");
  const std::size_t record = z64.rfind("PK\x06\x06");
  ASSERT_NE(locator, std::string::npos);
  ASSERT_NE(record, std::string::npos);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"locator points past itself", locator + 8, 0x7FFFFFFF},
      {"locator points at the wrong place", locator + 8, static_cast<std::uint32_t>(record + 1)},
      {"record's directory size beyond the archive", record + 40, 0x7FFFFFFF},
      {"record's directory on another disk", record + 20, 1},
      {"locator on another disk", locator + 4, 1},
  };
  for (const auto& c : cases) {
    std::string z = z64;
    // Writes only the low 32 bits of a 64-bit field; the high half keeps the fixture's value.
    Put32(z, c.at, c.value);
    const V items = ZipNameItems(z);
    ASSERT_FALSE(items.empty()) << c.what;
    EXPECT_EQ(items.back(), "zipdamaged") << c.what;
    // None of the archive's names may be read once its ZIP64 records are refused.
    EXPECT_EQ(std::count(items.begin(), items.end(), "zipname:readme.txt"), 0) << c.what;
  }
}

TEST(ZipNames, CraftedDirectories) {
  struct Case {
    const char* what;
    V names;
    V items;
  };
  // "a/" is a folder and is not counted (seven names, six files); "x." has no extension,
  // ".profile" gives "zipext:-", and "a..b" gets no double extension because its middle part is
  // empty.
  const Case cases[] = {
      {"folders and dotted names",
       {"a/", "b\\c\\Setup.EXE", ".profile", "x.", "archive.tar.gz", "noext", "a..b"},
       {"zipext:exe", "zipname:setup.exe", "zipext:-", "zipname:.profile", "zipname:x.",
        "zipext:gz", "zipext2:tar.gz", "zipname:archive.tar.gz", "zipname:noext", "zipext:b",
        "zipname:a..b", "zipfiles:6"}},
      {"control characters and a long name",
       {std::string("t\x01\x7fx.txt"), std::string(100, 'N') + ".VeryLongExtensionOfMore"},
       {"zipext:txt", "zipname:t??x.txt", "zipname:" + std::string(64, 'n'), "zipfiles:2"}},
      {"no entries", {}, {"zipfiles:0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipNameItems(CraftedZip(c.names)), c.items) << c.what;

  V many;
  // 70000 entries force the ZIP64 records, and only three distinct names occur, so the repeats
  // must collapse into one item each.
  for (int i = 0; i < 70000; ++i) many.push_back("f" + std::to_string(i % 3) + ".bin");
  std::string z = CraftedZip(many);
  const ZipDirectory dir = ReadZipDirectory(z);
  EXPECT_EQ(dir.entries.size(), kMaxZipEntries);
  EXPECT_TRUE(dir.truncated);
  // Stopping at kMaxZipEntries counts as truncation and not as damage, so the items end with
  // "zipfiles:20+" and "zip64" and have no "zipdamaged".
  EXPECT_FALSE(dir.damaged);
  EXPECT_EQ(ZipNameItems(z), (V{"zipext:bin", "zipname:f0.bin", "zipname:f1.bin", "zipname:f2.bin",
                                "zipfiles:20+", "zip64"}));
}

TEST(ZipNames, AnswersQuoteWhatTheHostWouldSplitAndKeepWholeItemsWithinTheBuffer) {
  const V items = {"plain", "two words", "a,b", "say \"hi\"", std::string("t\tab")};
  const std::string all = FormatAnswer(items, kCgpTokenSize);
  EXPECT_EQ(all, "plain \"two words\" \"a,b\" \"say \"\"hi\"\"\" \"t\tab\"");
  EXPECT_EQ(SplitPluginAnswer(all), items);
  // The first two items with their separator take exactly 17 characters (5 + 1 + 11), so at 16 the
  // quoted item is dropped whole, and at 4 even "plain" no longer fits.
  EXPECT_EQ(FormatAnswer(items, 17), "plain \"two words\"");
  EXPECT_EQ(FormatAnswer(items, 16), "plain");
  EXPECT_EQ(FormatAnswer(items, 4), "");

  V many;
  for (int i = 0; i < 2000; ++i) many.push_back("zipname:file" + std::to_string(i) + ".txt");
  const std::string cut = FormatAnswer(many, kCgpTokenSize);
  EXPECT_LE(cut.size(), static_cast<std::size_t>(kCgpTokenSize));
  // Each item takes at most about 22 characters with its separator, so a cut that keeps whole
  // items leaves less than 30 bytes unused.
  EXPECT_GT(cut.size(), static_cast<std::size_t>(kCgpTokenSize) - 30);
  const V back = SplitPluginAnswer(cut);
  // Whatever fits must be a prefix of the list, in order.
  EXPECT_EQ(back, V(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(back.size())));
}

TEST(ZipNames, HandlesZipTypesAndTheZipExtension) {
  struct Case {
    const char* type;
    const char* ext;
    bool handled;
  };
  // Either the type or, case-insensitively, the extension is enough; ".zipx" and "ZIPPY" must not
  // match as prefixes.
  const Case cases[] = {{"APPLICATION/ZIP", "", true},
                        {"APPLICATION/X-ZIP-COMPRESSED", ".bin", true},
                        {"APPLICATION/X-ZIP", "", true},
                        {"APPLICATION/OCTET-STREAM", ".ZiP", true},
                        {"APPLICATION/OCTET-STREAM", ".zipx", false},
                        {"TEXT/PLAIN", "", false},
                        {"APPLICATION/ZIPPY", "", false}};
  for (const auto& c : cases) EXPECT_EQ(ZipHandles(c.type, c.ext), c.handled) << c.type << c.ext;
}

TEST(ZipNamesPlugin, TheShippedLibraryGivesPlTokensForAZipAttachment) {
  TBayPlugins list;
  list.Load((BinDir() / "plugins").string());
  // The plugins folder must hold only the shipped library.
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Describe(), "CGP_zipnames: tokens from the names of the files in ZIP attachments");
  std::string base64;
  for (const auto& l : mime::EncodeBase64Lines(Fixture("plain.zip"))) base64 += l + "\r\n";
  const std::string msg =
      "Subject: your invoice\r\nContent-Type: multipart/mixed; boundary=Z\r\n\r\n"
      "--Z\r\nContent-Type: text/plain\r\n\r\nsee the attachment\r\n"
      "--Z\r\nContent-Type: application/octet-stream; name=\"Invoice.ZIP\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n" +
      base64 + "--Z\r\nContent-Type: application/zip\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      mime::EncodeBase64Lines("PK\x05\x06 cut")[0] + "\r\n--Z--\r\n";
  TMyStringList m;
  m.SetText(msg);
  mime::TmwQuickAndDirtyHashStrings tokens;
  MimeWalkOptions options;
  options.image_parser = false;
  options.plugins = PluginHook(list);
  DecodeMessage(m.lines, tokens, options);
  std::map<std::string, int> all;
  for (int i = 0; i < tokens.Count(); ++i) all[tokens[i].key] = tokens[i].count;
  std::map<std::string, int> expected;
  for (const auto& item : kPlainItems) expected["pl*" + item] = 1;
  expected["pl*zipunreadable"] = 1;
  // Every token must match exactly, so each item counts once and no token other than the plug-in's
  // "pl*" items may appear.
  EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace chaffguard::zipnames
