// The English catalogue: every message id that the panel's code passes to
// _() or marks with N_() has a non-empty English entry in lang/en/*.po, and
// the catalogue built from them loads and translates.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/translate.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;

// Reads the C string literal starting at s[i] == '"'; i ends after it.
std::string Literal(const std::string& s, std::size_t& i) {
  std::string out;
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char e = s[++i];
    out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
  }
  // Steps past the closing quote. If the literal is unterminated, i ends one past the end of the
  // text.
  ++i;
  return out;
}

std::set<std::string> IdsInCode() {
  std::set<std::string> ids;
  for (const char* sub : {"core", "panel", "platform", "ui"}) {
    const fs::path folder = fs::path(OSTREL_CONTROL_SOURCE_DIR) / sub;
    // Subfolders that are absent are skipped rather than failing the scan.
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string code = testutil::ReadFile(entry.path().string());
      // Searching for _(" also finds N_(" because it contains _(". at + 2 is the opening quote.
      // Calls whose argument is not a literal directly after the parenthesis are not collected.
      for (std::size_t at = code.find("_(\""); at != std::string::npos;
           at = code.find("_(\"", at + 1)) {
        std::size_t i = at + 2;
        ids.insert(Literal(code, i));
      }
    }
  }
  return ids;
}

// msgid/msgstr pairs of a .po file (strings may continue on following lines).
std::map<std::string, std::string> PoEntries(const std::string& text) {
  std::map<std::string, std::string> out;
  // current points at id or str, so a continuation line appends to whichever keyword came last.
  std::string id, str, *current = nullptr;
  auto flush = [&] {
    // An entry with an empty msgid, such as the .po header, is dropped.
    if (!id.empty()) out[id] = str;
    id.clear();
    str.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::size_t q = line.find('"');
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      current = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &str;
    } else if (line.empty() || line[0] != '"') {
      continue;
    }
    if (current && q != std::string::npos) *current += Literal(line, q);
  }
  flush();
  return out;
}

TEST(EnglishCatalogue, EveryMessageIdOfTheCodeHasAnEnglishEntry) {
  std::map<std::string, std::string> po;
  for (const auto& entry :
       fs::directory_iterator(fs::path(OSTREL_CONTROL_SOURCE_DIR) / "lang" / "en")) {
    if (entry.path().extension() != ".po") continue;
    // emplace keeps the first file's text when an id appears in several files.
    for (auto& [k, v] : PoEntries(testutil::ReadFile(entry.path().string()))) po.emplace(k, v);
  }
  const std::set<std::string> ids = IdsInCode();
  // Makes the test fail if the scan finds almost nothing, rather than passing with no ids.
  ASSERT_GT(ids.size(), 50u);
  for (const std::string& id : ids) {
    auto it = po.find(id);
    EXPECT_TRUE(it != po.end() && !it->second.empty()) << "no English entry for \"" << id << "\"";
  }
}

TEST(EnglishCatalogue, BuiltCatalogueLoadsAndTranslates) {
  const fs::path mo = OSTREL_CONTROL_MO;
  // Three parent steps remove the file name, its folder and the language folder, which leaves the
  // locale root.
  const fs::path locale = mo.parent_path().parent_path().parent_path();
  ASSERT_TRUE(control::UseLanguage(locale.string(), "en"));
  EXPECT_EQ(control::_("模块列表"), "Modules");
  EXPECT_EQ(control::_("Ostrels 控制面板开始工作!"), "Ostrels Control Panel is starting!");
  // An id that is not in the catalogue is returned unchanged.
  EXPECT_EQ(control::_("not an id"), "not an id");
  // Empties the catalogue again so later tests see untranslated text.
  control::SetCatalogue({});
}

}  // namespace
