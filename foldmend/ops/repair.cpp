#include "ops/repair.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/winfs.h"
#include "folder/format.h"
#include "ops/swap_in.h"
#include "ops/work_files.h"
#include "parser/header_parser.h"
#include "platform/fileio.h"

namespace foldmend {

namespace {

// The cleaned copy's name: the temporary directory (temp_dir), a separator,
// 8 drawn characters and ".TMP"; up to 20 names are drawn until one names no
// existing file.
std::string TempPath(OpContext& ctx, const std::function<const char*(const char*)>& getenv_fn) {
  std::string dir = TempDir(getenv_fn);
  std::string path;
  for (int i = 0; i < 20; ++i) {
    std::string name = ctx.Draw8(IdCounter::kOther) + ".TMP";
    path = dir.empty() ? name : JoinPath(dir, name);
    if (!FsExists(path)) break;
  }
  return path;
}

// Position of the first byte that cleaning drops (a NUL, or a Ctrl+Z after a
// Ctrl+Z), scanning from `from` with the previous byte's Ctrl+Z state; the
// end of the buffer when there is none.
std::size_t FirstDrop(const unsigned char* b, std::size_t n, bool& last_z) {
  std::size_t i = 0;
  while (i < n) {
    const void* nul = std::memchr(b + i, 0, n - i);
    std::size_t stop =
        nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - b) : n;
    // Ctrl+Z pairs before the NUL (or the end).
    while (i < stop) {
      if (last_z && b[i] == kCtrlZ) return i;
      const void* z = std::memchr(b + i, kCtrlZ, stop - i);
      if (!z) {
        last_z = false;
        i = stop;
        break;
      }
      i = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - b) + 1;
      last_z = true;
      if (i < stop && b[i] != kCtrlZ) last_z = false;
    }
    if (stop < n) return stop;
  }
  return n;
}

// A header line: a field name of printable characters other than a blank,
// then a colon.
bool StartsWithHeaderLine(const unsigned char* b, std::size_t n) {
  std::size_t i = 0;
  while (i < n && b[i] > ' ' && b[i] < 0x7F && b[i] != ':') ++i;
  return i > 0 && i < n && b[i] == ':';
}

}  // namespace

bool LooksLikeMaster(File& f) {
  std::uint64_t size = f.Size();
  if (size < kHeaderSize) return false;
  std::vector<unsigned char> buf(1 << 16);
  // The first message (after any NUL or Ctrl+Z) begins with a header line,
  // or a Ctrl+Z ends a message somewhere, or no message follows at all.
  std::uint64_t at = kHeaderSize;
  bool first = true;
  for (;;) {
    std::size_t n = f.ReadAt(at, buf.data(), buf.size());
    if (n == 0) return !f.Error() && first;
    std::size_t i = 0;
    if (first) {
      while (i < n && (buf[i] == 0 || buf[i] == kCtrlZ)) ++i;
      if (i < n) {
        if (n - i < 256 && at + n < size) {  // the first line may continue in the next block
          at += i;
          continue;
        }
        if (StartsWithHeaderLine(buf.data() + i, n - i)) return true;
        first = false;
      }
    }
    if (std::memchr(buf.data() + i, kCtrlZ, n - i)) return true;
    at += n;
  }
}

int CleanMaster(OpContext& ctx, const std::string& master, const std::string& temp) {
  File in;
  if (!in.Open(master, "r+b")) {
    ctx.Emit(0, "#072 Could not open the specified folder master file.\r\n");
    return 0;
  }
  WorkFiles work;  // the copy, handed to the caller when it is made
  File* made = work.Create(temp, "wb");
  if (!made) {
    in.Close();
    ctx.Emit(0, "#073 Could not open a temporary file needed for the rebuild operation.\r\n");
    return 0;
  }
  File& out = *made;
  std::vector<unsigned char> buf(1 << 16), obuf(1 << 16);
  // First a read-only pass to the first byte to drop: a sound master is
  // not copied at all.
  std::uint64_t clean_len = in.Read(buf.data(), kHeaderSize);
  bool last_z = false, found = false;
  for (;;) {
    std::size_t n = in.Read(buf.data(), buf.size());
    if (n == 0) break;
    bool z = last_z;
    std::size_t d = FirstDrop(buf.data(), n, z);
    if (d < n) {
      clean_len += d;
      found = true;
      break;
    }
    last_z = z;
    clean_len += n;
  }
  if (!found) {
    in.Close();
    out.Close();
    work.Commit();
    return 2;
  }
  // Copy the sound part, then clean the rest byte by byte.
  bool ok = in.Seek(0);
  for (std::uint64_t left = clean_len; ok && left > 0;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
    ok = in.Read(buf.data(), n) == n && out.Write(buf.data(), n) == n;
    left -= n;
  }
  last_z = clean_len > kHeaderSize && ok && [&] {
    unsigned char prev = 0;
    return in.Seek(clean_len - 1) && in.Read(&prev, 1) == 1 && prev == kCtrlZ;
  }();
  unsigned long long dropped = 0;
  while (ok) {
    std::size_t n = in.Read(buf.data(), buf.size());
    if (n == 0) break;
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char c = buf[i];
      if (c == 0 || (c == kCtrlZ && last_z)) {
        ++dropped;
        continue;
      }
      last_z = c == kCtrlZ;
      obuf[o++] = c;
    }
    ok = out.Write(obuf.data(), o) == o;
  }
  in.Close();
  // Committed: the damaged master may go aside only once its copy is safe.
  ok = out.CommitAndClose() && ok;
  if (!ok) {
    // A short write would lose bytes: treat it as a failure to make the copy.
    work.Discard();
    ctx.Emit(0, "#073 Could not open a temporary file needed for the rebuild operation.\r\n");
    return 0;
  }
  work.Commit();
  return dropped > 0 ? 1 : 2;
}

// Puts a master back that an interrupted compaction or repair left under
// another name.
static void RestoreMissingMaster(OpContext& ctx, const std::string& master) {
  if (FsExists(master)) return;
  for (const std::string& from : {AsideName(master), BackupName(master)}) {
    if (FsIsFile(from) && FsRename(from, master)) {
      ctx.Emit(0, "Folder master file restored from '%s'.\r\n", from.c_str());
      return;
    }
  }
}

// The cleaned copy (the one work file) takes the master's place; the master
// stays as its backup. #075 when the master cannot go aside, #076/#077 when
// the copy cannot take its place.
static bool ReplaceMaster(OpContext& ctx, const std::string& master, WorkFiles& work) {
  std::string temp = work.Path(0), backup = BackupName(master);
  SwapResult r = SwapInMoved({temp, master, backup}, work);
  if (r.outcome == SwapResult::kDone) return true;
  if (r.outcome == SwapResult::kNothingMoved) {
    ctx.Emit(0, "#075 Error renaming damaged master folder.\r\n");
    if (FsExists(backup))  // an earlier repair's backup is never overwritten
      ctx.Emit(0, "The backup file '%s' already exists: move it away, then repair again.\r\n",
               backup.c_str());
    return false;
  }
  ctx.Emit(0, "#076 Error copying scrubbed master file '%s'.\r\n", temp.c_str());
  if (r.outcome == SwapResult::kPutBack) {
    ctx.Emit(0, "#077 Master file restored, but the operation cannot continue.\r\n");
  } else {
    ctx.Emit(0, "#077 Error restoring original folder master file.\r\n");
    ctx.Emit(0, "**** This indicates a serious system error at the Windows level.\r\n");
    ctx.Emit(0, "**** To recover the folder, you must manually locate the file -\r\n");
    ctx.Emit(0, "****    '%s'\r\n", backup.c_str());
    ctx.Emit(0, "**** and copy it to the following filename:\r\n");
    ctx.Emit(0, "****    '%s'\r\n", master.c_str());
  }
  return false;
}

static Record MakeRecord(const MessageSummary& s, OpContext& ctx) {
  Record r;
  auto trim = [](std::string t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
    return t;
  };
  r.SetFlags(s.flags & ~kFlagPriority);
  r.SetId(s.id);
  std::string from = trim(s.from).substr(0, 29);
  std::string subject = trim(s.subject).substr(0, 35);
  std::memcpy(&r.b[kRecFrom], from.data(), from.size());
  std::memcpy(&r.b[kRecSubject], subject.data(), subject.size());
  r.b[kRecClientA] = static_cast<unsigned char>(s.client_a);
  r.b[kRecClientB] = static_cast<unsigned char>((s.client_b_source >> 16) & 0xFF);
  std::string dt = DateText(s.date);
  std::memcpy(&r.b[kRecDateText], dt.data(), dt.size());
  Put16(&r.b[kRecZone], static_cast<std::uint16_t>(ZoneMinutes(s.date)));
  Put32(&r.b[kRecDateKey], static_cast<std::uint32_t>(DateKey(s.date)));
  if (s.id.empty()) r.SetId(ctx.Draw8(IdCounter::kOther) + ".CNR");
  return r;
}

// False after #078 when the master is there but holds no folder; it is
// left as it was.
static bool RefusesNonMaster(OpContext& ctx, const std::string& master) {
  File probe;
  if (!probe.Open(master, "rb") || LooksLikeMaster(probe)) return false;
  ctx.Emit(
      0,
      "#078 '%s' does not hold a mail folder (no folder header and messages) - left unchanged.\r\n",
      NamePart(master).c_str());
  return true;
}

// Cleans the master into a copy in the temporary directory; the copy takes
// the master's place when bytes were dropped, else it is removed. False
// after #074 or replace_master's lines.
static bool CleanMaster(OpContext& ctx, const std::string& master,
                        const std::function<const char*(const char*)>& getenv_fn) {
  std::string temp = TempPath(ctx, getenv_fn);
  int cleaned = CleanMaster(ctx, master, temp);
  if (cleaned == 0) {
    ctx.Emit(0, "#074 Unable to proceed with rebuild operation.\r\n");
    return false;
  }
  WorkFiles work;
  work.Adopt(temp);
  if (cleaned == 1) return ReplaceMaster(ctx, master, work);
  work.Discard();  // nothing dropped: the master stays as it is
  return true;
}

// The master opened for the rebuild and its header read (#006); a master
// shorter than a header is allowed.
static bool OpenMaster(OpContext& ctx, const std::string& master, File& mf, FolderHeader& header) {
  if (!mf.Open(master, "r+b")) {
    ctx.Emit(0, "#006 Could not open the specified folder master file.\r\n");
    return false;
  }
  mf.Read(header.b.data(), kHeaderSize);
  if (mf.Error()) {
    ctx.Emit(0, "#006 Could not read the header of the specified folder master file.\r\n");
    return false;
  }
  return true;
}

// What the rebuild counted.
struct Tally {
  unsigned read = 0;     // messages without the unread flag, rejected ones included
  unsigned records = 0;  // index records written
  unsigned new_ids = 0;  // of them, messages given a new ID
};

// One record per message that the parser accepts (#008 for one it
// rejects), from the master's messages between Ctrl+Z and NUL bytes; false
// when a record could not be written.
static bool WriteRecords(OpContext& ctx, File& mf, File& idx, Tally& tally) {
  ClockFields now = LocalClock();
  ByteReader in(mf);
  in.Seek(kHeaderSize);
  bool io_ok = true;
  for (;;) {
    int c = in.Get();
    while (c == 0) c = in.Get();
    if (c < 0) break;
    if (c == kCtrlZ) continue;
    std::uint64_t start = in.Tell() - 1;
    in.Seek(start);
    MessageSummary s;
    bool ok = ParseMessage(in, s, now);
    if (!(s.flags & kFlagUnread)) ++tally.read;
    in.Seek(start);
    in.SkipTo(kCtrlZ);
    std::uint64_t end = in.Tell();
    if (!ok) {
      ctx.Emit(0, "#008 Parser failure during rebuild operation (badly corrupt master file?)\r\n");
      continue;
    }
    if (s.id.empty()) ++tally.new_ids;
    Record r = MakeRecord(s, ctx);
    r.SetOffset(static_cast<std::uint32_t>(start));
    r.SetSequence(tally.records++);
    r.SetLength(static_cast<std::uint32_t>(end - start));
    io_ok = idx.Write(r.b.data(), kRecordSize) == kRecordSize && io_ok;
  }
  return io_ok;
}

// The old index removed and a new one written and committed (#007).
static bool WriteNewIndex(OpContext& ctx, const std::string& master, File& mf, Tally& tally) {
  std::string iname = IndexName(master);
  FsRemove(iname);
  File idx;
  if (!idx.Open(iname, "wb")) {
    ctx.Emit(0, "#007 Could not create the specified folder's new index file.\r\n");
    return false;
  }
  bool io_ok = WriteRecords(ctx, mf, idx, tally);
  io_ok = idx.CommitAndClose() && io_ok;
  if (!io_ok) {
    // An index cut short would silently drop messages from the folder.
    ctx.Emit(0, "#007 Could not create the specified folder's new index file.\r\n");
    return false;
  }
  return true;
}

// Messages that could not be read would be missing from the index (#006).
static bool MasterReadWhole(OpContext& ctx, File& mf) {
  if (!mf.Error()) return true;
  ctx.Emit(0, "#006 Could not read the specified folder master file.\r\n");
  return false;
}

// The header with the new counters, committed, and the new index's name
// committed with the folder's entries (#006).
static bool WriteBackHeader(OpContext& ctx, const std::string& master, File& mf,
                            FolderHeader& header, const Tally& tally) {
  header.SetUnreadCount(static_cast<std::uint16_t>(tally.read));
  header.ClearDeleted();
  header.ClearCounters();
  bool written = mf.Seek(0) && mf.Write(header.b.data(), kHeaderSize) == kHeaderSize && mf.Sync();
  written = mf.Close() && written;
  written = FsSyncDir(DirPart(master)) && written;
  if (written) return true;
  ctx.Emit(0, "#006 Could not write the header of the specified folder master file.\r\n");
  return false;
}

int RepairFolder(OpContext& ctx, const std::string& master,
                 const std::function<const char*(const char*)>& getenv_fn, RepairSummary* summary) {
  RestoreMissingMaster(ctx, master);
  if (RefusesNonMaster(ctx, master)) return 0;
  if (!CleanMaster(ctx, master, getenv_fn)) return 0;
  File mf;
  FolderHeader header;
  if (!OpenMaster(ctx, master, mf, header)) return 0;
  Tally tally;
  if (!WriteNewIndex(ctx, master, mf, tally)) return 0;
  if (!MasterReadWhole(ctx, mf)) return 0;
  if (!WriteBackHeader(ctx, master, mf, header, tally)) return 0;
  if (summary) *summary = RepairSummary{tally.records, tally.new_ids};
  return 1;
}

}  // namespace foldmend
