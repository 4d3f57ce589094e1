// A data folder whose name lies outside ASCII: the plug-in's paths are in the
// ANSI code page, SQLite's file names in UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "bayes4.h"
#include "cgtext.h"
#include "testutil.h"

namespace chaffguard {
namespace {

std::string Ansi(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

TEST(DataFolder, NamedOutsideAsciiHoldsBothDatabases) {
  testutil::ScratchDir dir;
  const std::wstring folder = dir.path().wstring() + L"\\caf\u00e9";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::string data = WithTrailingSep(Ansi(folder));
  ASSERT_NE(data.find('\xE9'), std::string::npos) << "the test needs a code page with the letter";
  CreateDatabases(data);
  auto words = OpenWordsDb(data, true);
  WriteTokenList(*words, {{"word", 0, 0, 1, 0}}, Now());
  EXPECT_TRUE(LookupToken(*words, "word").has_value());
  EXPECT_NE(GetFileAttributesW((folder + L"\\words4.db3").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((folder + L"\\white4.db3").c_str()), INVALID_FILE_ATTRIBUTES);
  words.reset();
  EXPECT_EQ(dir.List().size(), 1u) << "no folder of another name was made";
}

}  // namespace
}  // namespace chaffguard
