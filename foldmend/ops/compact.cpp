#include "ops/compact.h"

#include <cstdio>
#include <vector>

#include "files/readview.h"
#include "files/winfs.h"
#include "folder/format.h"
#include "ops/check.h"
#include "ops/matching.h"
#include "ops/swap_in.h"
#include "ops/work_files.h"
#include "platform/fileio.h"

namespace foldmend {

namespace {

constexpr std::size_t kCopyBlock = 8192;
constexpr std::size_t kBigBlock = 1 << 20;

// `restored`: the old pair was put back under the folder's names.
void Report51(OpContext& ctx, unsigned long code, bool restored) {
  if (restored) {
    ctx.Emit(0, "#51 Could not put the compacted folder in place. The old folder files\r\n");
    ctx.Emit(0, "#51 were put back as they were: the folder is unchanged and need not be\r\n");
    ctx.Emit(0, "#51 rebuilt. Note that this error is external, and may indicate a problem\r\n");
    ctx.Emit(0, "#51 with file server rights in the mailbox directory, or a disk related\r\n");
    ctx.Emit(0, "#51 problem on your system.\r\n");
  } else {
    ctx.Emit(0, "#51 Could not remove old folder file. The folder is now in an undefined\r\n");
    ctx.Emit(0, "#51 state and must be rebuilt using the 'Repair' option. Note that this\r\n");
    ctx.Emit(0, "#51 error is external, and may indicate a problem with file server rights\r\n");
    ctx.Emit(0, "#51 in the mailbox directory, or a disk related problem on your system.\r\n");
  }
  ctx.Emit(0, "#51 - Windows error #%lu\r\n", code);
  std::string text = FsErrorText(code).substr(0, 511);
  ctx.Emit(0, "#51 - \"%s\"\r\n", text.c_str());
}

// Collects what goes into the new master as ranges of the old one, so that
// neighbouring kept messages (with their Ctrl+Z) go out in one copy. Writes
// by position: no seek per copy.
class RangeWriter {
 public:
  RangeWriter(File& from, File& to, std::uint64_t start) : from_(from), to_(to), pos_(start) {}
  bool Copy(std::uint64_t at, std::uint64_t n) {
    if (n == 0) return true;
    if (n_ > 0 && at_ + n_ == at) {
      n_ += n;
      return true;
    }
    if (!Flush()) return false;
    at_ = at;
    n_ = n;
    return true;
  }
  bool Byte(unsigned char c) {
    if (!Flush() || !to_.WriteAt(pos_, &c, 1)) return false;
    ++pos_;
    return true;
  }
  bool Flush() {
    if (n_ == 0) return true;
    std::uint64_t n = n_;
    n_ = 0;
    if (!to_.CopyAt(from_, at_, n, pos_, buf_)) return false;
    pos_ += n;
    return true;
  }

 private:
  File& from_;
  File& to_;
  std::vector<unsigned char> buf_;
  std::uint64_t pos_;
  std::uint64_t at_ = 0, n_ = 0;
};

// Copies the messages; false on any short read or write. The trailing
// Ctrl+Z bytes dropped are those of a message's last 8192-byte block, as
// with a copy in 8192-byte blocks; the Ctrl+Z written after a message is
// copied from the old master with it whenever one stands there.
//
// What a message ends with is read from the master (its last byte and the
// one after), unless the check before saw it: when the next record starts
// right after the message's Ctrl+Z, the check read both bytes. Only a
// message that ends in Ctrl+Z has its last block read.
bool CopyMessages(File& index, File& master, File& w1, File& w2, const MasterNotes* notes) {
  ByteReader in(index);
  ReadView view(master);
  RangeWriter out(master, w2, kHeaderSize);
  if (notes && (notes->index_size != index.Size() || notes->master_size != view.Size()))
    notes = nullptr;
  std::uint32_t seq = 0;
  std::uint64_t out_len = kHeaderSize;
  Record next;
  bool have_next = in.Read(next.b.data(), kRecordSize) == kRecordSize;
  for (std::size_t i = 0; have_next; ++i) {  // a trailing partial record is ignored
    Record r = next;
    have_next = in.Read(next.b.data(), kRecordSize) == kRecordSize;
    if (r.Flags() & kFlagDeleted) continue;
    std::uint32_t from = r.Offset();
    r.SetOffset(static_cast<std::uint32_t>(out_len));
    r.SetSequence(seq++);
    std::uint64_t len = r.Length();
    std::uint64_t written = 0;
    if (len > 0) {
      std::uint64_t end = static_cast<std::uint64_t>(from) + len;
      std::size_t tail =
          len % kCopyBlock == 0 ? kCopyBlock : static_cast<std::size_t>(len % kCopyBlock);
      std::uint64_t head = len - tail;
      // The message's last two bytes and the one after it, where known.
      constexpr int kUnseen = -1, kNotCtrlZ = -2;
      int last = kUnseen, before_last = kUnseen, after = kUnseen;
      unsigned char seen = MasterNotes::kUnknown;
      bool adjoins = have_next && (next.Offset() == end + 1 || next.Offset() == end);
      if (notes && adjoins && i + 1 < notes->before_end.size()) seen = notes->before_end[i + 1];
      if (seen != MasterNotes::kUnknown) {
        // The check found a Ctrl+Z before the next record and saw the byte
        // in front of it.
        int b = seen == MasterNotes::kCtrlZ ? kCtrlZ : kNotCtrlZ;
        if (next.Offset() == end + 1) {
          last = b;
          after = kCtrlZ;
        } else {
          last = kCtrlZ;
          before_last = b;
        }
      } else {
        if (end > view.Size()) return false;
        bool more = end < view.Size();
        const unsigned char* p = view.Bytes(end - 1, more ? 2 : 1);
        if (!p) return false;
        last = p[0];
        after = more ? p[1] : kNotCtrlZ;
      }
      std::size_t w = tail;
      bool ok;
      if (last == kCtrlZ && (tail == 1 || before_last == kNotCtrlZ)) {
        w = tail - 1;  // one Ctrl+Z to drop: it is the one kept after the message
        ok = out.Copy(from, len);
      } else if (last == kCtrlZ) {
        const unsigned char* t = view.Bytes(static_cast<std::uint64_t>(from) + head, tail);
        if (!t) return false;
        while (w > 0 && t[w - 1] == kCtrlZ) --w;
        ok = out.Copy(from, head + w + 1);  // with the first Ctrl+Z dropped
      } else {
        // The one Ctrl+Z after the message: the byte after it when that is
        // one, else written on its own.
        ok = after == kCtrlZ ? out.Copy(from, len + 1) : out.Copy(from, len) && out.Byte(kCtrlZ);
      }
      if (!ok) return false;
      written = head + w;
    }
    bool ctrl_z = len > 0;
    if (len == 0 && out_len == kHeaderSize) {
      // An empty first message still gets its Ctrl+Z: the next message must
      // find one in front of it, and the header's last byte is none.
      if (!out.Byte(kCtrlZ)) return false;
      ctrl_z = true;
    }
    out_len += written + (ctrl_z ? 1 : 0);
    r.SetLength(static_cast<std::uint32_t>(written));
    if (w1.Write(r.b.data(), kRecordSize) != kRecordSize) return false;
  }
  return !index.Error() && out.Flush();  // a failed read is no end of the index
}

// The folder's files as they are, opened for the copy.
struct OldPair {
  std::string index_path, master_path;
  File index, master;
};

// The folder header, read from the master; false (silently) when there is
// no master or it is shorter than a header.
bool ReadFolderHeader(const std::string& path, FolderHeader& header) {
  File probe;
  return probe.Open(WithMasterExtension(path), "rb") &&
         probe.Read(header.b.data(), kHeaderSize) == kHeaderSize;
}

// The check every compaction begins with (#026 when it fails); the notes
// it takes of the master spare the copy some reads.
bool PassesCheckFirst(OpContext& ctx, const std::string& path, MasterNotes& notes) {
  ctx.Emit(0, "Compacting folder '%.50s':\r\nPerforming pre-compaction consistency check...\r\n",
           path.c_str());
  if (CheckMatching(ctx, path, &notes) == 0) return true;
  ctx.Emit(0, "#026 Could not compact folder because it failed a consistency check.\r\n");
  return false;
}

// Opens the index and the master (#018, #019) and reads the header again
// from the master now open (all zero when it cannot be read).
bool OpenOldPair(OpContext& ctx, const std::string& path, OldPair& old, FolderHeader& header) {
  old.index_path = IndexName(path);
  ctx.Emit(0, "Now compacting folder to recover space occupied by deleted messages...\r\n");
  if (!old.index.Open(old.index_path, "r+b")) {
    ctx.Emit(0, "#018 Could not open folder index file: check that the folder is not in use.\r\n");
    return false;
  }
  old.master_path = ReplaceExtension(old.index_path, ".VTM");
  if (!old.master.Open(old.master_path, "r+b")) {
    ctx.Emit(0, "#019 Could not open folder master file: check that the folder is not in use.\r\n");
    return false;
  }
  // Messages are read at their own offsets: a stdio buffer would only add
  // copies and system calls.
  std::setvbuf(old.master.Get(), nullptr, _IONBF, 0);
  if (old.master.Read(header.b.data(), kHeaderSize) != kHeaderSize) header = FolderHeader{};
  return true;
}

// A name "XXXXXXXX.$$$" in the folder's directory that names no file yet;
// up to 40 are drawn.
bool DrawWorkName(OpContext& ctx, const std::string& dir, std::string& name) {
  for (int i = 0; i < 40; ++i) {
    name = dir + ctx.Draw8(IdCounter::kOther) + ".$$$";
    if (!FsExists(name)) return true;
  }
  return false;
}

// The new index (work file 0, written through index_buffer) and the new
// master (work file 1, unbuffered); #020..#023.
bool CreateWorkPair(OpContext& ctx, const std::string& dir, WorkFiles& work,
                    std::vector<char>& index_buffer) {
  std::string work1, work2;
  if (!DrawWorkName(ctx, dir, work1)) {
    ctx.Emit(0, "#020 Could not create a temporary file for compaction.\r\n");
    return false;
  }
  if (!DrawWorkName(ctx, dir, work2)) {
    ctx.Emit(0, "#021 Could not create a temporary file (2) for compaction.\r\n");
    return false;
  }
  File* w1 = work.Create(work1, "w+b");
  if (!w1) {
    ctx.Emit(0, "#022 Could not open temporary compaction file.\r\n");
    return false;
  }
  File* w2 = work.Create(work2, "w+b");
  if (!w2) {
    ctx.Emit(0, "#023 Could not open temporary compaction file (2).\r\n");
    return false;
  }
  // The new index goes out in large blocks; the new master is written in
  // large pieces already (a stdio buffer would only add reads on each seek).
  std::setvbuf(w1->Get(), index_buffer.data(), _IOFBF, index_buffer.size());
  std::setvbuf(w2->Get(), nullptr, _IONBF, 0);
  return true;
}

bool WriteNewHeader(OpContext& ctx, WorkFiles& work, const FolderHeader& header) {
  if (work.FileAt(1).Write(header.b.data(), kHeaderSize) == kHeaderSize) return true;
  ctx.Emit(0, "#024 An error occurred writing the folder header during compaction.\r\n");
  return false;
}

// The kept messages, then the header again without the deleted count.
bool CopyKeptMessages(OldPair& old, WorkFiles& work, FolderHeader& header,
                      const MasterNotes& notes) {
  File& w2 = work.FileAt(1);
  if (!CopyMessages(old.index, old.master, work.FileAt(0), w2, &notes)) return false;
  header.ClearDeleted();
  return w2.Seek(0) && w2.Write(header.b.data(), kHeaderSize) == kHeaderSize;
}

// The new pair is on the disk, names included, before the old one moves;
// the old pair is closed.
bool CommitNewPair(OldPair& old, WorkFiles& work, const std::string& dir) {
  if (!work.FileAt(0).Sync() || !work.FileAt(1).Sync()) return false;
  old.index.Close();
  old.master.Close();
  bool closed = work.FileAt(0).Close();
  closed = work.FileAt(1).Close() && closed;
  return closed && FsSyncDir(dir);
}

int ReportIoError(OpContext& ctx, OldPair& old, WorkFiles& work) {
  old.index.Close();
  old.master.Close();
  work.Discard();
  ctx.Emit(0, "#025 An I/O error occurred while compacting the folder.\r\n");
  return 0;
}

// The old pair goes aside under its names with ".cmp" appended, the new
// pair takes the folder's names; "#025" when nothing moved, "#51" when the
// old pair had to be put back (whether that worked or not).
bool SwapInNewPair(OpContext& ctx, OldPair& old, WorkFiles& work) {
  std::vector<Placement> places = {
      {work.Path(0), old.index_path, AsideName(old.index_path)},
      {work.Path(1), old.master_path, AsideName(old.master_path)},
  };
  SwapResult r = SwapInRenamed(ctx, places, work);
  if (r.outcome == SwapResult::kDone) return true;
  if (r.outcome == SwapResult::kNothingMoved)
    ReportIoError(ctx, old, work);
  else
    Report51(ctx, r.code, r.outcome == SwapResult::kPutBack);
  return false;
}

}  // namespace

int CompactFolder(OpContext& ctx, const std::string& path) {
  FolderHeader header;
  if (!ReadFolderHeader(path, header)) return 0;
  MasterNotes notes;
  if (!PassesCheckFirst(ctx, path, notes)) return 0;
  OldPair old;
  if (!OpenOldPair(ctx, path, old, header)) return 0;
  std::string dir = DirPart(path);
  std::vector<char> index_buffer(kBigBlock);  // outlives the work files
  WorkFiles work;
  if (!CreateWorkPair(ctx, dir, work, index_buffer)) return 0;
  if (!WriteNewHeader(ctx, work, header)) return 0;
  if (!CopyKeptMessages(old, work, header, notes) || !CommitNewPair(old, work, dir))
    return ReportIoError(ctx, old, work);
  if (!SwapInNewPair(ctx, old, work)) return 0;
  ctx.Emit(0, "Folder '%.50s' successfully compacted.\r\n", path.c_str());
  return 1;
}

void CompactMatching(OpContext& ctx, const std::string& path) {
  ForEachMatchingFolder(ctx, path, NoMatch::kSilent,
                        [&](const std::string& folder, const std::string&) {
                          CompactFolder(ctx, folder);
                          return 0;  // every folder, whatever happened in one
                        });
}

}  // namespace foldmend
