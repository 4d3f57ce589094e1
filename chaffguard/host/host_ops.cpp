/*
 * Implements the host operations the plug-in calls through the interface block. FillBlock writes
 * two version bytes and the eight function pointers at their fixed offsets. Each operation reads
 * the process-wide settings from HostConfig() or the Job it receives as an opaque pointer. Text
 * goes back into the plug-in's buffers through CopyOut, which truncates. The settings must be
 * filled in before the plug-in makes its first call.
 */
#include "host/host_ops.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "interface/host_codes.h"
#include "common/path_rules.h"
#include "common/text_case.h"

namespace cg_host {

namespace {

std::string g_value;  // the text QueryHostValue hands out

// Copies at most size - 1 bytes and always writes the terminator, so a long source is cut short:
// "bob" into a 3-byte buffer gives "bo". The size must be at least 1.
void CopyOut(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// A user part that names a folder below MAIL and nothing else.
bool SafeUser(const std::string& user) {
  // "." and ".." would name MAIL itself or its parent, and a slash, backslash or drive colon would
  // reach other folders, so "a/b" or "c:x" is refused.
  return !user.empty() && user != "." && user != ".." &&
         user.find_first_of("/\\:") == std::string::npos;
}

// Every index, known or not, gets a string: unknown ones get "". The pointer refers to the one
// shared g_value, so it holds only until the next call.
const char* CG_CDECL QueryHostValue(int index) {
  const HostSettings& h = HostConfig();
  switch (index) {
    case chaffguard::hostif::kValueQueueDir:
      g_value = h.queue;
      break;
    case chaffguard::hostif::kValueHostName:
      g_value = h.hostname;
      break;
    case chaffguard::hostif::kValueBaseDir:
      g_value = h.base;
      break;
    case chaffguard::hostif::kValueOwnerWindow:
      g_value = h.owner_window;
      break;
    default:
      g_value.clear();
      break;
  }
  return g_value.c_str();
}

int CG_CDECL ClassifyAddress(const char* address, char* user, char* host) {
  const HostSettings& h = HostConfig();
  // A null address is treated as empty. Lowercasing lets "Bob@LocalHost" match the folder "bob"
  // and the configured domain.
  std::string a = address ? common::AsciiLower(address) : std::string();
  size_t at = a.rfind('@');
  std::string u = at == std::string::npos ? a : a.substr(0, at);
  // An address without '@' is taken to be in the configured domain, so "bob" is classified like
  // "bob@localhost".
  std::string d = at == std::string::npos ? common::AsciiLower(h.domain) : a.substr(at + 1);
  // A "+suffix" is dropped before the lookup: "bob+news@localhost" looks for MAIL/bob and hands
  // back "bob".
  size_t plus = u.find('+');
  if (plus != std::string::npos) u.resize(plus);
  const bool in_domain = d == common::AsciiLower(h.domain);
  std::error_code ec;
  // Answer 1 needs all three: the domain matches, the user part is a plain name, and its folder
  // exists. The error_code form turns a failed check into false instead of an exception.
  if (in_domain && SafeUser(u) &&
      std::filesystem::is_directory(common::JoinPath(common::JoinPath(h.base, "MAIL"), u), ec)) {
    CopyOut(user, chaffguard::hostif::kAddressBuffer, u);
    CopyOut(host, chaffguard::hostif::kAddressBuffer, d);
    return 1;
  }
  // A missing alias file reads as empty, so no address gets 2. Each line is compared with the
  // whole lowercased address, suffix included. Trailing CR and spaces are cut off first, so CRLF
  // files match.
  std::ifstream aliases(common::JoinPath(h.base, "local-aliases.txt"));
  std::string line;
  while (std::getline(aliases, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && common::AsciiLower(line) == a) return 2;
  }
  return in_domain ? -1 : 0;
}

// The host argument plays no part in the path. A user part that is not a plain name gives an empty
// path, but the answer is still 1.
int CG_CDECL LocalMailboxPath(char* path, const char* user, const char* host) {
  (void)host;
  const std::string u = user ? user : "";
  CopyOut(path, chaffguard::hostif::kPathBuffer,
          SafeUser(u) ? common::JoinPath(common::JoinPath(HostConfig().base, "MAIL"), u) : "");
  return 1;
}

// The sender goes into the record as a pointer into the Job's own string, so it is valid only
// while that Job lives unchanged. The job ID is cut to the bytes left after kRecordJobId.
int CG_CDECL ReadJobInfo(void* job, void* record) {
  const Job* j = static_cast<const Job*>(job);
  auto* r = static_cast<unsigned char*>(record);
  std::memcpy(r + chaffguard::hostif::kRecordFlags, &j->flags, sizeof j->flags);
  const char* sender = j->sender.c_str();
  std::memcpy(r + chaffguard::hostif::kRecordSender, &sender, sizeof sender);
  CopyOut(reinterpret_cast<char*>(r + chaffguard::hostif::kRecordJobId),
          chaffguard::hostif::kRecordSize - chaffguard::hostif::kRecordJobId, j->id);
  return 1;
}

// Recipients are handed out in order, one per call. Once they are used up, every further call
// answers "" rather than null.
const char* CG_CDECL NextJobRecipient(void* job, int zero, void* record) {
  (void)zero;
  (void)record;
  Job* j = static_cast<Job*>(job);
  if (j->next >= j->recipients.size()) return "";
  return j->recipients[j->next++].c_str();
}

void CG_CDECL HostLog(int zero, int priority, const char* text) {
  (void)zero;
  // The file is opened in append mode and closed on each call, so lines from earlier runs stay. If
  // it cannot be opened, the line is dropped without a report.
  std::FILE* f = std::fopen(common::JoinPath(HostConfig().base, "host.log").c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "%d %s\n", priority, text ? text : "");
  std::fclose(f);
}

int CG_CDECL JobFilePath(void* job, char* buffer, int size) {
  // A size of zero or less writes nothing and answers 0.
  if (size <= 0) return 0;
  CopyOut(buffer, static_cast<size_t>(size), static_cast<const Job*>(job)->file_path);
  return 1;
}

// Only counts the call: the Job belongs to the caller, which keeps it on its stack.
void CG_CDECL ReleaseJob(void* job) { ++static_cast<Job*>(job)->released; }
}  // namespace

HostSettings& HostConfig() {
  // One settings object per process, made on first use.
  static HostSettings settings;
  return settings;
}

// The major and minor numbers are each stored in one byte.
void FillBlock(unsigned char* block, int major, int minor) {
  using namespace chaffguard::hostif;
  block[kVersionMajor] = static_cast<unsigned char>(major);
  block[kVersionMinor] = static_cast<unsigned char>(minor);
  StoreFn<QueryHostValueFn>(block, kQueryHostValue, &QueryHostValue);
  StoreFn<ClassifyAddressFn>(block, kClassifyAddress, &ClassifyAddress);
  StoreFn<LocalMailboxPathFn>(block, kLocalMailboxPath, &LocalMailboxPath);
  StoreFn<ReadJobInfoFn>(block, kReadJobInfo, &ReadJobInfo);
  StoreFn<NextJobRecipientFn>(block, kNextJobRecipient, &NextJobRecipient);
  StoreFn<HostLogFn>(block, kHostLog, &HostLog);
  StoreFn<JobFilePathFn>(block, kJobFilePath, &JobFilePath);
  StoreFn<ReleaseJobFn>(block, kReleaseJob, &ReleaseJob);
}

}  // namespace cg_host
