/*
 * Tests the path helpers against tables: joining a folder and a name, adding a trailing separator,
 * and splitting a path into folder and file. Native turns each 'S' into kPathSeparator, so the
 * expected texts hold on either system. In the input, '\\', '/' and a drive colon all count as
 * ending a folder.
 */
#include "common/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `S` stands for the system's separator in the expected texts.
std::string Native(std::string text) {
  // The table texts contain no other capital S, so only the placeholders change.
  for (char& c : text)
    if (c == 'S') c = common::kPathSeparator;
  return text;
}

struct Join {
  const char* dir;
  const char* name;
  const char* joined;              // JoinPath
  const char* joined_after_drive;  // JoinPathAfterDrive
};
// An empty folder gives the bare name, and an empty name leaves the folder as it is. For "C:",
// JoinPath adds a separator, while JoinPathAfterDrive treats the colon as the folder's end.
const Join kJoins[] = {
    {"", "a.txt", "a.txt", "a.txt"},
    {"dir", "a.txt", "dirSa.txt", "dirSa.txt"},
    {"C:\\dir\\", "a.txt", "C:\\dir\\a.txt", "C:\\dir\\a.txt"},
    {"/srv/mail/", "a.txt", "/srv/mail/a.txt", "/srv/mail/a.txt"},
    {"C:\\dir/", "", "C:\\dir/", "C:\\dir/"},
    {"C:", "a.txt", "C:Sa.txt", "C:a.txt"},
};

TEST(PathRules, JoinAddsOneSeparatorOnlyWhenTheFolderLacksOne) {
  for (const Join& j : kJoins) {
    EXPECT_EQ(common::JoinPath(j.dir, j.name), Native(j.joined)) << j.dir;
    EXPECT_EQ(common::JoinPathAfterDrive(j.dir, j.name), Native(j.joined_after_drive)) << j.dir;
  }
  EXPECT_EQ(common::WithTrailingSeparator(""), "");
  EXPECT_EQ(common::WithTrailingSeparator("D:\\Data"),
            "D:\\Data" + std::string(1, common::kPathSeparator));
  EXPECT_EQ(common::WithTrailingSeparator("D:\\Data/"), "D:\\Data/");
}

struct Split {
  const char* path;
  const char* directory;
  const char* file;
};
// The folder part keeps its last separator or colon; "logs\\" has an empty file part, and the
// empty path splits into two empty parts.
const Split kSplits[] = {
    {"C:\\Corvane\\logs\\cg.log", "C:\\Corvane\\logs\\", "cg.log"},
    {"/var/log/cg.log", "/var/log/", "cg.log"},
    {"D:cg.log", "D:", "cg.log"},
    {"cg.log", "", "cg.log"},
    {"logs\\", "logs\\", ""},
    {"", "", ""},
};

TEST(PathRules, FileNameAndDirectoryPartsSplitAtTheLastSlashOrColon) {
  for (const Split& s : kSplits) {
    EXPECT_EQ(common::FileNamePart(s.path), s.file) << s.path;
    EXPECT_EQ(common::DirectoryPart(s.path), s.directory) << s.path;
  }
}

}  // namespace
