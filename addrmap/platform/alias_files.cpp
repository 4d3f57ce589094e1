/*
 * Implements AliasFileWriter on top of the per-system sys calls. Records written through Stream()
 * go to a temporary file beside the final one, and only Commit's rename replaces the final file.
 * Create must come first, and Commit or Abandon then ends the cycle. The destructor calls Abandon,
 * so a writer dropped without Commit leaves the final file as it was.
 */
#include "platform/alias_files.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace addrmap {

namespace {
// A 64 KiB stdio buffer, held in buffer_ for as long as stream_ is open.
constexpr std::size_t kStreamBuffer = std::size_t{1} << 16;
// With process number 4000 and the names taken, Create tries ".4000.tmp", ".4001.tmp" and so on up
// to ".4999.tmp".
constexpr int kTempNameTries = 1000;

std::string StreamError(int e) { return e != 0 ? std::strerror(e) : "input/output error"; }
}  // namespace

bool AliasFileWriter::Create(const std::string& final_path, std::string* why) {
  Abandon();
  final_path_ = sys::FollowLink(final_path);
  const unsigned long pid = sys::ProcessNumber();
  for (int i = 0; i < kTempNameTries; ++i) {
    temp_path_ = final_path_ + "." + std::to_string(pid + static_cast<unsigned long>(i)) + ".tmp";
    bool taken = false;
    stream_ = sys::CreateNewStream(temp_path_, final_path_, &taken, why);
    if (stream_) break;
    // Any failure other than a taken name ends the search at once, with the system's reason
    // already in why.
    if (!taken) return false;
  }
  if (!stream_) {
    *why = "every name tried for the new file beside it is taken";
    return false;
  }
  // Some C libraries ignore the size unless given the buffer itself.
  buffer_.resize(kStreamBuffer);
  std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
  return true;
}

bool AliasFileWriter::Commit(std::string* why) {
  // errno is cleared so that a flush or stream error that sets no errno still gets the generic
  // text from StreamError.
  errno = 0;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (!ok) *why = StreamError(errno);
  ok = ok && sys::SyncStream(stream_, why);
  // stream_ is emptied before fclose, so a later Abandon or the destructor never closes the same
  // stream twice.
  std::FILE* f = std::exchange(stream_, nullptr);
  errno = 0;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    *why = StreamError(errno);
  }
  ok = ok && sys::RenameOver(temp_path_, final_path_, why);
  // Here the rename has not happened, so only the temporary file goes and any earlier alias file
  // stays.
  if (!ok) sys::RemoveFile(temp_path_);
  temp_path_.clear();
  return ok;
}

void AliasFileWriter::Abandon() {
  if (stream_) std::fclose(std::exchange(stream_, nullptr));
  if (!temp_path_.empty()) sys::RemoveFile(temp_path_);
  temp_path_.clear();
}

}  // namespace addrmap
