// A data folder whose name lies outside ASCII: the plug-in's paths are in the
// ANSI code page, SQLite's file names in UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "ansi_text.h"
#include "platform/wholefile.h"
#include "storage/bayes4.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

using testutil::AnsiText;

TEST(DataFolder, NamedOutsideAsciiHoldsBothDatabases) {
  testutil::ScratchDir dir;
  const std::wstring folder = dir.Path().wstring() + L"\\caf\u00e9";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::string data = WithTrailingSep(AnsiText(folder));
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

// A file in the folder is replaced through a temporary file beside it: both
// names are the same ANSI path converted to the system's wide names.
TEST(DataFolder, NamedOutsideAsciiHasItsFilesReplacedWhole) {
  testutil::ScratchDir dir;
  const std::wstring folder = dir.Path().wstring() + L"\\caf\u00e9";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring wide = folder + L"\\r\u00e9gles.txt";
  const std::string path = AnsiText(wide);
  ASSERT_NE(path.find('\xE9'), std::string::npos) << "the test needs a code page with the letter";
  ASSERT_TRUE(OverwriteFile(path, "old text\r\n"));
  ASSERT_TRUE(OverwriteFile(path, "new\r\n"));
  std::string got;
  EXPECT_EQ(ReadWholeFile(path, got), FileRead::kOk);
  EXPECT_EQ(got, "new\r\n");
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  const auto entries = std::distance(std::filesystem::directory_iterator(folder),
                                     std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1) << "no temporary file is left";
}

}  // namespace
}  // namespace chaffguard
