#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

namespace foldmend {

namespace {
std::function<void()>& hook() {
  static std::function<void()> h;
  return h;
}
FaultHook& fault_hook() {
  static FaultHook h;
  return h;
}
}  // namespace

void set_mutation_hook(std::function<void()> h) { hook() = std::move(h); }
void set_fault_hook(FaultHook h) { fault_hook() = std::move(h); }
bool fault(FileOp op, const std::string& path) { return fault_hook() && fault_hook()(op, path); }
void mutation_point() {
  if (hook()) hook()();
}

bool File::open(const std::string& path, const char* mode) {
  close();
  if (mode[0] == 'w' || mode[0] == 'a') mutation_point();
  failed_ = false;
  path_ = path;
  if (fault(FileOp::kOpen, path)) return false;
  f_ = std::fopen(resolve_case(path).c_str(), mode);
  return f_ != nullptr;
}

bool File::close() {
  if (!f_) return true;
  bool failed = fault(FileOp::kClose, path_);
  bool ok = std::fclose(f_) == 0;
  f_ = nullptr;
  return ok && !failed;
}

bool File::commit_and_close() {
  bool ok = sync();
  return close() && ok;
}

std::size_t File::read(void* buf, std::size_t n) {
  if (!f_) return 0;
  if (fault(FileOp::kRead, path_)) return failed_ = true, 0;
  return std::fread(buf, 1, n, f_);
}
std::size_t File::write(const void* buf, std::size_t n) {
  if (!f_) return 0;
  if (fault(FileOp::kWrite, path_)) return failed_ = true, 0;
  return std::fwrite(buf, 1, n, f_);
}
bool File::flush() {
  if (f_ && fault(FileOp::kFlush, path_)) return failed_ = true, false;
  return f_ && std::fflush(f_) == 0;
}
char* File::gets(char* buf, int n) {
  if (!f_) return nullptr;
  if (fault(FileOp::kRead, path_)) return failed_ = true, nullptr;
  return std::fgets(buf, n, f_);
}
bool File::error() const { return failed_ || (f_ && std::ferror(f_)); }

bool File::append_by_blocks(File& from, std::uint64_t at, std::uint64_t n, std::vector<unsigned char>& buf) {
  if (n > 0 && !from.seek(at)) return false;
  while (n > 0) {
    std::size_t k = n < buf.size() ? static_cast<std::size_t>(n) : buf.size();
    if (from.read(buf.data(), k) != k || write(buf.data(), k) != k) return false;
    n -= k;
  }
  return true;
}

bool File::copy_by_blocks(File& from, std::uint64_t at, std::uint64_t n, std::uint64_t to_at,
                          std::vector<unsigned char>& buf) {
  if (buf.empty()) buf.resize(1 << 16);
  while (n > 0) {
    std::size_t k = n < buf.size() ? static_cast<std::size_t>(n) : buf.size();
    if (from.read_at(at, buf.data(), k) != k || !write_at(to_at, buf.data(), k)) return false;
    at += k;
    to_at += k;
    n -= k;
  }
  return true;
}

std::uint64_t File::size() {
  if (!f_) return 0;
  std::uint64_t here = tell();
  seek_end();
  std::uint64_t end = tell();
  seek(here);
  return end;
}

bool ByteReader::fill() {
  base_ += len_;
  pos_ = len_ = 0;
  len_ = f_.read(buf_, sizeof buf_);
  return len_ > 0;
}

bool ByteReader::seek(std::uint64_t p) {
  if (p >= base_ && p <= base_ + len_) {
    pos_ = static_cast<std::size_t>(p - base_);
    return true;
  }
  if (!f_.seek(p)) return false;
  base_ = p;
  pos_ = len_ = 0;
  return true;
}

std::size_t ByteReader::read(void* dst, std::size_t n) {
  auto* out = static_cast<unsigned char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    if (pos_ == len_ && !fill()) break;
    std::size_t k = std::min(n - done, len_ - pos_);
    std::memcpy(out + done, buf_ + pos_, k);
    pos_ += k;
    done += k;
  }
  return done;
}

bool ByteReader::skip_to(unsigned char c) {
  for (;;) {
    if (pos_ == len_ && !fill()) return false;
    const void* hit = std::memchr(buf_ + pos_, c, len_ - pos_);
    if (hit) {
      pos_ = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buf_) + 1;
      return true;
    }
    pos_ = len_;
  }
}

bool fs_copy_new(const std::string& from, const std::string& to) {
  File in, out;
  if (!in.open(from, "rb") || !out.create_new(to)) return false;
  static thread_local unsigned char buf[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = in.read(buf, sizeof buf);
    if (n == 0) break;
    if (out.write(buf, n) != n) {
      ok = false;
      break;
    }
  }
  ok = ok && !in.error();
  ok = out.commit_and_close() && ok;
  if (!ok) fs_remove(to);
  return ok;
}

namespace {
std::string folder_of(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
}  // namespace

bool fs_move(const std::string& from, const std::string& to) {
  if (fs_rename(from, to)) return true;
  if (!fs_last_error_is_cross_volume()) return false;
  // The copy is made under a name of its own on the target's volume and
  // committed there; only then does it take the target's name, in one step.
  std::string work = to + ".new";
  for (int i = 1; fs_exists(work) && i < 100; ++i) work = to + ".new" + std::to_string(i);
  if (!fs_copy_new(from, work)) return false;
  if (!fs_rename(work, to)) {
    fs_remove(work);
    return false;
  }
  fs_sync_dir(folder_of(to));
  fs_remove(from);  // the data is in place: a source left behind loses nothing
  return true;
}

}  // namespace foldmend
