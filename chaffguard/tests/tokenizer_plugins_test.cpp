// Tokenizer plug-ins: splitting their answers, binding their exports, cutting
// their answers (fake entry points), and the test plug-in libraries loaded
// from a folder and offered the parts of real messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bayes/BayPre.h"
#include "bayes/tokenizer_plugins.h"
#include "platform/plugin_library.h"
#include "testutil.h"
#include "text/mystrlist.h"

namespace chaffguard {
namespace {

namespace fs = std::filesystem;

// A missing key gives IndexOf a negative index, so the count is 0.
int CountOf(mime::TmwQuickAndDirtyHashStrings& tokens, const std::string& key) {
  const int i = tokens.IndexOf(key);
  return i < 0 ? 0 : tokens[i].count;
}

// Copying into a std::map sorts by key, so comparisons do not depend on the hash order.
std::map<std::string, int> AllTokens(mime::TmwQuickAndDirtyHashStrings& tokens) {
  std::map<std::string, int> all;
  for (int i = 0; i < tokens.Count(); ++i) all[tokens[i].key] = tokens[i].count;
  return all;
}

// Unlike SplitCommaText, empty items are dropped, so "a,,b , ,c" gives three items. Control bytes
// such as 0x01, NUL and CR split items, while 0x7f and bytes above it, such as UTF-8, stay in the
// item. A closing quote ends its item even without a comma ("a,b" then "cd"). An empty quoted item
// is dropped, while four quotes give one quote.
TEST(PluginAnswer, SplitsAtCommasSpacesAndControlsWithQuotedItemsKeepingThem) {
  using V = std::vector<std::string>;
  struct Case {
    std::string answer;
    V items;
  };
  const Case cases[] = {
      {"one,two three", V{"one", "two", "three"}},
      {"\"two words\",\"say \"\"hi\"\"\" x", V{"two words", "say \"hi\"", "x"}},
      {"a,,b , ,c", V{"a", "b", "c"}},
      {std::string(" \t\r\na\x01"
                   "b\0c\x7f",
                   10),
       V{"a", "b", "c\x7f"}},
      {"\"a,b\"cd", V{"a,b", "cd"}},
      {"\"unterminated, quote", V{"unterminated, quote"}},
      {"\"\",\"\"\"\"", V{"\""}},
      {"", V{}},
      {"\xC3\xA9t\xC3\xA9,.exe", V{"\xC3\xA9t\xC3\xA9", ".exe"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPluginAnswer(c.answer), c.items) << c.answer;
}

// Each export may be plain, end in "@n", or be "_" plus "@n", but the numbers must be 8, 8 and 16,
// so "_CGP_Handled@4" fails. Case matters. When any export is missing, both info and tokenize stay
// null, even if some of the names were found.
TEST(PluginExports, PlainOrStdcallDecoratedNamesAndAllThreeRequired) {
  static int symbol = 0;
  struct Case {
    std::vector<std::string> exported;
    bool ok;
  };
  const Case cases[] = {
      {{"CGP_Info", "CGP_Handled", "CGP_Tokenize"}, true},
      {{"_CGP_Info@8", "_CGP_Handled@8", "_CGP_Tokenize@16"}, true},
      {{"CGP_Info@8", "CGP_Handled@8", "CGP_Tokenize@16"}, true},
      {{"CGP_Info", "CGP_Handled"}, false},
      {{"CGP_Info", "_CGP_Handled@4", "CGP_Tokenize"}, false},  // wrong argument size
      {{"cgp_info", "CGP_Handled", "CGP_Tokenize"}, false},
  };
  for (const auto& c : cases) {
    TBayPlug plug;
    const bool ok = BindPluginExports(
        [&](const char* name) -> void* {
          for (const auto& e : c.exported)
            if (e == name) return &symbol;
          return nullptr;
        },
        plug);
    EXPECT_EQ(ok, c.ok) << c.exported[0];
    EXPECT_EQ(plug.tokenize != nullptr, c.ok);
    EXPECT_EQ(plug.info != nullptr, c.ok);
  }
}

// Fake entry points: what they write and answer is set per case.
struct FakeAnswer {
  std::string written;
  std::int32_t length = 0;
  std::string last_data;
  int tokenize_calls = 0;
  bool handles = true;
  std::int32_t size_given = 0;
};
// The fake entry points are plain functions with no context argument, so they share this global.
FakeAnswer g_fake;

FakeAnswer Answering(std::string written, std::int32_t length) {
  FakeAnswer a;
  a.written = std::move(written);
  a.length = length;
  return a;
}

// The whole of written is copied regardless of size, so a case longer than size depends on the
// caller's buffer having room past size.
std::int32_t CGP_CALL FakeInfo(char* buffer, std::int32_t size) {
  g_fake.size_given = size;
  std::memcpy(buffer, g_fake.written.data(), g_fake.written.size());
  return g_fake.length;
}
std::int32_t CGP_CALL FakeHandled(const char*, const char*) { return g_fake.handles ? 1 : 0; }
std::int32_t CGP_CALL FakeTokenize(const char* data, std::int32_t count, char* buffer,
                                   std::int32_t size) {
  ++g_fake.tokenize_calls;
  g_fake.last_data.assign(data, static_cast<std::size_t>(count));
  g_fake.size_given = size;
  std::memcpy(buffer, g_fake.written.data(), g_fake.written.size());
  return g_fake.length;
}

std::unique_ptr<TBayPlug> FakePlug() {
  auto p = std::make_unique<TBayPlug>();
  p->file_name = "fake";
  p->info = FakeInfo;
  p->handled = FakeHandled;
  p->tokenize = FakeTokenize;
  return p;
}

// The answer is cut to the reported length, but never past size. Length 3 over "abc def" gives
// "abc". Length 10 over "abc" gives "abc" plus seven NULs from the buffer's zeroed rest. -1 gives
// an empty answer, and 1 << 30 gives kCgpTokenSize bytes.
TEST(PluginAnswer, CutToTheLengthReportedAndNeverPastTheBuffer) {
  const std::string full(kCgpTokenSize, 'x');
  struct Case {
    const char* what;
    std::string written;
    std::int32_t length;
    std::string answer;
  };
  const Case cases[] = {
      {"as reported", "abc def", 7, "abc def"},
      {"shorter than written", "abc def", 3, "abc"},
      {"longer than written: the rest is NUL", "abc", 10, std::string("abc\0\0\0\0\0\0\0", 10)},
      {"negative", "abc", -1, ""},
      {"past the buffer, written into the spare room", full + "yyyy", 1 << 30, full},
      {"the whole buffer", full, kCgpTokenSize, full},
  };
  const auto plug = FakePlug();
  for (const auto& c : cases) {
    g_fake = Answering(c.written, c.length);
    EXPECT_EQ(plug->Tokenize("data"), c.answer) << c.what;
    EXPECT_EQ(g_fake.size_given, kCgpTokenSize);
    EXPECT_EQ(g_fake.last_data, "data");
  }
  // Description is capped the same way at kCgpInfoSize.
  g_fake = Answering(std::string(kCgpInfoSize, 'd') + "more", 1 << 30);
  EXPECT_EQ(plug->Description(), std::string(kCgpInfoSize, 'd'));
  EXPECT_EQ(g_fake.size_given, kCgpInfoSize);
  // With length 100, Description still stops at the first NUL and gives "name", unlike Tokenize
  // above.
  g_fake = Answering("name", 100);
  EXPECT_EQ(plug->Description(), "name");
}

// Offer decodes the part lazily, once, and hands the same bytes to every plug that takes it. Each
// answer item becomes a "pl*" token, and counts add across plugs, so each token reaches 2. When no
// plug handles the part, decode never runs. Describe joins the descriptions with CRLF and no
// trailing line end.
TEST(PluginOffer, ThePartIsDecodedOnceForAllPluginsAndNeverWhenNoneTakesIt) {
  TBayPlugins list;
  list.Add(FakePlug());
  list.Add(FakePlug());
  int decodes = 0;
  const std::string bytes = "decoded bytes";
  const auto decode = [&]() -> const std::string& {
    ++decodes;
    return bytes;
  };
  mime::TmwQuickAndDirtyHashStrings tokens;
  g_fake = Answering("one,two three", 13);
  EXPECT_TRUE(list.Offer("APPLICATION/ZIP", ".zip", decode, tokens));
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(g_fake.tokenize_calls, 2);
  EXPECT_EQ(g_fake.last_data, bytes);
  EXPECT_EQ(AllTokens(tokens),
            (std::map<std::string, int>{{"pl*one", 2}, {"pl*two", 2}, {"pl*three", 2}}));

  g_fake = Answering("one", 3);
  g_fake.handles = false;
  decodes = 0;
  EXPECT_FALSE(list.Offer("TEXT/PLAIN", "", decode, tokens));
  EXPECT_EQ(decodes, 0);
  EXPECT_EQ(g_fake.tokenize_calls, 0);
  EXPECT_EQ(list.Describe(), "one\r\none");
}

// The test plug-in libraries the build puts beside the tests.
std::string TestPluginDir() {
  return (fs::path(TBayPlugins::HostDirectory()) / "test-plugins").string();
}

// The test libraries export counters beyond the three required entry points. This looks one up in
// the loaded library and casts it to the given function type.
template <typename F>
F Export(const TBayPlug& plug, const char* name) {
  return reinterpret_cast<F>(plugins::PluginSymbol(plug.handle, name));
}

int TokenizeCalls(const TBayPlug& plug) {
  return Export<int (*)()>(plug, "CGP_TestTokenizeCalls")();
}
std::string Asked(const TBayPlug& plug) {
  return Export<const char* (*)()>(plug, "CGP_TestAsked")();
}

// Keying by stem hides the platform's library extension, and the map keeps the names sorted.
std::map<std::string, const TBayPlug*> ByName(const TBayPlugins& list) {
  std::map<std::string, const TBayPlug*> by;
  for (std::size_t i = 0; i < list.Count(); ++i)
    by[fs::path(list[i].file_name).stem().string()] = &list[i];
  return by;
}

// Each byte is mixed into 32 bits, and the result is printed as eight lowercase hex digits. The
// expected twin tokens built from this must match the twin libraries' answers byte for byte.
std::string Fnv1a(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
  return hex;
}

// Loading the program's own folder finds nothing, because the test libraries sit in a subfolder. A
// missing folder leaves the list empty too. Loading "" does not fall back to the current
// directory, even when that directory holds the test libraries.
TEST(PluginLoader, TheHostDirectoryIsTheRunningProgramsFolder) {
  const fs::path dir = TBayPlugins::HostDirectory();
  EXPECT_TRUE(fs::exists(dir / "chaffguard_tests") || fs::exists(dir / "chaffguard_tests.exe"))
      << dir;
  TBayPlugins list;
  list.Load(dir.string());  // the test plug-ins are in a folder of their own
  EXPECT_TRUE(list.Empty());
  list.Load((dir / "no-such-folder").string());
  EXPECT_TRUE(list.Empty());
  // An unknown program folder is not the current one.
  const fs::path before = fs::current_path();
  fs::current_path(dir / "test-plugins");
  list.Load("");
  fs::current_path(before);
  EXPECT_TRUE(list.Empty());
}

// Three decoys are added beside copies of the test libraries: a CGP_ file that is not a library, a
// folder with a CGP_ name and library extension, and a file without the CGP_ prefix. Only the five
// names below load.
TEST(PluginLoader, LoadsEveryLibraryWithAllThreeExportsAndSkipsTheRest) {
  testutil::ScratchDir dir;
  std::string ext;
  for (const auto& e : fs::directory_iterator(TestPluginDir())) {
    fs::copy_file(e.path(), dir.Path() / e.path().filename());
    ext = e.path().extension().string();
  }
  testutil::WriteFile(dir.File("CGP_junk" + ext), "not a library");
  fs::create_directory(dir.Path() / ("CGP_folder" + ext));
  testutil::WriteFile(dir.File("XGP_other" + ext), "");

  TBayPlugins list;
  list.Load(dir.Str());
  std::vector<std::string> names;
  for (const auto& [name, plug] : ByName(list)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"CGP_t_echo", "CGP_t_none", "CGP_t_oversized",
                                             "CGP_t_twin_a", "CGP_t_twin_b"}));
  std::vector<std::string> described;
  TMyStringList lines;
  lines.SetText(list.Describe());
  // Descriptions longer than 20 characters are shortened to their first three characters plus
  // "...", so the oversized library's long description compares as "ddd...".
  for (const auto& l : lines.lines) described.push_back(l.size() > 20 ? l.substr(0, 3) + "..." : l);
  std::sort(described.begin(), described.end());
  EXPECT_EQ(described, (std::vector<std::string>{"ddd...", "test plug-in 1", "test plug-in 2",
                                                 "test plug-in 3", "test plug-in 5"}));
  list.Load(dir.Str());  // empties the list first
  // The count stays 5, not 10, because Load empties the list before loading.
  EXPECT_EQ(list.Count(), 5u);
  // Clear releases the libraries. The successful remove below checks that this library file can be
  // deleted.
  list.Clear();  // unloads them: the files can go
  EXPECT_TRUE(fs::remove(dir.Path() / ("CGP_t_echo" + ext)));
}

// One part of a multipart body with boundary "P": its headers, a blank line, then its body.
std::string Part(const std::string& headers, const std::string& body) {
  return "--P\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

TEST(PluginLoader, RealPluginsAreOfferedEveryPartBelowTheLineLimit) {
  TBayPlugins list;
  list.Load(TestPluginDir());
  ASSERT_EQ(list.Count(), 5u);
  auto plug = ByName(list);
  const std::string data_bytes = "binary\x01\x02 data of the attachment";
  std::string big;
  // 70000 lines puts this part above the line limit, so no plug is asked about it.
  for (int i = 0; i < 70000; ++i) big += "QUFB\r\n";
  const std::string msg =
      "Subject: plug-ins\r\nContent-Type: multipart/mixed; boundary=P\r\n\r\n" +
      Part("X-No-Type: yes", "plain text") +
      Part(
          "Content-Type: application/octet-stream; name=\"sub.dir/file.dat\"\r\n"
          "Content-Transfer-Encoding: base64",
          "YmluYXJ5AQIgZGF0YSBvZiB0aGUgYXR0YWNobWVudA==") +
      Part("Content-Type: text/x-echo", "one,two three") +
      Part(
          "Content-Type: text/x-echo; charset=us-ascii\r\nContent-Transfer-Encoding: quoted-printable",
          "\"two words\",\"say \"\"hi\"\"\"=\r\n more") +
      Part("Content-Type: text/x-oversized", "x") +
      Part("Content-Type: text/x-oversized; name=a.neg", "x") +
      Part("Content-Type: application/x-big; name=big.dat\r\nContent-Transfer-Encoding: base64",
           big) +
      "--P--\r\n";
  TMyStringList m;
  m.SetText(msg);
  mime::TmwQuickAndDirtyHashStrings tokens;
  MimeWalkOptions options;
  options.image_parser = false;
  options.plugins = PluginHook(list);
  // The part with no Content-Type is asked about as TEXT/PLAIN. The extension comes from the name
  // parameter's final dot, so "sub.dir/file.dat" gives ".dat". The quoted-printable soft break
  // joins " more" to the echo answer.
  DecodeMessage(m.lines, tokens, options);

  // Asked about every part but the big one, in walk order; never handed data.
  EXPECT_EQ(Asked(*plug["CGP_t_none"]),
            "MULTIPART/MIXED|;TEXT/PLAIN|;APPLICATION/OCTET-STREAM|.dat;TEXT/X-ECHO|;TEXT/X-ECHO|;"
            "TEXT/X-OVERSIZED|;TEXT/X-OVERSIZED|.neg;");
  // The none library is asked about every part but takes none. The twins each tokenize the one
  // octet-stream part. The echo and oversized libraries each tokenize their two parts.
  EXPECT_EQ(TokenizeCalls(*plug["CGP_t_none"]), 0);
  EXPECT_EQ(TokenizeCalls(*plug["CGP_t_twin_a"]), 1);
  EXPECT_EQ(TokenizeCalls(*plug["CGP_t_twin_b"]), 1);
  EXPECT_EQ(TokenizeCalls(*plug["CGP_t_echo"]), 2);
  EXPECT_EQ(TokenizeCalls(*plug["CGP_t_oversized"]), 2);

  // The twins' tokens carry the size and hash of the bytes they were given. Matching data_bytes
  // shows they received the base64 payload already decoded.
  const std::string same = "-" + std::to_string(data_bytes.size()) + "-" + Fnv1a(data_bytes);
  const int ov = (kCgpTokenSize + 2) / 3;  // "ov " repeated over the whole buffer
  const std::map<std::string, int> expected = {
      {"pl*a" + same, 1},  {"pl*b" + same, 1},   {"pl*one", 1},  {"pl*two", 1}, {"pl*three", 1},
      {"pl*two words", 1}, {"pl*say \"hi\"", 1}, {"pl*more", 1}, {"pl*ov", ov}};
  EXPECT_EQ(AllTokens(tokens), expected);
  // The oversized part named a.neg adds no token, so all the "pl*ov" counts come from the other
  // oversized part.
  EXPECT_EQ(CountOf(tokens, "pl*neg"), 0);
}

}  // namespace
}  // namespace chaffguard
