/*
 * Wraps the host's interface block. The block is copied once by Copy, and each call loads its
 * function pointer from that copy at a fixed offset. A null slot gives an empty or 0 answer. Host
 * answers are copied out of zero-initialised fixed buffers into std::string. Copy must come first,
 * because block_ starts as all zero bytes and every call then falls back to its empty answer.
 * ReadJobInfo fills record_, which NextJobRecipient hands back to the host, so recipients of a job
 * are read only after ReadJobInfo for that job. MailboxOf, IsLocal and IsFaked add a length check
 * to ClassifyAddress's result code.
 */
#include "interface/hostapi.h"

#include <cstring>

#include "text/cgtext.h"

namespace chaffguard {

using namespace hostif;

// Reading stops at the first NUL or after max bytes, whichever comes first, so an unterminated
// buffer still ends. For example, "abcd" with max 2 gives "ab".
std::string HostString(const char* s, size_t max) {
  if (!s) return std::string();
  size_t n = 0;
  while (n < max && s[n] != '\0') ++n;
  return std::string(s, n);
}

bool HostApi::Copy(const void* block) {
  if (!block) return false;
  // Exactly kBlockSize bytes are read, so the caller's block must be at least that long; later
  // changes to the host's own block are not seen.
  std::memcpy(block_.data(), block, kBlockSize);
  return true;
}

std::string HostApi::QueryHostValue(int index) const {
  auto fn = Get<QueryHostValueFn>(kQueryHostValue);
  return fn ? HostString(fn(index), kMaxHostString) : std::string();
}

int HostApi::ClassifyAddress(const std::string& address, std::string* user,
                             std::string* host) const {
  auto fn = Get<ClassifyAddressFn>(kClassifyAddress);
  if (!fn) return 0;
  // The buffers are zeroed so that a host that writes nothing yields "". Reading at most
  // kAddressBuffer - 1 bytes keeps the read inside the 256-byte buffer.
  char u[kAddressBuffer] = {};
  char h[kAddressBuffer] = {};
  int r = fn(address.c_str(), u, h);
  if (user) *user = HostString(u, kAddressBuffer - 1);
  if (host) *host = HostString(h, kAddressBuffer - 1);
  return r;
}

std::string HostApi::LocalMailboxPath(const std::string& user, const std::string& host) const {
  auto fn = Get<LocalMailboxPathFn>(kLocalMailboxPath);
  if (!fn) return std::string();
  char p[kPathBuffer] = {};
  fn(p, user.c_str(), host.c_str());
  return HostString(p, kPathBuffer - 1);
}

JobInfo HostApi::ReadJobInfo(void* job) {
  // The record is cleared on every call so that a host filling only part of it cannot leave the
  // sender or job ID of an earlier job behind.
  record_.fill(0);
  JobInfo info;
  auto fn = Get<ReadJobInfoFn>(kReadJobInfo);
  if (!fn) return info;
  fn(job, record_.data());
  std::memcpy(&info.flags, record_.data() + kRecordFlags, sizeof info.flags);
  const char* sender = nullptr;
  std::memcpy(&sender, record_.data() + kRecordSender, sizeof sender);
  info.sender = HostString(sender, kMaxHostString);
  // The job ID may run to the end of the record, which is 132 - 102 = 30 bytes, and is then cut to
  // kMaxJobId (20).
  std::string id = HostString(reinterpret_cast<const char*>(record_.data() + kRecordJobId),
                              kRecordSize - kRecordJobId);
  if (id.size() > kMaxJobId) id.resize(kMaxJobId);
  info.job_id = id;
  return info;
}

std::string HostApi::NextJobRecipient(void* job) {
  auto fn = Get<NextJobRecipientFn>(kNextJobRecipient);
  // The record filled by ReadJobInfo is passed back to the host. A null answer and "" both come
  // out as "", which ends the recipient list.
  return fn ? HostString(fn(job, 0, record_.data()), kMaxHostString) : std::string();
}

void HostApi::HostLog(int priority, const std::string& text) const {
  auto fn = Get<HostLogFn>(kHostLog);
  if (fn) fn(0, priority, text.c_str());
}

std::string HostApi::JobFilePath(void* job) const {
  auto fn = Get<JobFilePathFn>(kJobFilePath);
  if (!fn) return std::string();
  char buf[kJobFileBuffer] = {};
  fn(job, buf, static_cast<int>(kJobFileBuffer));
  return HostString(buf, kJobFileBuffer - 1);
}

void HostApi::ReleaseJob(void* job) const {
  auto fn = Get<ReleaseJobFn>(kReleaseJob);
  if (fn) fn(job);
}

std::string HostApi::MailboxOf(const std::string& address) const {
  if (address.empty() || address.size() > kMaxClassifiedAddress) return std::string();
  std::string user, host;
  // Only class 1 has a mailbox. Any other class, or an address outside 1..60 characters, gives "".
  if (ClassifyAddress(address, &user, &host) != 1) return std::string();
  return LocalMailboxPath(user, host);
}

bool HostApi::IsLocal(const std::string& address) const {
  if (address.empty() || address.size() > kMaxClassifiedAddress) return false;
  int r = ClassifyAddress(address, nullptr, nullptr);
  return r == 1 || r == 2;
}

bool HostApi::IsFaked(const std::string& address) const {
  // The check runs on the plain form rather than on the address as given; an empty plain form is
  // never faked.
  std::string plain = PlainAddress(address);
  if (plain.empty() || plain.size() > kMaxClassifiedAddress) return false;
  return ClassifyAddress(plain, nullptr, nullptr) == -1;
}

}  // namespace chaffguard
