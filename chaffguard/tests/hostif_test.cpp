// The host interface block as the mail server lays it out: every operation
// is read from its own byte offset, written here by number rather than
// through the names the plug-in and the stand-in host share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interface/hostapi.h"

namespace chaffguard {
namespace {

// Which operations were called, in order.
std::string g_calls;

const char* CG_CDECL QueryValue(int index) {
  g_calls += "query" + std::to_string(index) + " ";
  return "value";
}
int CG_CDECL Classify(const char*, char* user, char* host) {
  g_calls += "classify ";
  std::strcpy(user, "bob");
  std::strcpy(host, "localhost");
  return 1;
}
int CG_CDECL Mailbox(char* path, const char* user, const char*) {
  g_calls += "mailbox ";
  std::strcpy(path, "C:\\MAIL\\");
  std::strcat(path, user);
  return 1;
}
const char kGSender[] = "eve@ext.org";
int CG_CDECL JobInfoOf(void*, void* record) {
  g_calls += "jobinfo ";
  auto* r = static_cast<unsigned char*>(record);
  const uint32_t flags = 0x10900;
  std::memcpy(r + 5, &flags, sizeof flags);
  const char* sender = kGSender;
  std::memcpy(r + (sizeof(void*) == 4 ? 10 : 16), &sender, sizeof sender);
  std::strcpy(reinterpret_cast<char*>(r + 102), "0123456789ABCDEFGHIJKL");
  return 1;
}
const char* CG_CDECL Recipient(void*, int zero, void*) {
  g_calls += "recipient" + std::to_string(zero) + " ";
  return "bob@localhost";
}
void CG_CDECL Log(int zero, int priority, const char* text) {
  g_calls += "log" + std::to_string(zero) + "/" + std::to_string(priority) + ":" + text + " ";
}
int CG_CDECL JobFile(void*, char* buffer, int size) {
  g_calls += "jobfile" + std::to_string(size) + " ";
  std::strcpy(buffer, "C:\\QUEUE\\J.QDF");
  return 1;
}
void CG_CDECL Release(void*) { g_calls += "release "; }

template <typename Fn>
void Put(std::vector<unsigned char>& block, size_t offset, Fn fn) {
  ASSERT_LE(offset + sizeof fn, block.size());
  std::memcpy(block.data() + offset, &fn, sizeof fn);
}

TEST(HostInterfaceBlock, EveryOperationIsReadFromItsOffsetInTheBlockOfThisWordSize) {
  // 32-bit: the server's own block of 698 bytes; 64-bit: 8-byte slots from 16.
  struct Layout {
    size_t size, query, classify, mailbox, jobinfo, recipient, log, jobfile, release;
  };
  const Layout layout = sizeof(void*) == 4 ? Layout{698, 10, 14, 42, 102, 122, 358, 682, 686}
                                           : Layout{80, 16, 24, 32, 40, 48, 56, 64, 72};
  ASSERT_EQ(hostif::kBlockSize, layout.size);
  std::vector<unsigned char> block(layout.size, 0xEE);  // the opaque bytes hold junk
  block[4] = 4;
  block[5] = 1;
  Put(block, layout.query, &QueryValue);
  Put(block, layout.classify, &Classify);
  Put(block, layout.mailbox, &Mailbox);
  Put(block, layout.jobinfo, &JobInfoOf);
  Put(block, layout.recipient, &Recipient);
  Put(block, layout.log, &Log);
  Put(block, layout.jobfile, &JobFile);
  Put(block, layout.release, &Release);

  HostApi api;
  ASSERT_TRUE(api.Copy(block.data()));
  EXPECT_TRUE(api.InterfaceOk());
  EXPECT_TRUE(api.JobFileInterface());
  g_calls.clear();
  EXPECT_EQ(api.QueryHostValue(8), "value");
  EXPECT_EQ(api.MailboxOf("bob@localhost"), "C:\\MAIL\\bob");
  int job = 0;
  const JobInfo info = api.ReadJobInfo(&job);
  EXPECT_EQ(info.flags, 0x10900u);
  EXPECT_EQ(info.sender, "eve@ext.org");
  EXPECT_EQ(info.job_id, "0123456789ABCDEFGHIJ");
  EXPECT_EQ(api.NextJobRecipient(&job), "bob@localhost");
  api.HostLog(20, "hello");
  EXPECT_EQ(api.JobFilePath(&job), "C:\\QUEUE\\J.QDF");
  api.ReleaseJob(&job);
  EXPECT_EQ(g_calls,
            "query8 classify mailbox jobinfo recipient0 log0/20:hello jobfile1024 release ");
}

TEST(HostInterfaceBlock, OnlyTheFirstBytesOfTheBlockAreCopied) {
  // A block exactly as long as this layout's is enough, and the copy stays
  // the plug-in's own when the host changes its block afterwards.
  std::vector<unsigned char> block(hostif::kBlockSize, 0);
  block[4] = 2;
  block[5] = 19;
  HostApi api;
  ASSERT_TRUE(api.Copy(block.data()));
  block[5] = 20;
  EXPECT_FALSE(api.InterfaceOk());
  EXPECT_EQ(api.QueryHostValue(1), "");  // a null operation answers empty
  EXPECT_FALSE(api.Copy(nullptr));
}

}  // namespace
}  // namespace chaffguard
