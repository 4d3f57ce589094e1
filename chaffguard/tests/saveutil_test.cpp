#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <set>
#include <thread>

#include "bayes/saveutil.h"
#include "platform/wholefile.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
  LocalDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.ms = ms;
  return t;
}

TEST(UniqueName, EncodesTheTimeProductAndMillisecondsInEightLetters) {
  // 9*3*5*10*20*30 = 810000, 400 ms -> byte 100.
  EXPECT_EQ(UniqueName(At(2009, 3, 5, 10, 20, 30, 400)), "AAGF2EDE");
  // The product wraps modulo 2^32: 99*12*31*23*59*59 = 2948560164, 999 ms -> 249.
  EXPECT_EQ(UniqueName(At(2099, 12, 31, 23, 59, 59, 999)), "X89ZLKH3");
  EXPECT_EQ(UniqueName(At(2009, 3, 5, 0, 20, 30, 0)), "AAAAAAAA");
}

TEST(CorrectionRequest, IsWrittenAsNewCnmFilesInACreatedDirectory) {
  testutil::ScratchDir dir;
  const std::string box = dir.File("MAIL/spam");
  std::set<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    std::string p = StoreCorrectionRequest(box, {"Subject: x", "", "body " + std::to_string(i)});
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.substr(p.size() - 4), ".CNM");
    paths.insert(p);
  }
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(testutil::ReadFile(*paths.begin()).substr(0, 14), "Subject: x\r\n\r\n");
}

TEST(UniqueName, EncodesFortyBitValuesFromTheTop) {
  EXPECT_EQ(EncodeUniqueName(0), "AAAAAAAA");
  EXPECT_EQ(EncodeUniqueName(1), "AAAAAAAB");
  EXPECT_EQ(EncodeUniqueName(32), "AAAAAABA");
  EXPECT_EQ(EncodeUniqueName((uint64_t{1} << 40) - 1), "99999999");
  EXPECT_EQ(UniqueNameValue(At(2009, 3, 5, 10, 20, 30, 400)), (uint64_t{810000} << 8) | 100);
}

// In a second whose time product is 0 only the 250 millisecond steps tell
// names apart; with the clock standing still there is one. Every request is
// still stored, in the following names of the 40-bit space, at once.
TEST(CorrectionRequest, KeepsEveryRequestWhileTheClockGivesOneName) {
  struct Instant {
    LocalDateTime t;
    const char* first;
  };
  const Instant instants[] = {
      {At(2026, 12, 12, 10, 0, 30, 0), "AAAAAAAA"},    // minute 0
      {At(2026, 12, 12, 0, 15, 30, 996), "AAAAAAH3"},  // hour 0, the last 4 ms step
      {At(2009, 3, 5, 10, 20, 30, 400), "AAGF2EDE"},   // a non-zero product
  };
  constexpr int kRequests = 300;  // more than the 250 names of such a second
  for (const auto& instant : instants) {
    SCOPED_TRACE(instant.first);
    testutil::ScratchDir dir;
    SetNowForTesting(&instant.t);
    std::vector<std::string> paths;
    for (int i = 0; i < kRequests; ++i)
      paths.push_back(StoreCorrectionRequest(dir.Str(), {"Subject: " + std::to_string(i)}));
    SetNowForTesting(nullptr);
    const uint64_t start = UniqueNameValue(instant.t);
    for (int i = 0; i < kRequests; ++i) {
      ASSERT_EQ(paths[static_cast<size_t>(i)],
                JoinPath(dir.Str(), EncodeUniqueName(start + static_cast<uint64_t>(i)) + ".CNM"));
      ASSERT_EQ(testutil::ReadFile(paths[static_cast<size_t>(i)]),
                "Subject: " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(paths.front().substr(paths.front().size() - 12, 8), instant.first);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), kRequests);
  }
}

// Another host lists the mailbox while a request is being stored: a request
// shows under its .CNM name only whole and closed, never cut short or still
// held open by its writer (which another process could not open, and would
// set aside as unreadable).
TEST(CorrectionRequest, AppearsUnderItsNameOnlyWhole) {
  testutil::ScratchDir dir;
  const std::string body(4 << 20, 'x');
  constexpr int kRequests = 20;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kRequests; ++i)
      StoreCorrectionRequest(dir.Str(), {"Subject: big", "", body, "end"});
    done = true;
  });
  std::set<std::string> seen;
  int cut = 0;
  while (!done || seen.size() < kRequests) {
    const bool last_look = done;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".CNM" || seen.count(name)) continue;
      std::string text;
      if (ReadWholeFile(e.path().string(), text) != FileRead::kOk || text.size() < body.size() ||
          text.substr(text.size() - 5) != "end\r\n")
        ++cut;
      seen.insert(name);
    }
    if (last_look) break;
  }
  writer.join();
  EXPECT_EQ(cut, 0) << "requests seen before they were whole";
  EXPECT_EQ(seen.size(), size_t{kRequests});
}

// The bytes are committed to the disk before the name appears: a failing
// flush, close or placing stores nothing and leaves no temporary file; the
// next attempt, under another name, keeps the request.
TEST(CorrectionRequest, IsCommittedBeforeItsNameAppears) {
  for (FileOp op : {FileOp::kFlush, FileOp::kClose, FileOp::kReplace}) {
    SCOPED_TRACE(static_cast<int>(op));
    testutil::ScratchDir dir;
    FailFileOps(op, 1, 10);
    EXPECT_EQ(StoreCorrectionRequest(dir.Str(), {"Subject: x"}), "");
    FailFileOps(op, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing stored, no temporary file";
    FailFileOps(op, 1);
    const std::string path = StoreCorrectionRequest(dir.Str(), {"Subject: y"});
    FailFileOps(op, 0);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(testutil::ReadFile(path), "Subject: y\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

TEST(CorrectionRequest, GivesAnEmptyPathWhenNoFileCanBeCreated) {
  testutil::ScratchDir dir;
  testutil::WriteFile(dir.File("file"), "x");
  EXPECT_EQ(StoreCorrectionRequest(dir.File("file/sub"), {"a"}), "");
}

}  // namespace
}  // namespace chaffguard
