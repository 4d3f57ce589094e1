// Files the plug-in rewrites whole (settings, flags, statistics, pattern and
// list files, the correction record, messages) are replaced in one step: a
// write, flush, close or rename that fails leaves the old file byte for byte
// and no temporary file, and the caller hears of the failure; readers never
// see a cut or mixed file while several threads replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/msgsave.h"
#include "platform/wholefile.h"
#include "storage/inifile.h"
#include "testutil.h"
#include "text/mystrlist.h"

namespace chaffguard {
namespace {

// A writer of the plug-in: replaces the file at `path` with its new text;
// false when it reported a failure (answer or exception).
struct Writer {
  const char* name;
  std::function<bool(const std::string& path)> write;
  std::string expected;  // the file's bytes after a write that succeeds
};

bool Reports(const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Longer than every new text, so a new text written over it in place would
// leave a tail of it.
const std::string kOld =
    "[section]\r\nkey=old value that is longer than the new one\r\nother=1\r\n\r\n";

std::vector<Writer> Writers() {
  return {
      {"OverwriteFile", [](const std::string& p) { return OverwriteFile(p, "new\r\n"); },
       "new\r\n"},
      {"settings file (IniFile::Save)",
       [](const std::string& p) {
         return Reports([&] {
           IniFile ini;
           ini.Load(p);
           ini.WriteString("section", "key", "2");
           ini.Save(p);
         });
       },
       "[section]\r\nkey=2\r\nother=1\r\n\r\n"},
      {"list file (TMyStringList::SaveToFile)",
       [](const std::string& p) {
         return Reports([&] {
           TMyStringList list;
           list.lines = {"a", "b"};
           list.SaveToFile(p);
         });
       },
       "a\r\nb\r\n"},
      {"message (ReplaceFileLines)",
       [](const std::string& p) {
         return Reports([&] { ReplaceFileLines(p, {"X-Mark: 1", "body"}); });
       },
       "X-Mark: 1\r\nbody\r\n"},
  };
}

struct FailurePoint {
  const char* name;
  FileOp op;
};
constexpr FailurePoint kFailurePoints[] = {
    {"write (disk full)", FileOp::kWrite},
    {"flush to disk", FileOp::kFlush},
    {"close", FileOp::kClose},
    {"rename over the old file", FileOp::kReplace},
};

class ReplaceFile : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const FailurePoint& f : kFailurePoints) FailFileOps(f.op, 0);
  }
};

TEST_F(ReplaceFile, FailureAtAnyPointKeepsTheOldFileAndLeavesNoTemporary) {
  for (const Writer& w : Writers()) {
    for (const FailurePoint& f : kFailurePoints) {
      SCOPED_TRACE(std::string(w.name) + ", failing " + f.name);
      testutil::ScratchDir dir;
      const std::string path = dir.File("target.txt");
      testutil::WriteFile(path, kOld);
      FailFileOps(f.op, 1);
      EXPECT_FALSE(w.write(path)) << "the failure is reported";
      FailFileOps(f.op, 0);
      EXPECT_EQ(testutil::ReadFile(path), kOld);
      EXPECT_EQ(dir.List(), std::vector<std::string>{"target.txt"});
    }
  }
}

TEST_F(ReplaceFile, WriteThatSucceedsHoldsExactlyTheNewBytes) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    testutil::ScratchDir dir;
    const std::string path = dir.File("target.txt");
    testutil::WriteFile(path, kOld);
    EXPECT_TRUE(w.write(path));
    EXPECT_EQ(testutil::ReadFile(path), w.expected) << "no tail of the old text";
    EXPECT_EQ(dir.List(), std::vector<std::string>{"target.txt"});
  }
  // A file that did not exist is created.
  testutil::ScratchDir dir;
  EXPECT_TRUE(OverwriteFile(dir.File("fresh.txt"), "fresh"));
  EXPECT_EQ(testutil::ReadFile(dir.File("fresh.txt")), "fresh");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"fresh.txt"});
}

// Threads of one process (as hosts sharing a data folder do) replace one file
// with texts of different lengths while another reads it: every read is one
// whole text, and no temporary file is left or taken by two writers.
TEST_F(ReplaceFile, ThreadsReplacingOneFileNeverShowACutOrMixedText) {
  testutil::ScratchDir dir;
  const std::string path = dir.File("shared.txt");
  constexpr int kWriters = 4;
  constexpr int kRounds = 40;
  std::vector<std::string> texts;
  for (int i = 0; i < kWriters; ++i)
    texts.push_back(std::string(static_cast<size_t>(400000 - 90000 * i), "abcd"[i]));
  ASSERT_TRUE(OverwriteFile(path, texts[0]));
  std::atomic<int> writers_left{kWriters};
  std::atomic<int> failed_writes{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      for (int r = 0; r < kRounds; ++r)
        if (!OverwriteFile(path, texts[static_cast<size_t>(i)])) ++failed_writes;
      --writers_left;
    });
  }
  int reads = 0, bad_reads = 0;
  std::string seen_bad;
  while (writers_left.load() > 0) {
    std::string got;
    const FileRead read = ReadWholeFile(path, got);
    // A pause between reads, as every real reader has: on Windows a file
    // cannot be renamed over while it is open, and a reader that never lets
    // go would hold the writers past their wait (under Wine on a busy
    // machine it did, for 6 to 9 of the 160 writes).
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (read != FileRead::kOk) continue;  // opened while being renamed over
    ++reads;
    if (std::find(texts.begin(), texts.end(), got) == texts.end()) {
      ++bad_reads;
      seen_bad = got.substr(0, 16) + "... (" + std::to_string(got.size()) + " bytes)";
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed_writes.load(), 0);
  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads; one: " << seen_bad;
  EXPECT_EQ(dir.List(), std::vector<std::string>{"shared.txt"});
}

}  // namespace
}  // namespace chaffguard
