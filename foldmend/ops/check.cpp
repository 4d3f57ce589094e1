/*
 * Checks a folder pair and builds one numbered result line. CheckFolder opens the master, then the
 * index, and hands both to Scan. Scan walks the index record by record, testing each record's
 * length, sequence, offset and the Ctrl+Z before its message, and counts repeated IDs through a
 * SeenIds table. When a MasterNotes is given, Scan also stores the file sizes and the byte before
 * each Ctrl+Z for a compaction. CheckMatching runs CheckOneMatch on each matching folder.
 */
#include "ops/check.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "files/readview.h"
#include "files/winfs.h"
#include "folder/format.h"
#include "ops/matching.h"
#include "platform/fileio.h"

namespace foldmend {

// Indexed by status 0..9, in the order of the statuses Scan and CheckFolder return.
const char* const kCheckTexts[10] = {
    "No problems were encountered in this folder",
    "Error opening folder master file",
    "Error opening folder index file",
    "Index file length not multiple of IMESSAGE size",
    "Unexpected EOF encountered in index file",
    "IMESSAGE numbering sequence is invalid in index",
    "Location indicated in master file is out of bounds",
    "Seek failure in master file",
    "Character before start of message is not Ctrl+Z.",
    "Folder contains messages with non-unique IDs",
};

// The number is the status plus 8, so status 3 gives "#011 Index file length not multiple of
// IMESSAGE size". Status 9 prints #017 with the repeat count: three records sharing one ID give
// dups 2.
static std::string ResultLine(int status, int dups) {
  char buf[256];
  if (status == 0)
    std::snprintf(buf, sizeof buf, "%s\r\n", kCheckTexts[0]);
  else if (status == 9)
    std::snprintf(buf, sizeof buf, "#%03d Folder contains %d messages with non-unique IDs", 17,
                  dups);
  else
    std::snprintf(buf, sizeof buf, "#%03d %s\r\n", status + 8, kCheckTexts[status]);
  return buf;
}

namespace {

// IDs seen so far: the 14 bytes of the field up to the first NUL, in an
// open-addressing table (no allocation per record).
class SeenIds {
 public:
  // Sized once for `expected` IDs: growing (and filling) the table again and
  // again cost more than the whole scan.
  explicit SeenIds(std::uint64_t expected) {
    std::size_t size = 1024;
    while (size / 2 < expected && size < kMaxFirstSize) size *= 2;  // more grow later
    Resize(size);
  }
  // True when the ID was not seen before.
  bool Insert(const unsigned char* field) {
    Key k{};
    // Bytes past the first NUL stay zero, so fields that differ only after their NUL count as one
    // ID.
    for (std::size_t i = 0; i < kIdField && field[i]; ++i) k[i] = field[i];
    // Keeps at most half the slots used, so the probe loop below always reaches a free slot.
    // Doubling keeps the size a power of two for the mask.
    if ((count_ + 1) * 2 > size_) Grow();
    std::size_t mask = size_ - 1;
    for (std::size_t h = Hash(k) & mask;; h = (h + 1) & mask) {
      if (!used_[h]) {
        used_[h] = 1;
        slots_[h] = k;
        ++count_;
        return true;
      }
      if (slots_[h] == k) return false;
    }
  }

 private:
  using Key = std::array<unsigned char, kIdField>;
  static constexpr std::size_t kMaxFirstSize = std::size_t{1} << 20;
  // An FNV-1a mix over every key byte; the final shift folds high bits into the low ones the mask
  // keeps.
  static std::size_t Hash(const Key& k) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : k) h = (h ^ c) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  // Slots are left unset: only those marked used are read.
  void Resize(std::size_t size) {
    slots_.reset(new Key[size]);
    used_.assign(size, 0);
    size_ = size;
  }
  void Grow() {
    std::unique_ptr<Key[]> old = std::move(slots_);
    std::vector<unsigned char> old_used = std::move(used_);
    const std::size_t old_size = size_;
    Resize(size_ * 2);
    std::size_t mask = size_ - 1;
    // Old keys are distinct, so reinsertion only looks for a free slot and never compares keys.
    for (std::size_t i = 0; i < old_size; ++i) {
      if (!old_used[i]) continue;
      std::size_t h = Hash(old[i]) & mask;
      while (used_[h]) h = (h + 1) & mask;
      used_[h] = 1;
      slots_[h] = old[i];
    }
  }
  std::unique_ptr<Key[]> slots_;
  std::vector<unsigned char> used_;
  std::size_t size_ = 0;
  std::size_t count_ = 0;
};

}  // namespace

static int Scan(OpContext& ctx, File& master, File& index, int& dups, MasterNotes* notes) {
  ReadView mview(master);
  std::uint64_t mlen = mview.Size();
  std::uint64_t ilen = index.Size();
  if (notes) {
    notes->index_size = ilen;
    notes->master_size = mlen;
    notes->before_end.clear();
  }
  // A trailing partial record fails the whole index before any record is read.
  if (ilen % kRecordSize != 0) return 3;
  std::uint64_t n = ilen / kRecordSize;
  // Per-record notes are kept only for indexes of up to 65536 records; a longer index fails the
  // sequence check.
  if (notes && n <= 0x10000)
    notes->before_end.assign(static_cast<std::size_t>(n), MasterNotes::kUnknown);
  SeenIds seen(std::min<std::uint64_t>(n, 0x10001));  // more records fail the numbering check
  ByteReader in(index);
  for (std::uint64_t i = 0; i < n; ++i) {
    Record r;
    if (in.Read(r.b.data(), kRecordSize) != kRecordSize) return 4;
    // Sequence numbers wrap at 16 bits, yet any record past index 0xFFFF is rejected even when its
    // low bits match.
    if (r.Sequence() != (i & 0xFFFF) || i > 0xFFFF) return 5;
    std::uint32_t off = r.Offset();
    if (off < kHeaderSize || off > mlen) return 6;
    if (i > 0) {
      int c = -1;
      if (off - 1 < mlen) {
        // off >= kHeaderSize: the byte before the expected Ctrl+Z is there too.
        const unsigned char* p = mview.Bytes(off - 2, 2);
        if (!p) return 7;
        c = p[1];
        if (notes && i < notes->before_end.size())
          notes->before_end[i] = p[0] == kCtrlZ ? MasterNotes::kCtrlZ : MasterNotes::kOther;
      }
      if (c >= 0 && c != kCtrlZ) {
        // Reported against the previous message, whose end should carry the Ctrl+Z.
        ctx.Emit(0, "Message %d: expected Ctrl+Z at offset %lld.\r\n", static_cast<int>(i - 1),
                 static_cast<long long>(off) - 1);
        return 8;
      }
    }
    if (!seen.Insert(&r.b[kRecId])) {
      std::string id = r.Id();
      // A blank line sets off the first warning, and dups counts every repeat rather than every
      // distinct ID.
      if (dups == 0) ctx.Emit(0, "\r\n");
      ctx.Emit(0, "Warning: message %d has non-unique ID part (%s)\r\n", r.Sequence(), id.c_str());
      ++dups;
    }
  }
  return 0;
}

int CheckFolder(OpContext& ctx, const std::string& path, std::string& line, MasterNotes* notes) {
  std::string mname = WithMasterExtension(path);
  File master, index;
  int status = 0, dups = 0;
  if (!master.Open(mname, "r+b")) {
    status = 1;
  } else if (!index.Open(IndexName(path), "r+b")) {
    status = 2;
  } else {
    status = Scan(ctx, master, index, dups, notes);
    // Duplicates are reported only when the structure is sound; any earlier failure keeps its own
    // status.
    if (status == 0 && dups > 0) status = 9;
  }
  line = ResultLine(status, dups);
  return status;
}

// One folder of check_matching: its lines, and its status.
static int CheckOneMatch(OpContext& ctx, const std::string& folder, const std::string& name,
                         MasterNotes* notes) {
  ctx.Emit(0, "Checking '%s'...\r\n", name.c_str());
  std::string line;
  // Cleared for each folder, so the notes never mix one folder's data with another's.
  if (notes) *notes = MasterNotes{};
  int status = CheckFolder(ctx, folder, line, notes);
  if (status > 0) {
    ctx.Emit(0, "!! Found internal consistency error:\r\n");
    ctx.Emit(0, "%.60s\r\n", line.c_str());
    if (status == 9) {
      ctx.Emit(0, "** Note **\r\n");
      ctx.Emit(0, "Non-unique IDs are only a problem if you access this folder via IMAP.\r\n");
      ctx.Emit(0, "You can fix non-unique IDs using the 'Fix IDs' tab without otherwise\r\n");
      ctx.Emit(0, "altering or rebuilding the folder.\r\n");
    }
    return status;
  }
  ctx.Emit(0, "Folder appears OK - no consistency errors encountered.\r\n");
  return 0;
}

int CheckMatching(OpContext& ctx, const std::string& path, MasterNotes* notes) {
  return ForEachMatchingFolder(ctx, path, NoMatch::kReport,
                               [&](const std::string& folder, const std::string& name) {
                                 // A non-zero status from this callback ends the walk at the first
                                 // failing folder.
                                 return CheckOneMatch(ctx, folder, name, notes);
                               });
}

}  // namespace foldmend
