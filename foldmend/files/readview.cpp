/*
 * Serves byte ranges of one file, either from a whole-file mapping or buffer once Whole has
 * succeeded, or else from a read window that Bytes refills by positional reads and resizes by how
 * often it was reused.
 */
#include "files/readview.h"

#include <algorithm>
#include <new>

namespace foldmend {

ReadView::ReadView(File& f) : f_(f) { size_ = f.Size(); }

ReadView::~ReadView() { Unmap(map_, size_); }

const unsigned char* ReadView::Bytes(std::uint64_t at, std::size_t n) {
  // Testing n against size_ - at only after at <= size_ keeps the check from wrapping; with size
  // 100, at 90 and n 20 it fails.
  if (n > kMaxPiece || at > size_ || n > size_ - at) return nullptr;
  if (map_) return map_ + at;
  if (whole_) return buf_.data() + at;
  // The hit test uses only subtractions, so no sum can wrap.
  if (at >= buf_at_ && n <= buf_len_ && at - buf_at_ <= buf_len_ - n) {
    ++hits_;
    return buf_.data() + (at - buf_at_);
  }
  // A window that served no request since it was read shrinks to a quarter (65536 becomes 16384,
  // never below 64); one that served any doubles, up to kWindow.
  if (buf_len_ > 0)
    window_ = hits_ == 0 ? std::max(kMinWindow, window_ / 4) : std::min(kWindow, window_ * 2);
  hits_ = 0;
  std::uint64_t rest = size_ - at;
  std::size_t k = n > window_ ? n : window_;
  if (k > rest) k = static_cast<std::size_t>(rest);
  // buf_ never shrinks and starts at kWindow bytes, so any request up to kMaxPiece fits.
  if (buf_.size() < k || buf_.empty()) buf_.resize(k > kWindow ? k : kWindow);
  // Cleared before the read so a failed read leaves no window that later requests could hit.
  buf_len_ = 0;
  if (k > 0 && f_.ReadAt(at, buf_.data(), k) != k) return read_failed_ = true, nullptr;
  buf_at_ = at;
  buf_len_ = k;
  return buf_.data();
}

const unsigned char* ReadView::Whole() {
  if (map_) return map_;
  if (whole_) return buf_.data();
  read_failed_ = false;
  if (Fault(FileOp::kRead, f_.Path())) return read_failed_ = true, nullptr;  // a mapping reads too
  map_ = MapReadOnly(f_, size_);
  if (map_) return map_;
  // Guards the size + 1 allocation below; the extra byte keeps the pointer non-null for an empty
  // file.
  if (size_ > SIZE_MAX / 2) return nullptr;
  try {
    buf_.resize(static_cast<std::size_t>(size_) + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  buf_len_ = 0;
  if (size_ > 0 && f_.ReadAt(0, buf_.data(), static_cast<std::size_t>(size_)) != size_)
    return read_failed_ = true, nullptr;
  whole_ = true;
  return buf_.data();
}

}  // namespace foldmend
