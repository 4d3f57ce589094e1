/*
 * Unit tests for the pure pieces of alias.h: the alias order of CompareAliases and AliasPrefixKey,
 * line classification, record building, and LineReader's splitting and numbering. Field lays a C
 * string into a zero-filled field of kFieldLen bytes, as it sits in a record. ReadLines writes the
 * input to a scratch file and drains it through a LineReader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/alias.h"
#include "testutil.h"

namespace {

using addrmap::LineKind;

// The bytes after the text stay zero, so the field carries its terminator.
std::string Field(const char* text) {
  std::string f(addrmap::kFieldLen, '\0');
  std::memcpy(f.data(), text, std::strlen(text));
  return f;
}

int Compare(const char* a, const char* b) {
  std::string x = Field(a), y = Field(b);
  int r = addrmap::CompareAliases(reinterpret_cast<const unsigned char*>(x.data()),
                                  reinterpret_cast<const unsigned char*>(y.data()));
  // CompareAliases may return any positive or negative value, so the result is reduced to -1, 0 or
  // 1.
  return (r > 0) - (r < 0);
}

TEST(CompareAliases, FoldsLowerCaseAndComparesUnsignedBytes) {
  // The cases show that lower-case letters compare as their upper-case forms. 'z' counts as 'Z'
  // (0x5A), so it sorts before '_' (0x5F), while 'Z' sorts before '[' (0x5B). Bytes above 0x7F
  // compare unsigned, and a shorter alias sorts first because its terminator is zero.
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"alice", "Bob", -1},
      {"Bob", "Carl_x", -1},
      {"ALICE", "alice", 0},
      {"aZb", "a_b", -1},
      {"Z", "[", -1},
      {"z", "_", -1},
      {"", "a", -1},
      {"ab", "abc", -1},
      {"\xe9", "z", 1},
      {"a\x7f", "a\x80", -1},
      {"postmaster", "POSTMASTER", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // Each pair is also checked reversed, so the order must be antisymmetric.
    EXPECT_EQ(Compare(c.b, c.a), -c.want) << c.b << " vs " << c.a;
  }
}

// Every pair of samples is tried. Unequal keys must order the same way CompareAliases does. Equal
// keys are accepted only for aliases that compare equal or for two aliases of at least 8 bytes
// each.
TEST(AliasPrefixKey, OrderAgreesWithCompareAliases) {
  const char* samples[] = {
      "",     "a",    "A", "ab", "abc", "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefgz", "abc\xff",
      "abc_", "abcZ", "[", "z",  "Z",   "_",        "\x80",     "abcdefg",   "abcdefgh_"};
  for (const char* a : samples) {
    for (const char* b : samples) {
      std::string x = Field(a), y = Field(b);
      x += "tail bytes after the field";  // the key must not read past a terminator
      auto ka = addrmap::AliasPrefixKey(reinterpret_cast<const unsigned char*>(x.data()));
      auto kb = addrmap::AliasPrefixKey(reinterpret_cast<const unsigned char*>(y.data()));
      int want = Compare(a, b);
      if (ka != kb) {
        EXPECT_EQ(want, ka < kb ? -1 : 1) << a << " vs " << b;
      } else {
        // A tie between aliases that differ is allowed only when both are 8 bytes or longer, e.g.
        // "abcdefgh" and "abcdefghi". "abcdefg" and "abcdefgh_" must still get different keys.
        EXPECT_TRUE(want == 0 || (std::strlen(a) >= 8 && std::strlen(b) >= 8)) << a << " vs " << b;
      }
    }
  }
}

// The cases show the rules. A line splits at its first "==", and spaces, tabs, \v, \f and \r are
// trimmed from both sides. A line is a comment only when it is empty or a lone CR, or starts with
// ';', '*' or '#' in the first column. Blank-only lines, a single '=' and any NUL make a line
// malformed. "==" counts as an empty alias before it counts as an empty target.
TEST(ClassifyLine, SplitsTrimsAndRejects) {
  struct Case {
    std::string line;
    LineKind kind;
    const char* alias;
    const char* target;
  } cases[] = {
      {"postmaster == admin", LineKind::kAlias, "postmaster", "admin"},
      {"a==b==c", LineKind::kAlias, "a", "b==c"},
      {"==x", LineKind::kEmptyAlias, "", "x"},
      {" \t == x", LineKind::kEmptyAlias, "", "x"},
      {"x==", LineKind::kEmptyTarget, "x", ""},
      {"x == \t", LineKind::kEmptyTarget, "x", ""},
      {"==", LineKind::kEmptyAlias, "", ""},
      {" \t a b \t== \v\f b c \t\r", LineKind::kAlias, "a b", "b c"},
      {"a == b\r\r\n", LineKind::kAlias, "a", "b"},
      {"", LineKind::kComment, "", ""},
      {"\r", LineKind::kComment, "", ""},
      {"; a == b", LineKind::kComment, "", ""},
      {"* a == b", LineKind::kComment, "", ""},
      {"#a==b", LineKind::kComment, "", ""},
      {" ;comment", LineKind::kMalformed, "", ""},
      {"   ", LineKind::kMalformed, "", ""},
      {"\t", LineKind::kMalformed, "", ""},
      {"a = b", LineKind::kMalformed, "", ""},
      {std::string("a\0b==c", 6), LineKind::kMalformed, "", ""},
      {std::string("a==b\0c", 6), LineKind::kMalformed, "", ""},
  };
  for (const auto& c : cases) {
    auto p = addrmap::ClassifyLine(c.line);
    EXPECT_EQ(p.kind, c.kind) << "line: " << c.line;
    // Only these three kinds carry an alias and a target worth checking.
    if (c.kind == LineKind::kAlias || c.kind == LineKind::kEmptyAlias ||
        c.kind == LineKind::kEmptyTarget) {
      EXPECT_EQ(p.alias, c.alias) << "line: " << c.line;
      EXPECT_EQ(p.target, c.target) << "line: " << c.line;
    }
  }
}

// The 0xAA fill shows that BuildRecord writes every byte. A 200-byte alias is cut to 179 bytes and
// followed by a zero. A 179-byte target fills its field exactly, from byte 180, with byte 359
// zero.
TEST(BuildRecord, CutsFieldsAt179BytesAndZeroFills) {
  unsigned char rec[addrmap::kRecordLen];
  std::memset(rec, 0xAA, sizeof rec);
  std::string long_alias(200, 'a'), long_target(179, 't');
  addrmap::BuildRecord(long_alias, long_target, rec);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 179), std::string(179, 'a'));
  EXPECT_EQ(rec[179], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 180), 179), long_target);
  EXPECT_EQ(rec[359], 0);

  // An empty alias leaves the first 180 bytes zero, and the target starts at byte 180 just the
  // same.
  addrmap::BuildRecord("", "x", rec);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 180), std::string(180, '\0'));
  EXPECT_EQ(rec[180], 'x');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 181), 179), std::string(179, '\0'));
}

// Reads all lines of `input` through a LineReader; `numbers` gets the
// source line number of each.
std::vector<std::string> ReadLines(const std::string& input,
                                   std::vector<std::uint64_t>* numbers = nullptr) {
  // The input goes through a real file because LineReader reads from a FILE*.
  testutil::ScratchDir dir;
  testutil::WriteFile(dir.File("in"), input);
  std::FILE* f = std::fopen(dir.File("in").c_str(), "rb");
  addrmap::LineReader r(f);
  std::vector<std::string> lines;
  std::string l;
  while (r.Next(&l)) {
    lines.push_back(l);
    if (numbers) numbers->push_back(r.LineNumber());
  }
  std::fclose(f);
  return lines;
}

TEST(LineReader, EndsLinesAtLfOrCrLfAndCutsLongLinesInto511Chunks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ReadLines("a\r\nb\nc"), (V{"a", "b", "c"}));
  // Only LF or CR LF ends a line. A lone CR stays in the text, and of "\r\r\n" only the last CR is
  // dropped.
  EXPECT_EQ(ReadLines("a\rb\r\r\n\n"), (V{"a\rb\r", ""}));
  EXPECT_EQ(ReadLines(""), V{});
  // A line of exactly 511 bytes fills a chunk, so its newline is then read as a separate empty
  // line.
  EXPECT_EQ(ReadLines(std::string(511, 'x') + "\n"), (V{std::string(511, 'x'), ""}));
  // 510 bytes plus CR LF stay a single line, because the CR that would be byte 511 is taken with
  // its LF.
  EXPECT_EQ(ReadLines(std::string(510, 'x') + "\r\n"), (V{std::string(510, 'x')}));
  // 1100 bytes split as 511 + 511 + 78.
  EXPECT_EQ(ReadLines(std::string(1100, 'y')),
            (V{std::string(511, 'y'), std::string(511, 'y'), std::string(78, 'y')}));
  EXPECT_EQ(ReadLines(std::string("a\0b\n", 4)), (V{std::string("a\0b", 3)}));
}

// Every chunk of a long line keeps that source line's number. For example, 1022 bytes followed by
// CR LF give two chunks and then an empty line, all numbered 1.
TEST(LineReader, NumbersChunksByTheSourceLineTheyComeFrom) {
  using N = std::vector<std::uint64_t>;
  struct Case {
    std::string input;
    N want;
  } cases[] = {
      {"a\nb\r\nc", {1, 2, 3}},
      {std::string(1100, 'y') + "\nz\n", {1, 1, 1, 2}},
      {std::string(511, 'x') + "\nz\n", {1, 1, 2}},
      {std::string(1022, 'x') + "\r\n\nz", {1, 1, 1, 2, 3}},
      {"\n\n" + std::string(512, 'x'), {1, 2, 3, 3}},
  };
  for (const auto& c : cases) {
    N got;
    ReadLines(c.input, &got);
    EXPECT_EQ(got, c.want) << c.input.substr(0, 20);
  }
}

}  // namespace
