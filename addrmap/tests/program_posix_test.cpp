// The program against what only POSIX systems let a test set up: symbolic
// links planted in a shared TMP, a device as alias file, a file-size limit
// that makes writes fail like a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/alias.h"
#include "extsort/extsort.h"
#include "run_file_names.h"
#include "testutil.h"

namespace {

using addrmap_test::FirstRunFileNames;

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

struct Result {
  int status;
  std::string output;
};

Result RunProgram(const ScratchDir& dir, const std::string& source, const std::string& output) {
  const char* argv[] = {"addrmap", source.c_str(), output.c_str()};
  const std::string out_path = dir.File("stdout.txt");
  std::FILE* out = std::fopen(out_path.c_str(), "wb");
  int status = addrmap::Run(3, argv, out);
  std::fclose(out);
  std::string text = ReadFile(out_path);
  std::remove(out_path.c_str());
  return {status, text};
}

std::string Lines(int n) {
  std::string s;
  for (int i = n; i > 0; --i) s += "user" + std::to_string(100000 + i) + " == t\n";
  return s;
}

bool HasText(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Links under the run-file names, to a file of someone else's and to names
// that do not exist yet: no run follows them.
TEST(AddrmapPosix, FollowsNoLinkPlantedInTmp) {
  ScratchDir dir, tmp, victims;
  testutil::TempEnv env(tmp.Str(), std::nullopt);
  WriteFile(victims.File("precious"), "precious bytes");
  const std::vector<std::string> names = FirstRunFileNames(30);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path to =
        i % 2 ? victims.Path() / "precious" : victims.Path() / ("new" + std::to_string(i));
    fs::create_symlink(to, tmp.Path() / names[i]);
  }
  WriteFile(dir.File("in.txt"), Lines(2000));
  Result r = RunProgram(dir, dir.File("in.txt"), dir.File("out.bin"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("rror"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir.File("out.bin")).substr(addrmap::kHeaderLen, 10), "user100001");
  EXPECT_TRUE(ReadFile(victims.File("precious")) == "precious bytes") << "the victim was written";
  EXPECT_EQ(victims.List(), std::vector<std::string>{"precious"}) << "no file made through a link";
  for (const auto& n : names) EXPECT_TRUE(fs::is_symlink(tmp.Path() / n)) << n;
  EXPECT_EQ(tmp.List().size(), names.size());
}

// A device is no alias file: refused before anything is written.
TEST(AddrmapPosix, RefusesADeviceAsAliasFile) {
  ScratchDir dir;
  WriteFile(dir.File("in.txt"), "a == b\n");
  Result r = RunProgram(dir, dir.File("in.txt"), "/dev/full");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(HasText(r.output,
                      "Error opening output file '/dev/full'.\nReason: it is not a regular file\n"))
      << r.output;
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Writes that fail (here past a file-size limit, as on a full disk): exit
// status 3 with the reason, the old alias file as it was, nothing half
// written left beside it.
TEST(AddrmapPosix, FailedWritesExitWith3AndKeepTheOldAliasFile) {
  ScratchDir dir, tmp;
  testutil::TempEnv env(tmp.Str(), std::nullopt);
  WriteFile(dir.File("in.txt"), Lines(2000));
  WriteFile(dir.File("out.bin"), "old alias file");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Result r = RunProgram(dir, dir.File("in.txt"), dir.File("out.bin"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(HasText(r.output, "Error writing to output file.\nReason: File too large\n"))
      << r.output;
  EXPECT_TRUE(HasText(r.output, "The alias file '" + dir.File("out.bin") + "' was not changed.\n"))
      << r.output;
  EXPECT_TRUE(ReadFile(dir.File("out.bin")) == "old alias file")
      << "the old alias file was changed";
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.txt", "out.bin"}));
  EXPECT_TRUE(tmp.List().empty());
}

// An alias file name that is a link: the file it names is replaced (keeping
// its permissions) and the link stays; a link to the source is the source.
TEST(AddrmapPosix, ReplacesTheFileALinkNamesAndKnowsALinkToTheSource) {
  ScratchDir dir;
  fs::create_directory(dir.Path() / "real");
  WriteFile(dir.File("in.txt"), "a == b\n");
  WriteFile(dir.File("real/aliases.bin"), "old");
  ::chmod(dir.File("real/aliases.bin").c_str(), 0640);
  fs::create_symlink(dir.Path() / "real" / "aliases.bin", dir.Path() / "out.bin");
  Result r = RunProgram(dir, dir.File("in.txt"), dir.File("out.bin"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "out.bin"));
  EXPECT_EQ(ReadFile(dir.File("real/aliases.bin")).size(),
            addrmap::kHeaderLen + addrmap::kRecordLen);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("real/aliases.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testutil::ScratchDir::View(dir.File("real")).List(),
            std::vector<std::string>{"aliases.bin"});

  fs::create_symlink(dir.Path() / "in.txt", dir.Path() / "link-to-source");
  r = RunProgram(dir, dir.File("in.txt"), dir.File("link-to-source"));
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(HasText(r.output, "are the same file.\n")) << r.output;
  EXPECT_EQ(ReadFile(dir.File("in.txt")), "a == b\n");
}

}  // namespace
