/*
 * The platform-independent half of the file layer: the two test hooks, the stdio-backed File
 * methods, a buffered reader and the cross-volume move. Every File operation asks Fault() before
 * it touches the stream, and an injected fault sets failed_ so Error() reports it later.
 * Write-type opens and the file-system mutations call MutationPoint() first. ByteReader keeps a
 * window buf_[0..len_) at file offset base_ with cursor pos_ and refills it from its File on
 * demand. FsMove tries a plain rename and copies only when the rename failed between volumes.
 */
#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

namespace foldmend {

namespace {
// Function-local statics, created on first use; an empty std::function means no hook is installed.
std::function<void()>& MutationHook() {
  static std::function<void()> h;
  return h;
}
FaultHook& InstalledFaultHook() {
  static FaultHook h;
  return h;
}
}  // namespace

void SetMutationHook(std::function<void()> h) { MutationHook() = std::move(h); }
void SetFaultHook(FaultHook h) { InstalledFaultHook() = std::move(h); }
// False whenever no hook is installed, so without one every operation runs normally.
bool Fault(FileOp op, const std::string& path) {
  return InstalledFaultHook() && InstalledFaultHook()(op, path);
}
void MutationPoint() {
  if (MutationHook()) MutationHook()();
}

bool File::Open(const std::string& path, const char* mode) {
  Close();
  // Only modes starting with w or a create or truncate a file, so only they count as mutations;
  // "r+b" does not.
  if (mode[0] == 'w' || mode[0] == 'a') MutationPoint();
  // Cleared on each open so a fault injected on an earlier file does not show in Error() for this
  // one.
  failed_ = false;
  path_ = path;
  if (Fault(FileOp::kOpen, path)) return false;
  // On POSIX, ResolveCase lets a name given in another case open the existing entry.
  f_ = std::fopen(ResolveCase(path).c_str(), mode);
  return f_ != nullptr;
}

bool File::Close() {
  if (!f_) return true;
  // The fault is asked first, but fclose still runs, so the stream is released even when a failure
  // is injected.
  bool failed = Fault(FileOp::kClose, path_);
  bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok && !failed;
}

bool File::CommitAndClose() {
  // Sync runs first, and Close runs even if Sync failed, so the file is closed either way.
  bool ok = Sync();
  return Close() && ok;
}

std::size_t File::Read(void* buf, std::size_t n) {
  if (!f_) return 0;
  // failed_ lets a later Error() tell an injected fault from the end of the file, which also reads
  // 0 bytes.
  if (Fault(FileOp::kRead, path_)) return failed_ = true, 0;
  return std::fread(buf, 1, n, f_);
}
std::size_t File::Write(const void* buf, std::size_t n) {
  if (!f_) return 0;
  if (Fault(FileOp::kWrite, path_)) return failed_ = true, 0;
  return std::fwrite(buf, 1, n, f_);
}
bool File::Flush() {
  // Without an open file Flush is false and the hook is not asked.
  if (f_ && Fault(FileOp::kFlush, path_)) return failed_ = true, false;
  return f_ && std::fflush(f_) == 0;
}
char* File::Gets(char* buf, int n) {
  if (!f_) return nullptr;
  if (Fault(FileOp::kRead, path_)) return failed_ = true, nullptr;
  return std::fgets(buf, n, f_);
}
// ferror is asked only while a stream is open; after Close, only an injected fault is remembered.
bool File::Error() const { return failed_ || (f_ && std::ferror(f_)); }

bool File::AppendByBlocks(File& from, std::uint64_t at, std::uint64_t n,
                          std::vector<unsigned char>& buf) {
  // The source is positioned once, and its reads then run sequentially. Writes go to this file's
  // current position, so consecutive calls append. When n is zero nothing is seeked or read.
  if (n > 0 && !from.Seek(at)) return false;
  while (n > 0) {
    // Each round copies at most one buffer: with 64 KiB and n = 150000, the rounds are 65536,
    // 65536 and 18928.
    std::size_t k = n < buf.size() ? static_cast<std::size_t>(n) : buf.size();
    if (from.Read(buf.data(), k) != k || Write(buf.data(), k) != k) return false;
    n -= k;
  }
  return true;
}

bool File::CopyByBlocks(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                        std::vector<unsigned char>& buf) {
  // An empty buffer is grown to 64 KiB here before use.
  if (buf.empty()) buf.resize(1 << 16);
  while (n > 0) {
    std::size_t k = n < buf.size() ? static_cast<std::size_t>(n) : buf.size();
    // Positional calls leave the stream positions to ReadAt and WriteAt; a short read or write
    // ends the copy with false.
    if (from.ReadAt(at, buf.data(), k) != k || !WriteAt(to_at, buf.data(), k)) return false;
    at += k;
    to_at += k;
    n -= k;
  }
  return true;
}

std::uint64_t File::Size() {
  if (!f_) return 0;
  // The size is the end position, and the old position is restored so callers keep reading where
  // they were.
  std::uint64_t here = Tell();
  SeekEnd();
  std::uint64_t end = Tell();
  Seek(here);
  return end;
}

bool ByteReader::Fill() {
  // The consumed window's length moves into base_, so base_ stays the offset of buf_[0]: base_ 0
  // and len_ 65536 become base_ 65536.
  base_ += len_;
  pos_ = len_ = 0;
  // A zero-byte read (end of file or error) leaves an empty window and returns false.
  len_ = f_.Read(buf_, sizeof buf_);
  return len_ > 0;
}

bool ByteReader::Seek(std::uint64_t p) {
  // A position inside the window, or just past its last byte, only moves the cursor: base_ 65536,
  // len_ 1000 and p 66000 give pos_ 464 with no file seek.
  if (p >= base_ && p <= base_ + len_) {
    pos_ = static_cast<std::size_t>(p - base_);
    return true;
  }
  // Otherwise the file is seeked and the window emptied at p, so the next read refills from there.
  if (!f_.Seek(p)) return false;
  base_ = p;
  pos_ = len_ = 0;
  return true;
}

std::size_t ByteReader::Read(void* dst, std::size_t n) {
  auto* out = static_cast<unsigned char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    // A failed refill leaves done short, which callers take as the end of the file.
    if (pos_ == len_ && !Fill()) break;
    std::size_t k = std::min(n - done, len_ - pos_);
    std::memcpy(out + done, buf_ + pos_, k);
    pos_ += k;
    done += k;
  }
  return done;
}

bool ByteReader::SkipTo(unsigned char c) {
  for (;;) {
    if (pos_ == len_ && !Fill()) return false;
    // Only the unread part of the window is searched; pos_ lands just past the match, so the
    // matching byte is consumed.
    const void* hit = std::memchr(buf_ + pos_, c, len_ - pos_);
    if (hit) {
      pos_ = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buf_) + 1;
      return true;
    }
    // No match in this window: all of it is consumed and the next round refills.
    pos_ = len_;
  }
}

bool FsCopyNew(const std::string& from, const std::string& to) {
  File in, out;
  if (!in.Open(from, "rb") || !out.CreateNew(to)) return false;
  // thread_local keeps the 64 KiB buffer off the stack and unshared between threads.
  static thread_local unsigned char buf[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = in.Read(buf, sizeof buf);
    // Read returns 0 both at the end of the file and on an error; the Error() check after the loop
    // tells them apart.
    if (n == 0) break;
    if (out.Write(buf, n) != n) {
      ok = false;
      break;
    }
  }
  ok = ok && !in.Error();
  // The commit runs even after a failure, so the output is closed before it is removed.
  ok = out.CommitAndClose() && ok;
  if (!ok) FsRemove(to);
  return ok;
}

namespace {
std::string FolderOf(const std::string& path) {
  // Cuts after the last backslash, slash or colon and keeps the separator; a bare name gives an
  // empty folder, which FsSyncDir treats as the current directory.
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
}  // namespace

bool FsMove(const std::string& from, const std::string& to) {
  if (FsRename(from, to)) return true;
  // Any other failure, such as an existing target, is returned as it is.
  if (!FsLastErrorIsCrossVolume()) return false;
  // The copy is made under a name of its own on the target's volume and
  // committed there; only then does it take the target's name, in one step.
  std::string work = to + ".new";
  // Takes the first unused name of to.new, to.new1 … to.new99; if all exist, the last is kept and
  // FsCopyNew refuses it, since it never overwrites.
  for (int i = 1; FsExists(work) && i < 100; ++i) work = to + ".new" + std::to_string(i);
  if (!FsCopyNew(from, work)) return false;
  // FsRename never replaces, so this fails if `to` appeared meanwhile; the committed copy is then
  // dropped.
  if (!FsRename(work, to)) {
    FsRemove(work);
    return false;
  }
  FsSyncDir(FolderOf(to));
  FsRemove(from);  // the data is in place: a source left behind loses nothing
  return true;
}

}  // namespace foldmend
